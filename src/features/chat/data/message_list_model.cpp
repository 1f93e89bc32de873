/*
 * Mirrors a message log in the rows of a list model. An equal log changes nothing; a log that can
 * tell its changes since the mirrored one is replayed as single row steps; otherwise the whole
 * list is put in place. m_mirrored is the log the rows match position by position, and is empty
 * when they cannot. The result of show tells the caller whether pinned messages may have changed:
 * false for an equal log, true after a full showing.
 */
#include "features/chat/data/message_list_model.h"

#include <QSet>
#include <QVariantMap>

namespace vesk {

// A role listed here also needs its case in roleData, or it reads as an invalid value.
QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {{IdRole, "id"}, {AuthorIdRole, "authorId"}, {AuthorNameRole, "authorName"}, {MineRole, "mine"},
        {TextRole, "text"}, {TimeLabelRole, "timeLabel"}, {ReactionsRole, "reactions"}, {PinnedRole, "pinned"},
        {SavedRole, "saved"}, {EditedRole, "edited"}, {DeletedRole, "deleted"}, {DeliveryRole, "delivery"},
        {PriorityRole, "priority"}, {ReplyToRole, "replyTo"}, {AttachmentsRole, "attachments"},
        {ForwardedFromRole, "forwardedFrom"}, {SystemTypeRole, "systemType"}, {ThreadRootIdRole, "threadRootId"},
        {ReplyCountRole, "replyCount"}, {SystemTargetRole, "systemTarget"}};
}

bool MessageListModel::show(const MessageLog &messages)
{
    // The row count is compared as well, in case the rows no longer match what was mirrored.
    if (m_mirrored && *m_mirrored == messages && rowCount() == messages.size()) {
        // Though equal, the newer log is kept, so that the next changesSince starts from it.
        m_mirrored = messages;
        return false;
    }
    if (m_mirrored) {
        if (const auto changes = messages.changesSince(*m_mirrored))
            return replay(messages, *changes);
    }
    showWhole(messages);
    return true;
}

// Take "replaced at 1", then "inserted at 0". The first pass follows the replaced row from 1 to 2,
// so the second pass writes messages.at(2) into row 1, and the insert then pushes that row to 2,
// where the log has it.
bool MessageListModel::replay(const MessageLog &messages, const QList<MessageLogChange> &changes)
{
    // Each change names a position at its own time; the rows it touched may have moved since.
    // Follow every touched row to its final position first, so that each insert and replace
    // shows the row's final value and the rows end equal to the log.
    struct Touched {
        qsizetype at;
        bool alive = true;
    };
    // Entries are marked dead rather than erased, because rowOfChange holds indexes into this
    // list.
    QList<Touched> touched;
    // -1 means that the change has no row to show, as for a removal.
    QList<qsizetype> rowOfChange(changes.size(), -1);
    const auto find = [&](qsizetype at) {
        for (qsizetype t = 0; t < touched.size(); ++t) {
            if (touched.at(t).alive && touched.at(t).at == at)
                return t;
        }
        return qsizetype(-1);
    };
    for (qsizetype c = 0; c < changes.size(); ++c) {
        const qsizetype at = changes.at(c).at;
        switch (changes.at(c).kind) {
        case MessageLogChange::Kind::inserted:
            // Rows at or below the insertion point move down one. This runs before the new entry
            // is added, which would otherwise shift itself.
            for (Touched &t : touched)
                t.at += (t.alive && t.at >= at) ? 1 : 0;
            touched.append(Touched{at});
            rowOfChange[c] = touched.size() - 1;
            break;
        case MessageLogChange::Kind::replaced:
            rowOfChange[c] = find(at);
            // First change to this row; a later replace of it finds the same entry.
            if (rowOfChange[c] < 0) {
                touched.append(Touched{at});
                rowOfChange[c] = touched.size() - 1;
            }
            break;
        case MessageLogChange::Kind::removed:
            // Marked dead before the shift, so that the row moving up into this position is not
            // mistaken for it. A row that no earlier change touched has no entry to mark.
            if (const qsizetype t = find(at); t >= 0)
                touched[t].alive = false;
            for (Touched &t : touched)
                t.at -= (t.alive && t.at > at) ? 1 : 0;
            break;
        }
    }

    bool pinnedTouched = false;
    for (qsizetype c = 0; c < changes.size(); ++c) {
        const int at = int(changes.at(c).at);
        const Touched *row = rowOfChange.at(c) >= 0 ? &touched.at(rowOfChange.at(c)) : nullptr;
        // False for a row that a later change removes; the bound also keeps messages.at within the
        // log.
        const bool lasts = row && row->alive && row->at < messages.size();
        switch (changes.at(c).kind) {
        case MessageLogChange::Kind::inserted:
            // A row removed again before this showing is shown as a blank for the moment between.
            insertRowAt(at, lasts ? messages.at(row->at) : ChatMessage{});
            break;
        case MessageLogChange::Kind::replaced:
            // The rows have drifted from the log these changes apply to, so the whole list is
            // shown instead.
            if (at >= rowCount())
                return showWholeAfterReplay(messages);
            // Read before the row is overwritten, to catch a message that loses its pin; the check
            // after the switch catches one that gains it.
            pinnedTouched = pinnedTouched || rows().at(at).pinned;
            // A row that is removed later in the replay keeps its old value until then.
            if (lasts)
                replaceRowAt(at, messages.at(row->at));
            break;
        case MessageLogChange::Kind::removed:
            if (at >= rowCount())
                return showWholeAfterReplay(messages);
            pinnedTouched = pinnedTouched || rows().at(at).pinned;
            removeRowAt(at);
            break;
        }
        if (lasts)
            pinnedTouched = pinnedTouched || messages.at(row->at).pinned;
    }
    // The log becomes the mirror only if the counts agree, since the next replay relies on
    // matching positions.
    if (rowCount() != messages.size())
        return showWholeAfterReplay(messages);
    m_mirrored = messages;
    return pinnedTouched;
}

bool MessageListModel::showWholeAfterReplay(const MessageLog &messages)
{
    showWhole(messages);
    return true;
}

// The first message with a given id is kept and later repeats are left out.
void MessageListModel::showWhole(const MessageLog &messages)
{
    QSet<QString> seen;
    seen.reserve(messages.size());
    QList<ChatMessage> unique;
    unique.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        if (!seen.contains(message.id)) {
            seen.insert(message.id);
            unique.append(message);
        }
    }
    apply(unique);
    // With repeats left out, rows and log positions differ: a log of 5 with one repeat gives 4
    // rows. Changes could not be replayed on those, so the mirror is cleared and the next show
    // puts the whole list in place again.
    if (unique.size() == messages.size())
        m_mirrored = messages;
    else
        m_mirrored.reset();
}

QVariant MessageListModel::roleData(const ChatMessage &m, int role) const
{
    switch (role) {
    case IdRole: return m.id;
    case AuthorIdRole: return m.author.id;
    case AuthorNameRole: return m.author.name;
    case MineRole: return m.author.isMe;
    case TextRole: return m.text;
    case TimeLabelRole: return m.timeLabel;
    case ReactionsRole: {
        QVariantList out;
        for (const Reaction &reaction : m.reactions)
            out.append(QVariantMap{{QStringLiteral("emoji"), reaction.emoji}, {QStringLiteral("count"), reaction.count},
                {QStringLiteral("mine"), reaction.mine}});
        return out;
    }
    case PinnedRole: return m.pinned;
    case SavedRole: return m.saved;
    case EditedRole: return m.edited;
    case DeletedRole: return m.deleted;
    // Enums go out as plain integers, so delegates compare numbers.
    case DeliveryRole: return int(m.delivery);
    case PriorityRole: return int(m.priority);
    case ReplyToRole:
        // An empty map, not an invalid value, stands for "no reply".
        if (!m.replyTo)
            return QVariantMap();
        return QVariantMap{{QStringLiteral("messageId"), m.replyTo->messageId},
            {QStringLiteral("authorName"), m.replyTo->authorName}, {QStringLiteral("timeLabel"), m.replyTo->timeLabel},
            {QStringLiteral("text"), m.replyTo->text}};
    // Sizes go out as double, the number type of QML's JavaScript; -1 marks an unknown size.
    case AttachmentsRole: {
        QVariantList out;
        for (const MessageAttachment &attachment : m.attachments)
            out.append(
                QVariantMap{{QStringLiteral("fileRef"), attachment.fileRef}, {QStringLiteral("name"), attachment.name},
                    {QStringLiteral("image"), attachment.kind == MessageAttachmentKind::image},
                    {QStringLiteral("mime"), attachment.mime.value_or(QString())},
                    {QStringLiteral("sizeBytes"), attachment.sizeBytes ? double(*attachment.sizeBytes) : -1.0}});
        return out;
    }
    case ForwardedFromRole: return m.forwardedFrom.value_or(QString());
    case SystemTypeRole: return m.systemEvent ? m.systemEvent->messageType : QString();
    case ThreadRootIdRole: return m.threadRootId.value_or(QString());
    case ReplyCountRole: return m.replyCount;
    // Unlike the other optional texts, a missing target name gives an invalid value, so it can be
    // told from an empty name.
    case SystemTargetRole:
        return m.systemEvent && m.systemEvent->targetName ? QVariant(*m.systemEvent->targetName) : QVariant();
    default: return {};
    }
}

} // namespace vesk
