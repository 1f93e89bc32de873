/*
 * Drives the channel settings dialog from its first reads to its last change. prepare() reads the
 * members and the role and emits ready; reload() reads the settings and bans. Member and
 * moderation actions go through applyNow(), which sets the notice and reads again on success,
 * while rename and deletion run apart and share m_busy so that only one of them is under way.
 * Answers pass a check that the session exists and is not closed before they change state.
 * Failures end in m_notice and the failed signal, those of the advanced panel included.
 */
#include "features/teams/presentation/channel_settings_session.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/teams/presentation/channel_advanced_session.h"

#include <QDateTime>
#include <QQmlEngine>

namespace vesk {

ChannelSettingsSession::ChannelSettingsSession(
    TeamsDialogServices services, QString channelId, QString channelName, QString myUserId, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_channelId(std::move(channelId)),
      m_channelName(std::move(channelName)),
      m_currentName(m_channelName),
      m_nameText(m_channelName),
      m_myUserId(std::move(myUserId)),
      m_memberModel({"key", "userId", "name", "role", "muted", "me"}, this),
      m_banModel({"key", "banId", "label"}, this)
{
}

bool ChannelSettingsSession::manager() const
{
    // An empty optional compares unequal to any string, so a role that could not be read gives the
    // manager view.
    return m_myRole != QStringLiteral("MEMBER");
}

bool ChannelSettingsSession::live(const LifetimeGuard &guard) const
{
    // Both tests are needed: close() only sets a flag, and the session can exist for a while after
    // its dialog has closed.
    return guard.alive() && !m_closed;
}

void ChannelSettingsSession::prepare()
{
    prepareNow();
}

QCoro::Task<> ChannelSettingsSession::prepareNow()
{
    const LifetimeGuard guard(this);
    // Both stay empty without a chat repository; ready is still emitted then, with the members and
    // the role unknown.
    std::optional<QList<ChannelMember>> members;
    std::optional<QString> role;
    if (RemoteChatRepository *chat = m_services.chat) {
        // Both requests run together.
        QCoro::Task<std::optional<QList<ChannelMember>>> membersRead = chat->fetchChannelMembers(m_channelId);
        role = co_await chat->fetchMyChannelRole(m_channelId);
        members = co_await membersRead;
    }
    if (!live(guard))
        co_return;
    m_myRole = role;
    setMembers(members);
    // State is complete before the signals go out, so a handler of ready already sees the role and
    // the rows.
    m_prepared = true;
    emit changed();
    emit ready();
}

void ChannelSettingsSession::setMembers(std::optional<QList<ChannelMember>> members)
{
    // An empty optional means the read failed, which membersKnown() reports; the model gets no
    // rows in that case, as for an empty list.
    m_members = std::move(members);
    // Whether a member is muted is read once, when the rows are made.
    const QDateTime now = QDateTime::currentDateTime();
    QList<QVariantMap> rows;
    for (const ChannelMember &member : m_members.value_or(QList<ChannelMember>())) {
        const QString id = member.person.id;
        // The user id is the row key and also stands in for an empty name. "me" needs a known own
        // id, so an empty one matches nobody.
        rows.append(QVariantMap{{QStringLiteral("key"), id}, {QStringLiteral("userId"), id},
            {QStringLiteral("name"), member.person.name.isEmpty() ? id : member.person.name},
            {QStringLiteral("role"), member.role}, {QStringLiteral("muted"), member.estCoupe(now)},
            {QStringLiteral("me"), !m_myUserId.isEmpty() && id == m_myUserId}});
    }
    m_memberModel.update(rows);
}

void ChannelSettingsSession::reload()
{
    reloadNow();
}

QCoro::Task<> ChannelSettingsSession::reloadNow()
{
    RemoteChannelSettingsRepository *repository = m_services.channelSettings;
    if (!repository)
        co_return;
    const LifetimeGuard guard(this);
    // m_loading starts true, so the first reload has no change to announce.
    if (!m_loading) {
        m_loading = true;
        emit changed();
    }
    // Started before the settings are awaited, so both requests overlap. Members are assigned only
    // after both answers and the live() check.
    QCoro::Task<std::optional<QList<ChannelBan>>> bansRead = repository->fetchBans(m_channelId);
    const ChannelSettings settings = co_await repository->fetch(m_channelId);
    const std::optional<QList<ChannelBan>> bans = co_await bansRead;
    if (!live(guard))
        co_return;
    m_settings = settings;
    // Keeps a failed read apart from a channel without bans, as both leave the model empty.
    m_bansKnown = bans.has_value();
    QList<QVariantMap> rows;
    for (const ChannelBan &ban : bans.value_or(QList<ChannelBan>())) {
        // For user "u1" the label is "u1", or "u1 — spam" when the reason is "spam".
        QString label = ban.bannedUserId;
        if (ban.reason)
            label += QStringLiteral(" — ") + *ban.reason;
        rows.append(QVariantMap{
            {QStringLiteral("key"), ban.id}, {QStringLiteral("banId"), ban.id}, {QStringLiteral("label"), label}});
    }
    m_banModel.update(rows);
    m_loading = false;
    emit changed();
}

void ChannelSettingsSession::setNoticeFrom(ChannelChangeOutcome outcome)
{
    const int next = outcome == ChannelChangeOutcome::accepted ? NoNotice
        : outcome == ChannelChangeOutcome::refused             ? Refused
                                                               : Unsaved;
    // changed() is emitted only when the value differs, but failed() below follows every failure,
    // so a second refusal in a row still brings the notice back into view.
    if (next != m_notice) {
        m_notice = next;
        emit changed();
    }
    if (next != NoNotice)
        emit failed();
}

QCoro::Task<> ChannelSettingsSession::applyNow(ChannelChange change, bool members)
{
    RemoteChannelSettingsRepository *repository = m_services.channelSettings;
    if (!repository)
        co_return;
    const LifetimeGuard guard(this);
    const ChannelChangeOutcome outcome = co_await repository->apply(std::move(change));
    if (!live(guard))
        co_return;
    // Called for a success too, which clears the notice of an earlier failure.
    setNoticeFrom(outcome);
    if (outcome != ChannelChangeOutcome::accepted)
        co_return;
    // A role, a mute or a ban changes the members: they are read again with the settings.
    if (members)
        rereadMembers();
    co_await reloadNow();
}

QCoro::Task<> ChannelSettingsSession::rereadMembers()
{
    RemoteChatRepository *chat = m_services.chat;
    if (!chat)
        co_return;
    const LifetimeGuard guard(this);
    std::optional<QList<ChannelMember>> members = co_await chat->fetchChannelMembers(m_channelId);
    // A failed read keeps the list shown rather than replacing it by "could not load".
    if (live(guard) && members)
        setMembers(std::move(members));
}

void ChannelSettingsSession::setReadOnly(bool readOnly)
{
    // False here and in the other calls that leave the member list as it is: only the settings and
    // bans are read again.
    applyNow(ChannelChange::readOnly(m_channelId, readOnly), false);
}

void ChannelSettingsSession::setExpiration(int seconds)
{
    applyNow(ChannelChange::messageExpiration(m_channelId, seconds), false);
}

void ChannelSettingsSession::setRole(const QString &userId, const QString &role)
{
    applyNow(ChannelChange::memberRole(m_channelId, userId, role), true);
}

void ChannelSettingsSession::mute(const QString &userId)
{
    applyNow(ChannelChange::mute(m_channelId, userId), true);
}

void ChannelSettingsSession::unmute(const QString &userId)
{
    applyNow(ChannelChange::unmute(m_channelId, userId), true);
}

void ChannelSettingsSession::ban(const QString &userId)
{
    applyNow(ChannelChange::ban(m_channelId, userId), true);
}

void ChannelSettingsSession::lift(const QString &banId)
{
    // Takes the id of the ban, not of the user, as given in the ban rows.
    applyNow(ChannelChange::unban(m_channelId, banId), false);
}

void ChannelSettingsSession::archive()
{
    applyNow(ChannelChange::archive(m_channelId), false);
}

void ChannelSettingsSession::setNameText(const QString &text)
{
    if (text == m_nameText)
        return;
    m_nameText = text;
    emit changed();
}

void ChannelSettingsSession::rename()
{
    const QString name = m_nameText.trimmed();
    RemoteChannelSettingsRepository *repository = m_services.channelSettings;
    // m_currentName is the last accepted name, so typing it again with spaces around it sends
    // nothing. A running rename or deletion blocks this one.
    if (name.isEmpty() || name == m_currentName || !repository || m_busy)
        return;
    m_busy = true;
    emit changed();
    // The lambda captures nothing and takes everything as parameters: those are kept in the
    // coroutine, whereas captures would go with the lambda object at the end of this statement.
    // The QPointer turns null if the session is destroyed during the wait.
    [](QPointer<ChannelSettingsSession> self, RemoteChannelSettingsRepository *repository, QString channelId,
        QString name) -> QCoro::Task<> {
        ChannelChange change = ChannelChange::rename(channelId, name);
        const ChannelChangeOutcome outcome = co_await repository->apply(std::move(change));
        if (!self || self->m_closed)
            co_return;
        self->m_busy = false;
        // Only an accepted name becomes current; after a failure the typed text stays in the field
        // and can be sent again.
        if (outcome == ChannelChangeOutcome::accepted)
            self->m_currentName = name;
        emit self->changed();
        self->setNoticeFrom(outcome);
    }(this, repository, m_channelId, name);
}

void ChannelSettingsSession::deleteChannel()
{
    RemoteChannelSettingsRepository *repository = m_services.channelSettings;
    if (!repository || m_busy)
        return;
    // Set before the request, so a second click or a rename is ignored while the deletion runs.
    m_busy = true;
    emit changed();
    [](QPointer<ChannelSettingsSession> self, RemoteChannelSettingsRepository *repository,
        QString channelId) -> QCoro::Task<> {
        ChannelChange change = ChannelChange::deletion(channelId);
        const ChannelChangeOutcome outcome = co_await repository->apply(std::move(change));
        if (!self || self->m_closed)
            co_return;
        // m_busy stays true after a success, so no further rename or deletion can start on the
        // deleted channel.
        if (outcome == ChannelChangeOutcome::accepted) {
            emit self->deleted();
            co_return;
        }
        self->m_busy = false;
        emit self->changed();
        self->setNoticeFrom(outcome);
    }(this, repository, m_channelId);
}

void ChannelSettingsSession::advancedFailed(int notice)
{
    // Only the two failure values get through, so the panel can neither clear the notice nor set
    // an unknown one.
    if (notice != Refused && notice != Unsaved)
        return;
    if (notice != m_notice) {
        m_notice = notice;
        emit changed();
    }
    emit failed();
}

ChannelAdvancedSession *ChannelSettingsSession::advanced(QObject *owner, bool admin)
{
    auto *session = new ChannelAdvancedSession(m_services, m_channelId, admin, owner);
    // The owner, as parent, deletes the session; explicit C++ ownership keeps the QML engine's
    // garbage collector from doing so.
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

} // namespace vesk
