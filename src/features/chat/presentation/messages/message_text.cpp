/*
 * Turns a message body into a flat list of typed runs, cuts that list into parts of bounded
 * length, and finds search hits in shown text. parseMessageRuns() sets fenced blocks apart and
 * sends the rest through scan(), which applies one pattern after another to the text still
 * unclaimed. withCustomEmojis() then refines the plain runs, and splitIntoParts() comes last,
 * since it needs the emoji runs to know which spans must stay whole. Nothing is kept between calls
 * but the compiled patterns.
 */
#include "features/chat/presentation/messages/message_text.h"

#include "features/chat/application/chat_state.h"
#include "features/chat/data/link_preview_repository.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace vesk {

namespace {

// One step of the scan. The pattern is pointed to, not owned, so it has to outlive the table.
struct RunPattern {
    const QRegularExpression *pattern;
    MessageRunKind kind;
};

// Earlier patterns win: text one of them took is never looked at by the later ones.
std::span<const RunPattern> runPatterns()
{
    static const QRegularExpression code(QStringLiteral("`([^`\\r\\n]+)`"));
    // Tried before links, so the host in an address is not offered to the link pattern. The
    // "mailto:" group captures nothing, so scan() takes the whole match, prefix included.
    static const QRegularExpression email(
        QStringLiteral("(?:mailto:)?[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"));
    static const QRegularExpression bold(QStringLiteral("\\*\\*([^*\\n]+)\\*\\*"));
    // The lookarounds refuse an asterisk that touches another one, so a "**" left over from the
    // bold step is not read as an italic marker.
    static const QRegularExpression italic(QStringLiteral("(?<!\\*)\\*([^*\\n]+)\\*(?!\\*)"));
    static const QRegularExpression strike(QStringLiteral("~~([^~\\n]+)~~"));
    static const std::array<RunPattern, 6> patterns{{
        {&code, MessageRunKind::code},
        {&email, MessageRunKind::email},
        {&messageLinkPattern(), MessageRunKind::link},
        {&bold, MessageRunKind::bold},
        {&italic, MessageRunKind::italic},
        {&strike, MessageRunKind::strike},
    }};
    return patterns;
}

// Cuts `segment` at the matches of the first pattern and recurses with the remaining patterns into
// the stretches between them, which keeps the runs in text order. "a **b** c" becomes plain "a ",
// bold "b", plain " c". A match is final: in "**a `b` c**" the code step takes "b" first, and
// neither stretch left over holds a complete bold pair.
void scan(const QString &segment, std::span<const RunPattern> patterns, QList<MessageRun> &runs)
{
    if (patterns.empty()) {
        // Two adjacent matches leave an empty stretch between them; it makes no run.
        if (!segment.isEmpty())
            runs.append({MessageRunKind::plain, segment});
        return;
    }
    const RunPattern &first = patterns.front();
    const auto rest = patterns.subspan(1);
    qsizetype done = 0;
    auto matches = first.pattern->globalMatch(segment);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        scan(segment.mid(done, match.capturedStart(0) - done), rest, runs);
        // Group 1 is the text without its markers. A pattern without groups gives its whole match.
        const bool captured = first.pattern->captureCount() > 0 && match.capturedStart(1) >= 0;
        runs.append({first.kind, match.captured(captured ? 1 : 0)});
        done = match.capturedEnd(0);
    }
    scan(segment.mid(done), rest, runs);
}

} // namespace

// Covers the same two fields as operator==, so equal runs hash alike.
size_t qHash(const MessageRun &run, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(run.kind), run.text);
}

const char *messageRunKindName(MessageRunKind kind)
{
    switch (kind) {
    case MessageRunKind::plain: return "plain";
    case MessageRunKind::customEmoji: return "customEmoji";
    case MessageRunKind::link: return "link";
    case MessageRunKind::email: return "email";
    case MessageRunKind::code: return "code";
    case MessageRunKind::bold: return "bold";
    case MessageRunKind::italic: return "italic";
    case MessageRunKind::strike: return "strike";
    }
    return "?";
}

QDebug operator<<(QDebug debug, const MessageRun &run)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "MessageRun(" << messageRunKindName(run.kind) << ", " << run.text << ')';
    return debug;
}

QList<MessageRun> parseMessageRuns(const QString &text)
{
    QList<MessageRun> runs;
    if (text.isEmpty())
        return runs;
    // Fenced text lands at odd indexes: "a```b```c" splits into "a", "b" and "c", and index 1 is
    // the block. It bypasses scan(), so markers and links inside it stay as written.
    const QStringList segments = text.split(QStringLiteral("```"));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &segment = segments.at(i);
        if (segment.isEmpty())
            continue;
        // Between two fences; an odd last segment follows a fence that nothing closes.
        if (i % 2 == 1 && i + 1 < segments.size())
            runs.append({MessageRunKind::code, segment.trimmed()});
        else
            scan(segment, runPatterns(), runs);
    }
    return runs;
}

QList<MessageRun> withCustomEmojis(const QList<MessageRun> &runs, const QSet<QString> &knownCodes)
{
    if (knownCodes.isEmpty())
        return runs;
    // A known code of another shape than this is never replaced.
    static const QRegularExpression emojiCode(QStringLiteral(":([a-z0-9_]{2,32}):"));
    QList<MessageRun> result;
    result.reserve(runs.size());
    for (const MessageRun &run : runs) {
        if (run.kind != MessageRunKind::plain) {
            result.append(run);
            continue;
        }
        qsizetype cut = 0;
        auto matches = emojiCode.globalMatch(run.text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const QString code = match.captured(1);
            // `cut` stays put, so an unknown code ends up in the next plain stretch, colons
            // included.
            if (!knownCodes.contains(code))
                continue;
            if (match.capturedStart(0) > cut)
                result.append({MessageRunKind::plain, run.text.mid(cut, match.capturedStart(0) - cut)});
            result.append({MessageRunKind::customEmoji, code});
            cut = match.capturedEnd(0);
        }
        if (cut < run.text.size())
            result.append({MessageRunKind::plain, run.text.mid(cut)});
    }
    return result;
}

namespace {

// A boundary in positions of the whole text; the next part starts at `at + dropped`.
struct Cut {
    qsizetype at = 0; // where the part ends
    qsizetype dropped = 0; // characters after it that go (the line break the cut stands for)
};

// Where a body whose shown text is `whole` is cut into parts of at most `partLength`: at the
// last line break of the part, else after its last space, else where it is full; never inside
// one of the `fixed` spans (links, addresses, emoji codes), a fixed span longer than a part
// standing alone.
QList<Cut> cutsOf(const QString &whole, const QList<std::pair<qsizetype, qsizetype>> &fixed, qsizetype partLength)
{
    // Strictly inside: a cut right at the start or end of a span is allowed.
    const auto spanAround = [&](qsizetype at) -> const std::pair<qsizetype, qsizetype> * {
        for (const auto &span : fixed) {
            if (span.first < at && at < span.second)
                return &span;
        }
        return nullptr;
    };
    QList<Cut> cuts;
    qsizetype from = 0;
    while (whole.size() - from > partLength) {
        const qsizetype limit = from + partLength;
        std::optional<Cut> cut;
        // Starting at `limit` itself lets a break just behind a full part count: with partLength
        // 4, "abcd\nef" is cut at 4 with 1 dropped, into "abcd" and "ef". `at > from` rules out an
        // empty part and keeps `at - 1` from going negative, which lastIndexOf() would count from
        // the end.
        for (qsizetype at = whole.lastIndexOf(QLatin1Char('\n'), limit); at > from && !cut;
             at = whole.lastIndexOf(QLatin1Char('\n'), at - 1)) {
            if (!spanAround(at))
                cut = Cut{at, 1};
        }
        // The space stays with the earlier part: with partLength 4, "ab cdef" is cut at 3 into "ab
        // " and "cdef".
        for (qsizetype at = limit - 1; at > from && !cut; --at) {
            if (whole.at(at).isSpace() && !spanAround(at + 1))
                cut = Cut{at + 1, 0};
        }
        if (!cut) {
            // Stepping back from a surrogate pair still leaves `at` beyond `from` only because
            // splitIntoParts() raises partLength to at least 2; with 1 the loop would not advance.
            qsizetype at = whole.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
            // The span moves whole to the next part, unless it already starts this one; then the
            // cut goes behind it and the part exceeds partLength.
            if (const auto *span = spanAround(at))
                at = span->first > from ? span->first : span->second;
            cut = Cut{at, 0};
        }
        cuts.append(*cut);
        from = cut->at + cut->dropped;
    }
    return cuts;
}

} // namespace

QList<QList<MessageRun>> splitIntoParts(const QList<MessageRun> &runs, qsizetype partLength)
{
    partLength = std::max<qsizetype>(partLength, 2);
    QString whole;
    QList<std::pair<qsizetype, qsizetype>> fixed;
    for (const MessageRun &run : runs) {
        // Spans are measured on the run texts, so an emoji code counts without its colons.
        if (run.kind == MessageRunKind::link || run.kind == MessageRunKind::email
            || run.kind == MessageRunKind::customEmoji)
            fixed.append({whole.size(), whole.size() + run.text.size()});
        whole += run.text;
    }
    if (whole.size() <= partLength)
        return {runs};
    const QList<Cut> cuts = cutsOf(whole, fixed, partLength);
    // Runs and cuts are walked side by side, both in rising order. A run with cuts inside it
    // continues in the next part as a run of the same kind.
    QList<QList<MessageRun>> parts{{}};
    qsizetype next = 0; // the next cut
    qsizetype start = 0; // where the run starts in the whole text
    for (const MessageRun &run : runs) {
        const qsizetype end = start + run.text.size();
        qsizetype at = start;
        while (at < end) {
            const qsizetype cut = next < cuts.size() ? cuts.at(next).at : whole.size();
            // A cut exactly at the run's end is left to the next run, which opens the new part
            // before adding its text.
            if (cut >= end) {
                parts.last().append({run.kind, run.text.mid(at - start)});
                break;
            }
            if (cut > at)
                parts.last().append({run.kind, run.text.mid(at - start, cut - at)});
            parts.append(QList<MessageRun>());
            at = cut + cuts.at(next).dropped;
            ++next;
        }
        start = end;
    }
    // A break at the very end can be the cut: 2001 characters with the break at index 2000 and
    // partLength 2000 leave nothing for a second part.
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

QString normalizeForSearch(const QString &text)
{
    return sansAccent(text);
}

QList<TextSpan> searchMatches(const QString &piece, const QString &term)
{
    QList<TextSpan> spans;
    const QString needle = normalizeForSearch(term.trimmed());
    // An empty needle would be found at every position without moving `from`, and the loop below
    // would not end.
    if (needle.isEmpty() || piece.isEmpty())
        return spans;

    // Where each folded character came from: [origin, originEnd) in `piece`. The whole-text
    // folding keeps lengths for nearly every text; only then can positions be used as they are.
    QString folded = normalizeForSearch(piece);
    // Filled only when folding changed the length. A character at index 3 that folds to two adds 3
    // twice to `origin` and 4 twice to `originEnd`, so a hit on either half maps back to the whole
    // character.
    QList<qsizetype> origin;
    QList<qsizetype> originEnd;
    const bool sameLength = folded.size() == piece.size();
    if (!sameLength) {
        folded.clear();
        for (qsizetype i = 0; i < piece.size();) {
            const qsizetype width
                = piece.at(i).isHighSurrogate() && i + 1 < piece.size() && piece.at(i + 1).isLowSurrogate() ? 2 : 1;
            const QString one = normalizeForSearch(piece.mid(i, width));
            for (qsizetype k = 0; k < one.size(); ++k) {
                origin.append(i);
                originEnd.append(i + width);
            }
            folded += one;
            i += width;
        }
    }
    qsizetype from = 0;
    qsizetype lastEnd = 0;
    while (true) {
        const qsizetype at = folded.indexOf(needle, from);
        if (at < 0)
            break;
        const qsizetype end = at + needle.size();
        const qsizetype start = sameLength ? at : origin.at(at);
        // Read from the last matched character, since `end` itself may lie one past the table.
        const qsizetype stop = sameLength ? end : originEnd.at(end - 1);
        // Two matches inside one character that folded to several count once.
        if (start >= lastEnd) {
            spans.append({start, stop - start});
            lastEnd = stop;
        }
        // Going on behind the match keeps hits apart: "aa" is found in "aaa" once, at 0.
        from = end;
    }
    return spans;
}

} // namespace vesk
