#pragma once

#include "core/models/chat_records.h"

#include <QList>
#include <optional>

namespace vesk {

// One change of a message log, as a list model replays it.
struct MessageLogChange {
    // `inserted`: a message came in at `at` (at the end, or older history at the front).
    enum class Kind { inserted, replaced, removed };
    Kind kind = Kind::inserted;
    qsizetype at = 0;

    friend bool operator==(const MessageLogChange &, const MessageLogChange &) = default;
};

// The messages of one conversation, in order, as a value that is cheap to copy and to change
// while copies are held. The store changes its log and the state holder publishes a copy on
// every live event; with a plain list each change while a copy is held would copy every message
// of a long history. Messages live in fixed-size blocks shared between copies, so a change copies
// one block. A log also remembers its last changes, so a model that shows an older copy of the same
// log can replay them instead of comparing whole lists.
class MessageLog {
public:
    MessageLog() = default;
    explicit MessageLog(const QList<ChatMessage> &messages);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const ChatMessage &at(qsizetype i) const { return m_blocks.at(i / kBlock).at(i % kBlock); }
    const ChatMessage &first() const { return at(0); }
    const ChatMessage &last() const { return at(m_size - 1); }
    QList<ChatMessage> toList() const;

    void append(const ChatMessage &message);
    // Older history in front of the first message, oldest first.
    void prepend(const QList<ChatMessage> &older);
    void replace(qsizetype i, const ChatMessage &message);
    void removeAt(qsizetype i);

    // The changes that turn `older` into this log, in order; none when `older` is not an earlier
    // copy of this log or when too many changes happened since.
    std::optional<QList<MessageLogChange>> changesSince(const MessageLog &older) const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ChatMessage;
        using difference_type = qsizetype;
        using pointer = const ChatMessage *;
        using reference = const ChatMessage &;
        const_iterator(const MessageLog *log, qsizetype i) : m_log(log), m_i(i) { }
        reference operator*() const { return m_log->at(m_i); }
        pointer operator->() const { return &m_log->at(m_i); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_i == b.m_i; }

    private:
        const MessageLog *m_log;
        qsizetype m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    // Same messages in the same order; the remembered changes do not count.
    friend bool operator==(const MessageLog &a, const MessageLog &b)
    {
        return a.m_size == b.m_size && a.m_blocks == b.m_blocks;
    }

private:
    static constexpr qsizetype kBlock = 64;
    static constexpr qsizetype kRemembered = 256;

    void remember(MessageLogChange::Kind kind, qsizetype at);
    ChatMessage &writable(qsizetype i);

    QList<QList<ChatMessage>> m_blocks; // every block full but the last
    qsizetype m_size = 0;
    // Which log this is a copy of (a fresh log, or one refilled whole, starts a new lineage), how
    // many changes it has seen, and the last of them.
    quint64 m_lineage = 0;
    quint64 m_revision = 0;
    QList<MessageLogChange> m_recent;
};

} // namespace vesk
