/*
 * Stores a conversation as blocks of 64 messages and keeps a short history of edits beside them.
 * An edit changes the blocks and the size first, then goes through remember, which advances the
 * revision and records the kind and index. changesSince compares the lineage and revision of two
 * copies and returns the tail of that history, whose indexes hold only when the changes are
 * applied in order.
 */
#include "features/chat/data/message_log.h"

#include <atomic>

namespace vesk {

namespace {
quint64 newLineage()
{
    static std::atomic<quint64> next{1};
    return next++;
}
} // namespace

MessageLog::MessageLog(const QList<ChatMessage> &messages) : m_size(messages.size()), m_lineage(newLineage())
{
    // Rounds up, so 130 messages reserve (130 + 63) / 64 = 3 blocks.
    m_blocks.reserve((m_size + kBlock - 1) / kBlock);
    for (qsizetype from = 0; from < m_size; from += kBlock)
        m_blocks.append(messages.mid(from, kBlock));
}

QList<ChatMessage> MessageLog::toList() const
{
    QList<ChatMessage> all;
    all.reserve(m_size);
    for (const QList<ChatMessage> &block : m_blocks)
        all.append(block);
    return all;
}

// Non-const indexing detaches the outer list and then the one block touched, so other copies keep
// their message. Index 70 is slot 6 of block 1.
ChatMessage &MessageLog::writable(qsizetype i)
{
    return m_blocks[i / kBlock][i % kBlock];
}

void MessageLog::append(const ChatMessage &message)
{
    if (m_blocks.isEmpty() || m_blocks.last().size() == kBlock) {
        QList<ChatMessage> block;
        block.reserve(kBlock);
        m_blocks.append(block);
    }
    m_blocks.last().append(message);
    ++m_size;
    remember(MessageLogChange::Kind::inserted, m_size - 1);
}

void MessageLog::prepend(const QList<ChatMessage> &older)
{
    if (older.isEmpty())
        return;
    // Rare (a page of history at a time), so the blocks are simply laid out again; the lineage
    // stays, so a model showing the log before replays the inserts at the front.
    QList<ChatMessage> all = older;
    all.reserve(older.size() + m_size);
    for (const QList<ChatMessage> &block : std::as_const(m_blocks))
        all.append(block);
    m_blocks.clear();
    m_blocks.reserve((all.size() + kBlock - 1) / kBlock);
    for (qsizetype from = 0; from < all.size(); from += kBlock)
        m_blocks.append(all.mid(from, kBlock));
    m_size = all.size();
    // Three older messages are remembered as inserts at 0, 1 and 2; replayed in that order they
    // end up oldest first.
    for (qsizetype i = 0; i < older.size(); ++i)
        remember(MessageLogChange::Kind::inserted, i);
}

void MessageLog::replace(qsizetype i, const ChatMessage &message)
{
    writable(i) = message;
    remember(MessageLogChange::Kind::replaced, i);
}

void MessageLog::removeAt(qsizetype i)
{
    // Keeps every block full but the last: each later block hands its first message back.
    qsizetype block = i / kBlock;
    // With 130 messages, removing index 10 moves message 64 into block 0 and message 128 into
    // block 1.
    m_blocks[block].removeAt(i % kBlock);
    for (; block + 1 < m_blocks.size(); ++block) {
        m_blocks[block].append(m_blocks.at(block + 1).first());
        m_blocks[block + 1].removeFirst();
    }
    if (m_blocks.last().isEmpty())
        m_blocks.removeLast();
    --m_size;
    remember(MessageLogChange::Kind::removed, i);
}

void MessageLog::remember(MessageLogChange::Kind kind, qsizetype at)
{
    // A default-constructed log has lineage 0, which changesSince never matches, until its first
    // change.
    if (m_lineage == 0)
        m_lineage = newLineage();
    ++m_revision;
    if (m_recent.size() == kRemembered)
        m_recent.removeFirst();
    m_recent.append(MessageLogChange{kind, at});
}

std::optional<QList<MessageLogChange>> MessageLog::changesSince(const MessageLog &older) const
{
    if (m_lineage == 0 || older.m_lineage != m_lineage || older.m_revision > m_revision)
        return std::nullopt;
    const quint64 missed = m_revision - older.m_revision;
    // Beyond 256 changes the oldest are forgotten, so a partial replay is refused.
    if (missed > quint64(m_recent.size()))
        return std::nullopt;
    return m_recent.mid(m_recent.size() - qsizetype(missed));
}

} // namespace vesk
