/*
 * Plain functions on a text field's contents: one classifies a paste, the other two edit the text
 * and say where the caret ends up. They keep no state, so each result depends on the arguments
 * alone. The two edits first pass the selection through `range`, which puts it in order and inside
 * the text, so they can slice without further checks.
 */
#include "features/chat/presentation/composer/composer_text.h"

#include <QRegularExpression>
#include <algorithm>

namespace vesk {

namespace {

const QRegularExpression &loneEmail()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:mailto:)?[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    return pattern;
}

const QRegularExpression &loneLink()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:https?://|www\\.)[^\\s]+$"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Start-of-line and end-of-line signs of code; a line can count once for each.
const QRegularExpression &codeHint()
{
    static const QRegularExpression pattern(
        QStringLiteral("(^\\s*(?:[$>#]\\s|\\/\\/|\\/\\*|<[a-zA-Z!/]|import |from |class |def |func |function "
                       "|const |final |var |let |public |private |SELECT |INSERT |UPDATE ))|([;{}]\\s*$)"),
        QRegularExpression::MultilineOption);
    return pattern;
}

// The selection as an ordered range inside the text, or nothing when there is no caret.
std::optional<std::pair<int, int>> range(const QString &text, int start, int end)
{
    // A selection made backwards or reaching past the end is accepted: for 5 characters, start 9
    // and end 2 give 2 to 5.
    if (start < 0 || end < 0)
        return std::nullopt;
    const int size = int(text.size());
    const int from = std::clamp(std::min(start, end), 0, size);
    const int to = std::clamp(std::max(start, end), 0, size);
    return std::pair{from, to};
}

} // namespace

PastedContent classifyPaste(const QString &pasted)
{
    QString normalised = pasted;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString trimmed = normalised.trimmed();
    // Plain and multi-line results return the text with its outer whitespace, while the other
    // kinds return it trimmed.
    if (trimmed.isEmpty())
        return {PasteKind::plain, normalised};
    if (loneEmail().match(trimmed).hasMatch())
        return {PasteKind::email, trimmed};
    if (loneLink().match(trimmed).hasMatch())
        return {PasteKind::link, trimmed};
    const qsizetype lines = trimmed.count(QLatin1Char('\n')) + 1;
    if (lines == 1)
        return {PasteKind::plain, normalised};
    const QString fence = QStringLiteral("```");
    // A paste that already opens with a fence is kept as it is, so it is not fenced twice.
    if (trimmed.startsWith(fence))
        return {PasteKind::code, trimmed};
    qsizetype hints = 0;
    for (auto it = codeHint().globalMatch(trimmed); it.hasNext(); it.next())
        ++hints;
    // Code needs at least two hints for every three lines. With 3 lines, 2 hints give 6 against 6
    // and pass, while 1 hint gives 3 and stays multi-line.
    if (3 * hints < 2 * lines)
        return {PasteKind::multiline, normalised};
    return {PasteKind::code, fence + QLatin1Char('\n') + trimmed + QLatin1Char('\n') + fence};
}

TextEdit wrapSelection(const QString &text, int selectionStart, int selectionEnd, const QString &marker)
{
    const std::optional<std::pair<int, int>> selected = range(text, selectionStart, selectionEnd);
    if (!selected || selected->first == selected->second) {
        const int at = selected ? selected->first : int(text.size());
        return {text.left(at) + marker + marker + text.mid(at), at + int(marker.size())};
    }
    const auto [from, to] = *selected;
    // Wrapping 1 to 3 of "hello" in "**" gives "h**el**lo" with the caret at 1 + 6 = 7.
    const QString wrapped = marker + text.mid(from, to - from) + marker;
    return {text.left(from) + wrapped + text.mid(to), from + int(wrapped.size())};
}

TextEdit insertAtCursor(const QString &text, int selectionStart, int selectionEnd, const QString &insert)
{
    const std::optional<std::pair<int, int>> selected = range(text, selectionStart, selectionEnd);
    if (!selected)
        return {text + insert, int(text.size() + insert.size())};
    const auto [from, to] = *selected;
    return {text.left(from) + insert + text.mid(to), from + int(insert.size())};
}

} // namespace vesk
