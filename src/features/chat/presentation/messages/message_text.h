#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

namespace vesk {

// What a piece of a message body is. `strike` ("~~text~~") is what the composer's format menu
// writes for struck-through text.
enum class MessageRunKind { plain, customEmoji, link, email, code, bold, italic, strike };

// One piece of a message body. `text` is what is shown: code, bold and italic without their
// markers, a custom emoji's code without its colons, links and addresses as written.
struct MessageRun {
    MessageRunKind kind = MessageRunKind::plain;
    QString text;

    friend bool operator==(const MessageRun &, const MessageRun &) = default;
};

size_t qHash(const MessageRun &run, size_t seed = 0);
QDebug operator<<(QDebug debug, const MessageRun &run);
const char *messageRunKindName(MessageRunKind kind);

// The runs of a message body in text order: fenced blocks first, then, in each stretch outside
// them, inline code, addresses, links, bold, italic and struck-through text, each kind taking
// precedence over the next. Runs never nest; a marker that matches nothing stays in the plain text.
QList<MessageRun> parseMessageRuns(const QString &text);

// `runs` with the known custom emoji codes (":code:") cut out of the plain runs.
QList<MessageRun> withCustomEmojis(const QList<MessageRun> &runs, const QSet<QString> &knownCodes);

// A long body's runs in parts of at most `partLength` characters that a view lays out one at a
// time, one under the other: cut at the last line break that fits (the break itself goes, the
// next part starting on a new line anyway), else after the last space, else where the part is
// full (never inside a surrogate pair). Links, addresses and emoji codes are never cut; one
// longer than a part stands alone. A body that fits is one part, its runs unchanged.
QList<QList<MessageRun>> splitIntoParts(const QList<MessageRun> &runs, qsizetype partLength);

// The one accent folding of the chat screens: lower case, accented Latin letters to their plain
// letter. Every comparison of typed text with shown text goes through it.
QString normalizeForSearch(const QString &text);

struct TextSpan {
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const TextSpan &, const TextSpan &) = default;
};

// Where `term` (trimmed) occurs in `piece`, regardless of case and accents: positions in `piece`
// itself, left to right, never overlapping. A character that folds to several (a capital I with
// dot) is highlighted whole when a match touches it.
QList<TextSpan> searchMatches(const QString &piece, const QString &term);

} // namespace vesk
