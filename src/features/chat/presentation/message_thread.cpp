/*
 * Presents a conversation's messages newest first and works out the texts and geometry around
 * them. The model adds two roles to the message list that depend on neighbouring messages, the
 * author header and the unread divider, and puts off part of their refresh until row changes have
 * settled. The host keeps the reply quote and the highlighted message, and asks the cubit for read
 * receipts and reminders. Wording and placement are computed by free functions without state,
 * which MessageTexts exposes after converting its arguments.
 */
#include "features/chat/presentation/message_thread.h"

#include "core/api/api_failure.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/application/chat_list_models.h"
#include "features/chat/data/link_preview_repository.h"
#include "l10n/icu_format.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vesk {

namespace thread {

// Position, counted from the oldest message, of the first one after the last read that someone
// else wrote and that isn't a system event. With a read, b mine and c from another person, the
// result is 2. It is -1 when nothing qualifies.
int positionDuTraitParId(const QList<ChatMessage> &messages, const QString &lastReadId)
{
    if (lastReadId.isEmpty())
        return -1;
    qsizetype i = 0;
    while (i < messages.size() && messages.at(i).id != lastReadId)
        ++i;
    // Steps past the read message itself. When the id wasn't found, i is already the size, so the
    // loop doesn't run and the result is -1.
    for (++i; i < messages.size(); ++i) {
        const ChatMessage &m = messages.at(i);
        if (!m.author.isMe && !m.systemEvent)
            return int(i);
    }
    return -1;
}

QString systemEventLabel(bool french, const QString &actorName, const MessageSystemEvent &event)
{
    const QString actor = !actorName.isEmpty() ? actorName
        : french                               ? QStringLiteral("Utilisateur inconnu")
                                               : QStringLiteral("Unknown user");
    const QString target = event.targetName.value_or(QString());
    const QString &type = event.messageType;
    // The phrases begin with a space because they are joined directly to the actor's name.
    const auto say = [&](const char *english, const char *francais) {
        return actor + QString::fromUtf8(french ? francais : english);
    };
    if (type == u"SYSTEM_JOIN") {
        // A join with a target means the actor brought someone in; a target equal to the actor is
        // a plain join. The two are compared by displayed name.
        if (!target.isEmpty() && target != actor)
            return french ? actor + QStringLiteral(" a ajouté ") + target + u'.'
                          : actor + QStringLiteral(" added ") + target + u'.';
        return say(" joined the channel.", " a rejoint le canal.");
    }
    struct Sentence {
        const char16_t *type;
        const char *english;
        const char *francais;
    };
    // Said after the actor's name.
    static const Sentence simple[] = {
        {u"SYSTEM_LEAVE", " left the channel.", " a quitté le canal."},
        {u"SYSTEM_TOPIC_CHANGED", " changed the channel topic.", " a modifié le sujet du canal."},
        {u"SYSTEM_READ_ONLY", " made the channel read-only.", " a passé le canal en lecture seule."},
        {u"SYSTEM_READ_ONLY_OFF", " reopened the channel to everyone.", " a rouvert le canal à tous."},
        {u"SYSTEM_MADE_PUBLIC", " made the channel public.", " a rendu le canal public."},
        {u"SYSTEM_MADE_PRIVATE", " made the channel private.", " a rendu le canal privé."},
    };
    // "%1" the actor, "%2" the target.
    static const Sentence targeted[] = {
        {u"SYSTEM_MOD_PROMOTED", "%1 made %2 a moderator.", "%1 a promu %2 modérateur."},
        {u"SYSTEM_MOD_DEMOTED", "%1 removed %2 as moderator.", "%1 a retiré son rôle de modérateur à %2."},
        {u"SYSTEM_MEMBER_BANNED", "%1 banned %2.", "%1 a banni %2."},
        {u"SYSTEM_MEMBER_UNBANNED", "%1 unbanned %2.", "%1 a levé le bannissement de %2."},
        {u"SYSTEM_MEMBER_MUTED", "%1 muted %2.", "%1 a réduit %2 au silence."},
        {u"SYSTEM_MEMBER_UNMUTED", "%1 unmuted %2.", "%1 a rendu la parole à %2."},
    };
    for (const Sentence &entry : simple) {
        if (type == entry.type)
            return say(entry.english, entry.francais);
    }
    // A targeted event without a target name falls through to the general sentence rather than
    // leaving a gap. Both names go into one arg call, so a "%2" inside the actor's name is not
    // replaced.
    for (const Sentence &entry : targeted) {
        if (type == entry.type && !target.isEmpty())
            return QString::fromUtf8(french ? entry.francais : entry.english).arg(actor, target);
    }
    // Also the answer for types that are in neither table.
    return say(" changed the channel.", " a modifié le canal.");
}

std::optional<QString> tailleLisible(bool french, std::optional<qint64> bytes)
{
    if (!bytes)
        return std::nullopt;
    // From 1048576 bytes on, one decimal: 1572864 gives 1.5. QString::number writes a point in
    // French as well.
    if (*bytes > 1048575)
        return QString::number(double(*bytes) / 1048576.0, 'f', 1)
            + (french ? QStringLiteral(" Mo") : QStringLiteral(" MB"));
    // Rounds up, so a file of 1 byte shows 1 and not 0, and 1025 bytes show 2. Exactly 0 stays 0.
    return QString::number((*bytes + 1023) / 1024) + (french ? QStringLiteral(" Ko") : QStringLiteral(" KB"));
}

QString readersCount(bool french, int readers)
{
    // The category is asked per language because French treats 0 as singular and English as
    // plural; comparing with 1 would not suit both.
    const bool one = icu_format::pluralCategory(french ? QStringLiteral("fr") : QStringLiteral("en"), readers)
        == QLatin1String("one");
    if (french)
        return QString::number(readers)
            + (one ? QStringLiteral(" personne a lu ce message") : QStringLiteral(" personnes ont lu ce message"));
    return QString::number(readers)
        + (one ? QStringLiteral(" person read this message") : QStringLiteral(" people read this message"));
}

QString spokenLine(bool french, const QString &sender, const QString &time, const QString &text, bool deleted,
    const QStringList &fileNames)
{
    QString line = !sender.isEmpty() ? sender
        : french                     ? QStringLiteral("Utilisateur inconnu")
                                     : QStringLiteral("Unknown user");
    if (!time.isEmpty())
        line += QStringLiteral(", ") + time;
    QStringList said;
    // Deletion replaces the text only; file names are still read out. A full line looks like
    // "Sender, 10:42: Hello, plan.pdf", and with nothing to say the colon is left out as well.
    if (deleted)
        said << (french ? QStringLiteral("Message supprimé") : QStringLiteral("Deleted message"));
    else if (const QString trimmed = text.trimmed(); !trimmed.isEmpty())
        said << trimmed;
    said << fileNames;
    if (!said.isEmpty())
        line += QStringLiteral(": ") + said.join(QStringLiteral(", "));
    return line;
}

double bubbleMaxWidth(double available, double horizontalPadding)
{
    // With 800 available and 20 of padding the result is (800 - 20 - 38) * 0.7 = 519.4; with 900
    // the 589.4 is cut to 560. A very narrow window gives 0, not a negative width.
    return std::clamp((available - horizontalPadding - 32 - 6) * 0.7, 0.0, 560.0);
}

double goToContentY(double entryY, double entryHeight, double viewportHeight, double minY, double maxY)
{
    // Leaves 30% of the free height below the entry and 70% above it. An entry at 1000, 100 high,
    // in a view of 600 gives 650, so it appears with 350 above and 150 below.
    const double target = entryY + entryHeight - viewportHeight + 0.3 * (viewportHeight - entryHeight);
    // The lower bound is applied last, so minY wins when the content is too short and maxY lies
    // below it.
    return std::max(minY, std::min(target, maxY));
}

double revealContentY(
    double top, double bottom, double contentY, double viewportHeight, double margin, double minY, double maxY)
{
    double next = contentY;
    // An item already in view asks for no movement. For one below the view, the smaller value
    // makes the top win when the item is too tall: with a view of 400, a margin of 10 and a top of
    // 500, a bottom of 700 gives 310, while a bottom of 1100 gives 490 instead of 710.
    if (top < contentY)
        next = top - margin;
    else if (bottom > contentY + viewportHeight)
        next = std::min(bottom + margin - viewportHeight, top - margin);
    // The bounds may cross when the content is short, and std::clamp requires them in order; hence
    // the inner max.
    return std::max(minY, std::min(next, std::max(minY, maxY)));
}

PlaceholderArt placeholderArt(const QString &name)
{
    // Hashes code points, so a character outside the basic plane counts once, and keeps 31 bits.
    // The same name gives the same art: "ab" is 97 * 31 + 98 = 3105, hue 225.
    quint32 h0 = 0;
    for (const char32_t c : name.toUcs4())
        h0 = (h0 * 31 + c) & 0x7fffffffu;
    PlaceholderArt art;
    art.hue = int(h0 % 360);
    // Runs for k from 0 to 4, so there are five bars, each taking its width from the hash shifted
    // three bits further. For 3105 the first two are 0.40 and 0.73; widths stay between 0.35 and
    // 0.84. The paint method places bars by the same formula, so both must change together.
    for (int k = 0; 0.28 + 0.115 * k < 0.82; ++k) {
        const quint32 g = k * 3 < 32 ? h0 >> (3 * k) : 0;
        art.barWidths.append(double(g % 50) / 100.0 + 0.35);
    }
    return art;
}

QPointF hoverBarPlacement(const HoverBarRoom &room, QSizeF bar)
{
    constexpr double gap = 8;
    // The bubble's text starts this far below its top edge; the bar keeps this much off it.
    constexpr double kBubbleTextInset = 8;
    constexpr double kTextClearance = 2;
    // Beside the bubble if the bar fits: to the right of other people's messages, to the left of
    // one's own. With a bubble ending at 300, a bar 120 wide and an entry of 500, it needs 428 and
    // sits at 308.
    if (const bool after = !room.mine && room.contentRight + gap + bar.width() <= room.entryWidth;
        after || (room.mine && room.contentLeft - gap - bar.width() >= 0)) {
        // Keeps the clamp bounds in order when the view is shorter than the bar; the bar then
        // sticks to the view's top.
        const double lowest = std::max(room.viewTop, room.viewBottom - bar.height());
        return {after ? room.contentRight + gap : room.contentLeft - gap - bar.width(),
            std::clamp(room.contentTop, room.viewTop, lowest)};
    }
    // Else the entry's top right corner, raised until its bottom stands over the bubble's top edge
    // (in the bubble's padding), clear of the first line of text: over the run's header or the
    // space above the entry instead. Moved down into view when that is out of it.
    const double clearOfText = std::min(0.0, room.contentTop + kBubbleTextInset - kTextClearance - bar.height());
    // A bubble top of 20 and a bar 32 high give -6, so the bar ends at 26, two above the text at
    // 28.
    const double top = std::clamp(clearOfText, room.viewTop, std::max(room.viewTop, room.viewBottom - bar.height()));
    // The entry's bottom has the last word: in an entry 60 high, a bar 32 high starts no lower
    // than 28, even if the view would want it further down. A bar wider than the entry starts at
    // 0.
    return {
        std::max(0.0, room.entryWidth - bar.width()), std::min(top, std::max(0.0, room.entryHeight - bar.height()))};
}

QRectF popoverPlacement(const QRectF &anchor, const QSizeF &overlay)
{
    // At most 340 by 480, less when the overlay can't give 8 on each side.
    const double width = std::max(0.0, std::min(overlay.width() - 16, 340.0));
    const double height = std::max(0.0, std::min(overlay.height() - 16, 480.0));
    double top = anchor.bottom() + 4;
    // Tries below the anchor, then above it, then flush with the bottom margin. In an overlay 700
    // high with an anchor from 380 to 400, 404 + 480 is too low and 380 - 4 - 480 is negative, so
    // the top becomes 212.
    if (top + height > overlay.height() - 8) {
        top = anchor.top() - 4 - height;
        if (top < 8)
            top = overlay.height() - 8 - height;
    }
    // Matters for an overlay smaller than its own margins, where the steps above can end below 8.
    top = std::max(top, 8.0);
    double left = anchor.left();
    if (left + width > overlay.width() - 8)
        left = overlay.width() - 8 - width;
    left = std::max(left, 8.0);
    return {left, top, width, height};
}

} // namespace thread

MessageThreadModel::MessageThreadModel(QObject *parent) : NewestFirstModel(parent)
{
    connect(this, &NewestFirstModel::rowsChanged, this, &MessageThreadModel::followSource);
    // Newest first: the entry before row r (the older one) is row r + 1, so an insert at rows
    // [first, last] gives row first - 1 a new neighbour.
    connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) {
        afterRowsMoved(first > 0 ? index(first - 1, 0) : QModelIndex());
    });
    // A reset or a new layout makes views read their rows again, so only the divider has to be
    // looked for.
    connect(this, &QAbstractItemModel::modelReset, this, &MessageThreadModel::findDivider);
    connect(this, &QAbstractItemModel::layoutChanged, this, &MessageThreadModel::findDivider);
}

// Moves the direct connections over to the current source. The old ones are cut first, otherwise a
// repeated call would run each handler twice or keep listening to a former source.
void MessageThreadModel::followSource()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (QAbstractItemModel *rows = sourceModel()) {
        // The proxy drops its rows before the source does: look at the neighbours once the
        // source is done.
        m_connections.append(
            connect(rows, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int) {
                // After the removal, row first of the source holds the message that followed the
                // removed ones, and its predecessor is now a different one. Removing 2 from 0 to 4
                // leaves the former 3 at row 2. Nothing follows when the newest messages were
                // removed.
                afterRowsMoved(
                    first < sourceModel()->rowCount() ? mapFromSource(sourceModel()->index(first, 0)) : QModelIndex());
            }));
        // An author or a system event that changes in place changes the entry after it too.
        m_connections.append(connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // An empty role list means by Qt's convention that anything may have changed, so
                // it is not filtered out.
                if (!roles.isEmpty() && !roles.contains(MessageListModel::AuthorIdRole)
                    && !roles.contains(MessageListModel::SystemTypeRole) && !roles.contains(MessageListModel::MineRole))
                    return;
                // The message after a changed one is one row less here. For the newest that gives
                // -1, which neighbourChanged ignores.
                for (int source = topLeft.row(); source <= bottomRight.row(); ++source)
                    neighbourChanged(mapFromSource(sourceModel()->index(source, 0)).row() - 1);
                findDivider();
            }));
    }
    findDivider();
}

const MessageListModel *MessageThreadModel::messages() const
{
    // Null without a source or with another kind of model; callers have to check.
    return qobject_cast<const MessageListModel *>(sourceModel());
}

void MessageThreadModel::setLastReadId(const QString &id)
{
    if (id == m_lastReadId)
        return;
    m_lastReadId = id;
    emit lastReadIdChanged();
    findDivider();
}

void MessageThreadModel::neighbourChanged(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {ShowHeaderRole});
}

// Notes the neighbour by id, not by row, because rows can shift again before the queued refresh
// runs.
void MessageThreadModel::afterRowsMoved(const QModelIndex &neighbour)
{
    if (neighbour.isValid())
        m_neighboursToRefresh.insert(NewestFirstModel::data(neighbour, MessageListModel::IdRole).toString());
    // Further changes before the refresh only add their ids; one queued call serves them all.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &MessageThreadModel::refreshAfterRowsMoved, Qt::QueuedConnection);
}

void MessageThreadModel::refreshAfterRowsMoved()
{
    m_refreshQueued = false;
    // Flag and set are cleared before any signal goes out, so a change made in response queues a
    // fresh refresh instead of getting lost.
    const QSet<QString> ids = std::exchange(m_neighboursToRefresh, {});
    // An id that has been removed meanwhile resolves to -1 and is skipped.
    for (const QString &id : ids)
        neighbourChanged(rowOf(id));
    findDivider();
}

// The divider is remembered by message id, so rows inserted around it don't displace it. Only the
// row that loses it and the row that gains it are announced.
void MessageThreadModel::findDivider()
{
    const MessageListModel *rows = messages();
    const int position = rows ? thread::positionDuTraitParId(rows->rows(), m_lastReadId) : -1;
    const QString next = position >= 0 ? rows->rows().at(position).id : QString();
    if (next == m_dividerId)
        return;
    const QString before = m_dividerId;
    // Set before the signals, since views answer them by calling data(), which compares against
    // it.
    m_dividerId = next;
    for (const QString &id : {before, next}) {
        if (const int row = rowOf(id); row >= 0)
            emit dataChanged(index(row, 0), index(row, 0), {NewMessagesBeforeRole});
    }
    emit dividerChanged();
}

QVariant MessageThreadModel::data(const QModelIndex &index, int role) const
{
    if (role != ShowHeaderRole && role != NewMessagesBeforeRole)
        return NewestFirstModel::data(index, role);
    const MessageListModel *rows = messages();
    if (!rows || !index.isValid())
        return {};
    const int source = mapToSource(index).row();
    const ChatMessage &message = rows->rows().at(source);
    if (role == NewMessagesBeforeRole)
        return !m_dividerId.isEmpty() && message.id == m_dividerId;
    // The oldest message has a header, and so does each one whose author differs from the message
    // before it. Authors A, A, B, A give true, false, true, true.
    return source == 0 || rows->rows().at(source - 1).author.id != message.author.id;
}

QHash<int, QByteArray> MessageThreadModel::roleNames() const
{
    QHash<int, QByteArray> names = NewestFirstModel::roleNames();
    names.insert(ShowHeaderRole, "showHeader");
    names.insert(NewMessagesBeforeRole, "newMessagesBefore");
    return names;
}

int MessageThreadModel::rowOf(const QString &id) const
{
    const MessageListModel *rows = messages();
    if (!rows || id.isEmpty())
        return -1;
    const QList<ChatMessage> &all = rows->rows();
    // Searches from the newest end and returns the row in this model, not in the source.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).id == id)
            return mapFromSource(rows->index(int(i), 0)).row();
    }
    return -1;
}

QString MessageThreadModel::actionableIdAt(int row) const
{
    const MessageListModel *rows = messages();
    if (!rows || row < 0 || row >= rowCount())
        return {};
    const ChatMessage &message = rows->rows().at(mapToSource(index(row, 0)).row());
    // System events give an empty id, the same answer as a row out of range, so callers need a
    // single test for both.
    return message.systemEvent ? QString() : message.id;
}

std::optional<ChatMessage> MessageThreadModel::message(const QString &id) const
{
    const MessageListModel *rows = messages();
    const int row = rowOf(id);
    if (!rows || row < 0)
        return std::nullopt;
    // Returned as a copy, which stays valid when the model changes afterwards.
    return rows->rows().at(mapToSource(index(row, 0)).row());
}

ChatThreadHost::ChatThreadHost(QObject *parent) : QObject(parent)
{
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(1600);
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] {
        m_highlightedId.clear();
        emit highlightedIdChanged();
    });
}

QVariant ChatThreadHost::replyQuote() const
{
    if (!m_replyQuote)
        return {};
    return QVariantMap{{QStringLiteral("messageId"), m_replyQuote->messageId},
        {QStringLiteral("authorName"), m_replyQuote->authorName},
        {QStringLiteral("timeLabel"), m_replyQuote->timeLabel}, {QStringLiteral("text"), m_replyQuote->text}};
}

void ChatThreadHost::startReply(const QString &messageId)
{
    // The quote is built from the message as loaded now. An unknown id leaves a reply already
    // begun as it was.
    const std::optional<ChatMessage> message = m_thread ? m_thread->message(messageId) : std::nullopt;
    if (!message)
        return;
    m_replyQuote = MessageQuote::of(*message);
    emit replyQuoteChanged();
}

void ChatThreadHost::cancelReply()
{
    if (!m_replyQuote)
        return;
    m_replyQuote.reset();
    emit replyQuoteChanged();
}

bool ChatThreadHost::goToMessage(const QString &messageId)
{
    // False tells the caller that the message is not among the loaded rows; nothing is scrolled or
    // highlighted then.
    const int row = m_thread ? m_thread->rowOf(messageId) : -1;
    if (row < 0)
        return false;
    emit scrollRequested(row);
    const bool changed = m_highlightedId != messageId;
    m_highlightedId = messageId;
    // Starting a running timer restarts it, so a second jump gets the full 1600 ms. Jumping to the
    // same message again extends the highlight without a signal.
    m_highlightTimer.start();
    if (changed)
        emit highlightedIdChanged();
    return true;
}

void ChatThreadHost::requestReadBy(const QString &messageId)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    askReadBy(messageId);
}

QCoro::Task<> ChatThreadHost::askReadBy(QString messageId)
{
    const QPointer<ChatThreadHost> self(this);
    const QPointer<ChatCubit> cubit = m_cubit;
    if (!cubit)
        co_return;
    // Kept for comparison after the wait, when the user may have moved to another conversation.
    const std::optional<QString> conversation = cubit->state().selectedId;
    std::optional<ReadReceipts> receipts;
    try {
        receipts = co_await cubit->readBy(messageId);
    } catch (const ApiFailure &) {
        // An absent result is what marks the failure: body then stays at Panne below.
        receipts.reset();
    }
    // The conversation may have been closed meanwhile: then nobody is waiting for the answer.
    if (!self || !cubit || cubit->isClosed() || cubit->state().selectedId != conversation)
        co_return;
    QVariantList readers;
    ReadByBody body = Panne;
    if (receipts) {
        for (const Person &reader : std::as_const(receipts->readers))
            readers.append(QVariant::fromValue(reader));
        // Disabled receipts take precedence over any readers that came along; only then does an
        // empty list count as Personne.
        body = receipts->disabled ? Desactive : readers.isEmpty() ? Personne : Liste;
    }
    emit readByReady(messageId, body, body == Liste ? readers : QVariantList());
}

void ChatThreadHost::remind(const QString &messageId, int seconds)
{
    if (!m_cubit)
        return;
    // Zero or a negative number removes the reminder; 3600 sets it one hour from now.
    if (seconds <= 0)
        m_cubit->clearReminder(messageId);
    else
        m_cubit->setReminder(messageId, QDateTime::currentDateTime().addSecs(seconds));
}

QString MessageTexts::systemLine(bool french, const QString &actor, const QString &type, const QVariant &target) const
{
    MessageSystemEvent event{type, {}};
    // An absent target must stay unset, as the label chooses between "joined" and "added" by it.
    if (!target.isNull() && target.isValid())
        event.targetName = target.toString();
    return thread::systemEventLabel(french, actor, event);
}

QString MessageTexts::linkIn(const QString &text) const
{
    return firstLinkIn(text).value_or(QString());
}

QString MessageTexts::sizeText(bool french, double bytes) const
{
    // A negative number stands for an unknown size and gives no text.
    return bytes < 0 ? QString() : thread::tailleLisible(french, qint64(bytes)).value_or(QString());
}

QString MessageTexts::readersCount(bool french, int readers) const
{
    return thread::readersCount(french, readers);
}

bool MessageTexts::hasText(const QString &text) const
{
    // Stops at the first character that isn't a space; empty text gives false.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

QString MessageTexts::spokenLine(bool french, const QString &sender, const QString &time, const QString &text,
    bool deleted, const QVariantList &attachments) const
{
    QStringList names;
    for (const QVariant &attachment : attachments) {
        // Attachments without a name are left out, so the spoken line has no empty items.
        if (const QString name = attachment.toMap().value(QStringLiteral("name")).toString(); !name.isEmpty())
            names << name;
    }
    return thread::spokenLine(french, sender, time, text, deleted, names);
}

double MessageTexts::bubbleMaxWidth(double available, double horizontalPadding) const
{
    return thread::bubbleMaxWidth(available, horizontalPadding);
}

double MessageTexts::goToContentY(
    double entryY, double entryHeight, double viewportHeight, double minY, double maxY) const
{
    return thread::goToContentY(entryY, entryHeight, viewportHeight, minY, maxY);
}

QRectF MessageTexts::popoverPlacement(const QRectF &anchor, const QSizeF &overlay) const
{
    return thread::popoverPlacement(anchor, overlay);
}

QPointF MessageTexts::hoverBarPlacement(const QVariantMap &room, double barWidth, double barHeight) const
{
    // A key missing from the map reads as 0, without any error, so the names must match those the
    // caller uses.
    const auto number = [&](const char *key) { return room.value(QLatin1String(key)).toDouble(); };
    return thread::hoverBarPlacement({.mine = room.value(QStringLiteral("mine")).toBool(),
                                         .contentLeft = number("contentLeft"),
                                         .contentRight = number("contentRight"),
                                         .contentTop = number("contentTop"),
                                         .entryWidth = number("entryWidth"),
                                         .entryHeight = number("entryHeight"),
                                         .viewTop = number("viewTop"),
                                         .viewBottom = number("viewBottom")},
        {barWidth, barHeight});
}

AttachmentPlaceholderArt::AttachmentPlaceholderArt(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Gives the item its bars before any name is set.
    m_art = thread::placeholderArt(m_name);
}

void AttachmentPlaceholderArt::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // Worked out once per name and not at each repaint.
    m_art = thread::placeholderArt(name);
    emit nameChanged();
    update();
}

void AttachmentPlaceholderArt::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();
    const auto hsl
        = [&](double s, double l) { return QColor::fromHslF(float(m_art.hue) / 360.0f, float(s), float(l)); };
    painter->setRenderHint(QPainter::Antialiasing);
    // The clip has to be set before the fills, as it only affects what is drawn after it.
    if (m_cornerRadius > 0) {
        QPainterPath round;
        round.addRoundedRect(QRectF(0, 0, w, h), m_cornerRadius, m_cornerRadius);
        painter->setClipPath(round);
    }
    painter->fillRect(QRectF(0, 0, w, h), hsl(0.28, 0.94));
    painter->fillRect(QRectF(0, 0, w, 0.16 * h), hsl(0.42, 0.72));
    painter->setPen(Qt::NoPen);
    painter->setBrush(hsl(0.20, 0.84));
    for (qsizetype k = 0; k < m_art.barWidths.size(); ++k) {
        // At a height of 200 the first bar lies at 56 and the second at 79, each 11 high. The
        // widest reaches 0.06 + 0.84 = 0.90 of the width, so bars stay inside the item.
        const double y = (0.28 + 0.115 * double(k)) * h;
        painter->drawRoundedRect(QRectF(0.06 * w, y, m_art.barWidths.at(k) * w, 0.055 * h), 2, 2);
    }
}

} // namespace vesk
