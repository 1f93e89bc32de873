/*
 * Loads one channel's access settings and, for an admin, its invitation links, and sends the
 * panel's changes. The setters go through gesture(), which applies a ChannelChange, runs an
 * optional callback on success and then awaits reloadNow(). Creating a link and clearing the
 * history have their own coroutines because their requests return a value. The getters read
 * m_access, with three overrides on top. The coroutines check a LifetimeGuard before they touch a
 * member after waiting, since the session may be destroyed meanwhile.
 */
#include "features/teams/presentation/channel_advanced_session.h"

#include "core/state/lifetime_guard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vesk {

namespace {

// Maps everything but a refusal to 2, accepted included, so callers pass failures only.
int noticeOf(ChannelChangeOutcome outcome)
{
    // The values of ChannelSettingsSession::Notice.
    return outcome == ChannelChangeOutcome::refused ? 1 : 2;
}

} // namespace

ChannelAdvancedSession::ChannelAdvancedSession(
    TeamsDialogServices services, QString channelId, bool admin, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_channelId(std::move(channelId)),
      m_admin(admin),
      m_inviteModel({"key", "inviteId", "usesCount"}, this)
{
    reloadNow();
}

int ChannelAdvancedSession::listable() const
{
    // A level accepted in this panel wins over every later load; without one, 0 is shown while the
    // access is unknown.
    return m_listableOverride.value_or(m_access ? m_access->listable : 0);
}

int ChannelAdvancedSession::recordingConsent() const
{
    return m_consentOverride.value_or(m_access ? m_access->recordingConsent : 0);
}

bool ChannelAdvancedSession::lobby() const
{
    return m_lobbyOverride.value_or(m_access && m_access->lobby);
}

QString ChannelAdvancedSession::lastLinkUrl() const
{
    // Without a token or a base address no usable link can be built, so the result is empty.
    if (!m_lastLink || !m_lastLink->token || m_services.webBaseUrl.isEmpty())
        return {};
    return m_services.webBaseUrl + QStringLiteral("/invite/") + *m_lastLink->token;
}

// Works on the loaded mask, with custom as bit 0. Switching bit 4 on from 0 gives 4, then 5 with
// custom added. Switching bit 4 off from 5 leaves 1, which is custom alone, so 0 is returned.
int ChannelAdvancedSession::maskWith(int loaded, int bit, bool on)
{
    const int mask = on ? (loaded | bit) : (loaded & ~bit);
    if ((mask & ~int(ChannelPermission::custom)) == 0)
        return 0;
    return (mask | int(ChannelPermission::custom)) & 0xFF;
}

QCoro::Task<> ChannelAdvancedSession::reloadNow()
{
    RemoteChannelSettingsRepository *repository = m_services.channelSettings;
    if (!repository)
        co_return;
    const LifetimeGuard guard(this);
    std::optional<QList<ChannelInviteLink>> invites;
    if (m_admin) {
        // Started before the access read is awaited, so the two requests overlap; the guard is
        // checked once both are done.
        QCoro::Task<std::optional<QList<ChannelInviteLink>>> invitesRead = repository->fetchInvites(m_channelId);
        const std::optional<ChannelAccess> access = co_await repository->fetchAccess(m_channelId);
        invites = co_await invitesRead;
        if (!guard.alive())
            co_return;
        // A failed read stores an empty value, so accessKnown() turns false and the loaded values
        // fall back to their defaults.
        m_access = access;
    } else {
        const std::optional<ChannelAccess> access = co_await repository->fetchAccess(m_channelId);
        if (!guard.alive())
            co_return;
        m_access = access;
    }
    // Tells a failed read from an empty list, since both give no rows. It stays false for a
    // non-admin, whose links are not requested.
    m_invitesKnown = invites.has_value();
    QList<QVariantMap> rows;
    for (const ChannelInviteLink &link : invites.value_or(QList<ChannelInviteLink>()))
        rows.append(QVariantMap{{QStringLiteral("key"), link.id}, {QStringLiteral("inviteId"), link.id},
            {QStringLiteral("usesCount"), link.usesCount}});
    m_inviteModel.update(rows);
    m_loading = false;
    emit changed();
}

QCoro::Task<> ChannelAdvancedSession::gesture(ChannelChange change, std::function<void()> accepted)
{
    RemoteChannelSettingsRepository *repository = m_services.channelSettings;
    if (!repository)
        co_return;
    // The change and the callback are taken by value, so they live in the coroutine while it
    // waits; the guard tells whether the session still does.
    const LifetimeGuard guard(this);
    const ChannelChangeOutcome outcome = co_await repository->apply(std::move(change));
    if (!guard.alive())
        co_return;
    if (outcome != ChannelChangeOutcome::accepted) {
        emit failed(noticeOf(outcome));
        co_return;
    }
    // Runs before the reload, whose changed() then also announces what the callback set. It may
    // capture this because the guard has just been checked.
    if (accepted)
        accepted();
    co_await reloadNow();
}

void ChannelAdvancedSession::setNotificationLevel(const QString &level)
{
    gesture(ChannelChange::notificationLevel(m_channelId, level));
}

void ChannelAdvancedSession::setCallNotifications(bool on)
{
    gesture(ChannelChange::callNotifications(m_channelId, on));
}

void ChannelAdvancedSession::setPublic(bool isPublic)
{
    gesture(ChannelChange::visibility(m_channelId, isPublic));
}

void ChannelAdvancedSession::removePassword()
{
    gesture(ChannelChange::password(m_channelId, std::nullopt));
}

void ChannelAdvancedSession::setPassword(const QString &password)
{
    if (!password.isEmpty())
        gesture(ChannelChange::password(m_channelId, password));
}

void ChannelAdvancedSession::setListable(int level)
{
    // The override is set only on success, so a failed change leaves the shown level as it was.
    gesture(ChannelChange::listable(m_channelId, level), [this, level] { m_listableOverride = level; });
}

void ChannelAdvancedSession::setRecordingConsent(int level)
{
    gesture(ChannelChange::recordingConsent(m_channelId, level), [this, level] { m_consentOverride = level; });
}

void ChannelAdvancedSession::setLobby(bool on)
{
    gesture(ChannelChange::lobby(m_channelId, on), [this, on] { m_lobbyOverride = on; });
}

void ChannelAdvancedSession::setPermission(int bit, bool on)
{
    // The whole mask is sent, not one bit, so the other permissions are carried over from the last
    // load.
    gesture(ChannelChange::defaultPermissions(m_channelId, maskWith(defaultPermissions(), bit, on)));
}

void ChannelAdvancedSession::setMentionsModeratorsOnly(bool on)
{
    gesture(ChannelChange::mentionPermissions(m_channelId, on ? 1 : 0));
}

void ChannelAdvancedSession::revokeInvite(const QString &inviteId)
{
    // The shown address goes only if it belongs to the revoked link; revoking another link keeps
    // it.
    gesture(ChannelChange::revokeInvite(m_channelId, inviteId), [this, inviteId] {
        if (m_lastLink && m_lastLink->id == inviteId)
            m_lastLink.reset();
    });
}

void ChannelAdvancedSession::createInvite()
{
    createInviteNow();
}

QCoro::Task<> ChannelAdvancedSession::createInviteNow()
{
    RemoteChannelSettingsRepository *repository = m_services.channelSettings;
    if (!repository)
        co_return;
    const LifetimeGuard guard(this);
    const std::optional<ChannelInviteLink> link = co_await repository->createInvite(m_channelId);
    if (!guard.alive())
        co_return;
    if (!link) {
        // The repository gives no reason for a missing link, so every failure is told as a
        // refusal.
        emit failed(noticeOf(ChannelChangeOutcome::refused));
        co_return;
    }
    m_lastLink = link;
    co_await reloadNow();
}

void ChannelAdvancedSession::clearHistory()
{
    clearHistoryNow();
}

QCoro::Task<> ChannelAdvancedSession::clearHistoryNow()
{
    RemoteChannelSettingsRepository *repository = m_services.channelSettings;
    if (!repository)
        co_return;
    const LifetimeGuard guard(this);
    const std::optional<int> cleared = co_await repository->clearHistory(m_channelId);
    if (!guard.alive())
        co_return;
    if (!cleared) {
        emit failed(noticeOf(ChannelChangeOutcome::refused));
        co_return;
    }
    // Nothing is reloaded here, so changed() is emitted directly. A failure leaves the earlier
    // count in place.
    m_clearedCount = *cleared;
    emit changed();
}

void ChannelAdvancedSession::copyText(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace vesk
