/*
 * Backs the chat screens with two proxy models, a set of actions and the texts they show.
 * RailSectionModel folds the rail's sections by filtering, and refilters whenever the source's
 * rows or their sections change; NewestFirstModel reverses a list by sorting on row numbers.
 * ChatScreenActions follows the state holder's published state, keeps copies of the selection and
 * the lobby so that it signals only real changes, and turns awaited operations into signals. Its
 * coroutines hold the objects by QPointer, because the screen or the holder can go away while an
 * answer is pending. ChatTexts keeps no state and builds each label from its arguments.
 */
#include "features/chat/presentation/chat_screen_support.h"

#include "core/text/text_direction.h"

#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/common/data/directory_cache.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QGuiApplication>

namespace vesk {

namespace {

// A role this proxy adds to those of its source, whose own role numbers must therefore stay clear
// of it.
constexpr int kFoldedRole = Qt::UserRole + 200;

} // namespace

RailSectionModel::RailSectionModel(QObject *parent) : QSortFilterProxyModel(parent) { }

void RailSectionModel::setRows(QAbstractItemModel *rows)
{
    if (rows == sourceModel())
        return;
    // Only the connections made below are dropped here; QSortFilterProxyModel manages its own to
    // the source. Left in place, they would let a replaced model go on triggering refolds.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    setSourceModel(rows);
    // Role numbers differ between models, so both are found by name each time the source changes;
    // -1 stands for a role the source lacks.
    m_sectionRole = rows ? rows->roleNames().key("section", -1) : -1;
    m_idRole = rows ? rows->roleNames().key("id", -1) : -1;
    if (rows) {
        // Which row opens a section depends on its neighbours: look again after any change of
        // the rows' order or membership.
        const auto again = [this] { refoldSoon(); };
        m_connections = {connect(rows, &QAbstractItemModel::rowsInserted, this, again),
            connect(rows, &QAbstractItemModel::rowsRemoved, this, again),
            connect(rows, &QAbstractItemModel::rowsMoved, this, again),
            connect(rows, &QAbstractItemModel::modelReset, this, again),
            connect(rows, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                    // An empty role list means that anything may have changed. A change that names
                    // only other roles cannot move a section's boundary and needs no refold.
                    if (roles.isEmpty() || roles.contains(m_sectionRole))
                        refoldSoon();
                })};
    }
    refold();
    emit rowsChanged();
}

void RailSectionModel::setFolding(bool &flag, bool expanded)
{
    if (flag == expanded)
        return;
    flag = expanded;
    // Refold before the signal, so that listeners to foldingChanged already see the new set of
    // rows.
    refold();
    emit foldingChanged();
}

// The first change posts one queued refold and the others find it pending: ten inserted rows in
// one turn cost one pass. Queuing also lets the source finish its change, and the proxy its own
// handling of it, before the filter runs again.
void RailSectionModel::refoldSoon()
{
    if (m_refoldPending)
        return;
    m_refoldPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a change arriving during refold can queue another
            // pass.
            m_refoldPending = false;
            refold();
        },
        Qt::QueuedConnection);
}

// Brings rows, `folded` and the hidden count in line with the current flags and source, in that
// order. It is the one place that recomputes them, so whatever changes a flag or a section must
// end up here.
void RailSectionModel::refold()
{
    invalidateFilter();
    // A row that stays may now open a folded section, or no longer: tell its delegate.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {kFoldedRole});
    // Counted on the source, so folding does not alter the number. The walk runs up from the last
    // row and stops at the first other section: pinned, recent, hidden, hidden gives 2. It relies
    // on the hidden rows standing last.
    int hidden = 0;
    if (QAbstractItemModel *rows = sourceModel()) {
        for (int row = rows->rowCount() - 1; row >= 0 && sectionAt(row) == QLatin1String("hidden"); --row)
            ++hidden;
    }
    if (hidden != m_hiddenCount) {
        m_hiddenCount = hidden;
        emit countsChanged();
    }
}

// Answers an empty string for a row outside the source, which lets filterAcceptsRow ask for the
// row before the first one without a check of its own.
QString RailSectionModel::sectionAt(int sourceRow) const
{
    const QAbstractItemModel *rows = sourceModel();
    if (!rows || sourceRow < 0 || sourceRow >= rows->rowCount())
        return QString();
    return rows->index(sourceRow, 0).data(m_sectionRole).toString();
}

// Any section other than pinned and recent follows the hidden flag, so a new section needs a flag
// and a branch here.
bool RailSectionModel::expanded(const QString &section) const
{
    if (section == QLatin1String("pinned"))
        return m_pinned;
    if (section == QLatin1String("recent"))
        return m_recent;
    return m_hidden;
}

// Keeps every row of an expanded section and only the opening row of a collapsed one. With pinned
// collapsed, the sections pinned, pinned, recent, recent keep rows 0, 2 and 3. The comparison is
// with the source's previous row, so the rows of a section must be adjacent: a section split in
// two would keep one row for each part.
bool RailSectionModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const QString section = sectionAt(sourceRow);
    return expanded(section) || sectionAt(sourceRow - 1) != section;
}

// `folded` is worked out on each read from the row's section, so there is no copy to keep up to
// date. Views learn of a change through the dataChanged that refold emits.
QVariant RailSectionModel::data(const QModelIndex &index, int role) const
{
    if (role == kFoldedRole)
        return !expanded(QSortFilterProxyModel::data(index, m_sectionRole).toString());
    return QSortFilterProxyModel::data(index, role);
}

QHash<int, QByteArray> RailSectionModel::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(kFoldedRole, "folded");
    return names;
}

// Searches the filtered rows, so the result is a row number of this proxy and not of the source; a
// conversation folded away gives -1.
int RailSectionModel::rowOf(const QString &id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (index(row, 0).data(m_idRole).toString() == id)
            return row;
    }
    return -1;
}

NewestFirstModel::NewestFirstModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void NewestFirstModel::setRows(QAbstractItemModel *rows)
{
    if (rows == sourceModel())
        return;
    setSourceModel(rows);
    // A proxy keeps the source's order until it is given a sort column. After this call the
    // dynamic sorting set in the constructor also places rows added later.
    sort(0);
    emit rowsChanged();
}

// Sorts by position alone, whatever the rows hold: a higher source row counts as smaller, so
// source rows 0, 1, 2 appear as 2, 1, 0 and an appended row lands at 0.
bool NewestFirstModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return left.row() > right.row();
}

ChatScreenActions::ChatScreenActions(QObject *parent) : QObject(parent) { }

void ChatScreenActions::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    // Without this the former holder's state changes would still run followSelection.
    QObject::disconnect(m_stateConnection);
    m_cubit = cubit;
    m_repository = cubit ? cubit->remoteRepository() : nullptr;
    if (cubit)
        m_stateConnection = connect(cubit, &CubitBase::stateChanged, this, &ChatScreenActions::followSelection);
    // Takes over the new holder's selection and lobby at once instead of waiting for its next
    // state; with no holder both are emptied.
    followSelection();
    emit cubitChanged();
}

void ChatScreenActions::followLobby()
{
    const QList<Person> waiting = m_cubit ? m_cubit->state().lobbyOuvert() : QList<Person>();
    if (waiting == m_lobby)
        return;
    m_lobby = waiting;
    emit lobbyChanged();
}

QVariantList ChatScreenActions::lobby() const
{
    QVariantList out;
    for (const Person &person : m_lobby)
        out.append(QVariant::fromValue(person));
    return out;
}

// Runs on every published state and compares the whole record. A renamed conversation updates the
// copy and signals, but only a different id, or a first selection, counts as opened and loads
// messages.
void ChatScreenActions::followSelection()
{
    followLobby();
    const std::optional<Conversation> next = m_cubit ? m_cubit->state().selected() : std::nullopt;
    if (next == m_selected)
        return;
    const bool opened = next && (!m_selected || m_selected->id != next->id);
    // Stored before loadThread: if that publishes a state at once, the nested call finds this
    // conversation already selected and does not load it again.
    m_selected = next;
    // A conversation opened after the first load brings its messages (the load itself brings
    // those of the conversation it opens on).
    if (opened && m_cubit->state().status != ChatStatus::Loading)
        m_cubit->loadThread(next->id);
    emit selectedChanged();
}

Conversation ChatScreenActions::conversation(const QString &id) const
{
    if (m_cubit) {
        for (const Conversation &c : m_cubit->state().conversations) {
            if (c.id == id)
                return c;
        }
    }
    return Conversation();
}

void ChatScreenActions::scheduleLater(const QString &text)
{
    // Without a holder nothing is awaited and `scheduled` reports false before this method
    // returns. The signal carries the text back, so a listener knows which message the answer
    // concerns.
    [](QPointer<ChatScreenActions> self, QPointer<ChatCubit> cubit, QString text) -> QCoro::Task<> {
        bool accepted = false;
        if (cubit)
            accepted = co_await cubit->scheduleMessage(text, QDateTime::currentDateTime().addSecs(3600));
        if (self)
            emit self->scheduled(accepted, text);
    }(this, m_cubit, text);
}

void ChatScreenActions::createConversation(const QVariantList &people, const QVariant &groupName)
{
    QList<Person> chosen;
    // Entries that are not Person records are skipped; if none is left, the method ends without a
    // request or a signal.
    for (const QVariant &value : people) {
        if (value.canConvert<Person>())
            chosen.append(value.value<Person>());
    }
    if (chosen.isEmpty() || !m_cubit)
        return;
    // Both null and undefined from QML mean no group name.
    const std::optional<QString> name
        = groupName.isNull() || !groupName.isValid() ? std::nullopt : std::optional<QString>(groupName.toString());
    [](QPointer<ChatScreenActions> self, QPointer<ChatCubit> cubit, QList<Person> chosen,
        std::optional<QString> name) -> QCoro::Task<> {
        const std::optional<QString> id = co_await cubit->createConversation(chosen, name);
        // conversationCreated is sent only with a usable id; a missing or empty one ends without a
        // signal.
        if (self && id && !id->isEmpty())
            emit self->conversationCreated(*id);
    }(this, m_cubit, chosen, name);
}

void ChatScreenActions::openNoteToSelf()
{
    if (!m_cubit)
        return;
    [](QPointer<ChatScreenActions> self, QPointer<ChatCubit> cubit) -> QCoro::Task<> {
        const std::optional<QString> id = co_await cubit->openNoteToSelf();
        if (self && id && !id->isEmpty())
            emit self->noteToSelfOpened(*id);
    }(this, m_cubit);
}

void ChatScreenActions::leave(const QString &conversationId)
{
    if (!m_cubit)
        return;
    // Read before the request, because the selection may have changed by the time the answer
    // comes.
    const bool wasSelected = m_cubit->state().selectedId == conversationId;
    [](QPointer<ChatScreenActions> self, QPointer<ChatCubit> cubit, QString id, bool wasSelected) -> QCoro::Task<> {
        co_await cubit->leave(id);
        if (self)
            emit self->left(id, wasSelected);
    }(this, m_cubit, conversationId, wasSelected);
}

void ChatScreenActions::admit(const QString &userId)
{
    if (m_cubit)
        m_cubit->admettre(userId);
}

void ChatScreenActions::searchPeople(const QString &query)
{
    // Without a directory the answer is an empty list, sent before this method returns, so a
    // caller has to be ready for peopleFound during the call.
    DirectoryCache *directory = m_repository ? m_repository->directory() : nullptr;
    if (!directory) {
        emit peopleFound(query, {});
        return;
    }
    // Searches are neither cancelled nor numbered: after "a" and "ad" both answers are signalled,
    // in whatever order they arrive. The query sent along lets the listener ignore the one it no
    // longer wants.
    [](QPointer<ChatScreenActions> self, QPointer<DirectoryCache> directory, QString query) -> QCoro::Task<> {
        const QList<Person> found = co_await directory->search(query);
        if (!self)
            co_return;
        QVariantList people;
        for (const Person &person : found)
            people.append(QVariant::fromValue(person));
        emit self->peopleFound(query, people);
    }(this, directory, query);
}

void ChatScreenActions::fetchMeetingAccess(const QString &channelId)
{
    if (!m_repository) {
        emit meetingAccess(channelId, QString(), QString());
        return;
    }
    [](QPointer<ChatScreenActions> self, QPointer<RemoteChatRepository> repository, QString id) -> QCoro::Task<> {
        const std::optional<MeetingAccess> access = co_await repository->fetchMeetingAccess(id);
        if (!self)
            co_return;
        // A blank number counts as no access, and its code is withheld too. A number without a
        // code is still reported, with "" as the code.
        if (!access || access->number.trimmed().isEmpty())
            emit self->meetingAccess(id, QString(), QString());
        else
            emit self->meetingAccess(id, access->number, access->linkCode().value_or(QString()));
    }(this, m_repository, channelId);
}

bool ChatScreenActions::supportsMeetingLink(const QString &channelId) const
{
    return m_repository && m_repository->supportsMeetingLink(channelId);
}

void ChatScreenActions::copyText(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString ChatTexts::writeBlockLabel(bool french, int block) const
{
    switch (ChatWriteBlock(block)) {
    case ChatWriteBlock::ReadOnly:
        return french ? QStringLiteral("Ce canal est en lecture seule : seuls les modérateurs peuvent écrire.")
                      : QStringLiteral("This channel is read-only: only moderators can post.");
    case ChatWriteBlock::Muted:
        return french ? QStringLiteral("Un modérateur vous a réduit au silence dans ce canal.")
                      : QStringLiteral("A moderator has muted you in this channel.");
    case ChatWriteBlock::Lobby:
        return french ? QStringLiteral("Vous êtes en salle d'attente : vous pourrez écrire une fois admis.")
                      : QStringLiteral("You are in the lobby: you can post once admitted.");
    case ChatWriteBlock::NoPermission:
        return french ? QStringLiteral("Vous n'avez pas le droit d'écrire dans ce canal.")
                      : QStringLiteral("You are not allowed to post in this channel.");
    case ChatWriteBlock::GuestOutsideMeeting:
        return french ? QStringLiteral("La discussion n'est ouverte aux invités que pendant la réunion.")
                      : QStringLiteral("Guests can only use the chat during the meeting.");
    }
    // `block` is a plain int from QML, so it may match no case; such a value gets an empty text.
    return QString();
}

QString ChatTexts::title(bool french, const QString &name, bool noteToSelf, const QVariantList &participants) const
{
    if (noteToSelf)
        return french ? QStringLiteral("Notes pour moi") : QStringLiteral("Notes to self");
    // A name of only spaces, or "#", counts as unnamed and falls through to the participants: "#"
    // with me, Ada and Bo becomes "Ada, Bo". The note-to-self test comes first and so wins over
    // any name.
    if (!name.trimmed().isEmpty() && name != QLatin1String("#"))
        return confineDirection(name);
    QStringList names;
    for (const QVariant &value : participants) {
        const Person person = value.value<Person>();
        if (!person.isMe && !person.name.trimmed().isEmpty())
            names.append(person.name);
    }
    if (names.size() == 1)
        return confineDirection(names.first());
    // Each name on its own: one cannot reorder the next.
    for (QString &each : names)
        each = isolateDirection(each);
    // Reached with no names when everyone else is nameless or only the member is left.
    if (names.isEmpty())
        return french ? QStringLiteral("Utilisateur inconnu") : QStringLiteral("Unknown user");
    return names.join(QStringLiteral(", "));
}

QString ChatTexts::conversationTitle(bool french, const Conversation &conversation) const
{
    return title(french, conversation.name, conversation.noteToSelf, conversation.participantList());
}

QStringList ChatTexts::headerTabs(bool french, int kind, const QStringList &customTabs) const
{
    QStringList tabs{french ? QStringLiteral("Conversation") : QStringLiteral("Chat"),
        french ? QStringLiteral("Fichiers") : QStringLiteral("Files")};
    if (ConversationKind(kind) == ConversationKind::OneToOne)
        tabs.append(QStringLiteral("Photos"));
    else
        tabs.append(french ? QStringLiteral("Partagé") : QStringLiteral("Shared"));
    // Custom tabs start at index 3, after the three built-in ones, so code that picks tabs by
    // index depends on that count.
    return tabs + customTabs;
}

QString ChatTexts::typingLine(bool french, const QStringList &typing, const Conversation &conversation) const
{
    QStringList names;
    // Names follow the order of `typing`, not that of the participants, and ids of people outside
    // the conversation drop out: [b, x, a] gives Bo, then Ada.
    for (const QString &id : typing) {
        for (const Person &person : conversation.participants) {
            if (person.id == id)
                names.append(isolateDirection(person.name));
        }
    }
    if (names.isEmpty())
        return QString();
    return names.join(QStringLiteral(", "))
        + (french ? QStringLiteral(" est en train d'écrire…") : QStringLiteral(" is typing…"));
}

QString ChatTexts::hiddenMessage(bool french, const QString &name) const
{
    // Isolated so that a right-to-left name cannot reorder the quotation marks and words around
    // it.
    const QString shown = isolateDirection(name);
    return french ? QStringLiteral("« ") + shown + QStringLiteral(" » a été masquée")
                  : QStringLiteral("“") + shown + QStringLiteral("” was hidden");
}

QString ChatTexts::leaveMessage(bool french, const QString &name) const
{
    const QString shown = isolateDirection(name);
    return french ? QStringLiteral("Vous quitterez « ") + shown
            + QStringLiteral(" » : la conversation disparaîtra de votre liste et vous n'en recevrez plus les messages.")
                  : QStringLiteral("You will leave “") + shown
            + QStringLiteral("”: the conversation disappears from your list and you stop receiving its messages.");
}

QString ChatTexts::fileName(const QString &name) const
{
    return confineDirection(name);
}

} // namespace vesk
