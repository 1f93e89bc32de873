/*
 * Rewrites direction controls in people's text so that their effect ends with the text. Both
 * public functions scan first and hand plain text back as it is; isolateDirection wraps the result
 * of confineDirection in one more isolate.
 */
#include "core/text/text_direction.h"

#include <algorithm>

namespace vesk {

namespace {

constexpr char16_t kLre = 0x202A, kRle = 0x202B, kPdf = 0x202C, kLro = 0x202D, kRlo = 0x202E;
constexpr char16_t kLri = 0x2066, kRli = 0x2067, kFsi = 0x2068, kPdi = 0x2069;

bool isControl(char16_t c)
{
    // Both ranges are contiguous, so the closers kPdf and kPdi fall inside them too.
    return (c >= kLre && c <= kRlo) || (c >= kLri && c <= kPdi);
}

bool hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isControl(c.unicode()); });
}

bool hasRightToLeft(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is joined first, since some right-to-left scripts lie beyond U+FFFF.
        const char32_t code = text.at(i).isHighSurrogate() && i + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
            : text.at(i).unicode();
        const QChar::Direction direction = QChar::direction(code);
        if (direction == QChar::DirR || direction == QChar::DirAL)
            return true;
    }
    return false;
}

} // namespace

QString confineDirection(const QString &text)
{
    if (!hasControl(text))
        return text;
    QString out;
    out.reserve(text.size() + 4);
    // Counts the isolates still open in `out`; it never goes below zero, so openers and closers
    // balance at the end.
    int open = 0;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case kLre:
        case kLro:
        case kLri:
            out += QChar(kLri);
            ++open;
            break;
        case kRle:
        case kRlo:
        case kRli:
            out += QChar(kRli);
            ++open;
            break;
        case kFsi:
            out += c;
            ++open;
            break;
        case kPdf:
        case kPdi:
            if (open > 0) {
                out += QChar(kPdi);
                --open;
            }
            break;
        default: out += c;
        }
    }
    for (; open > 0; --open)
        out += QChar(kPdi);
    return out;
}

QString isolateDirection(const QString &text)
{
    if (!hasControl(text) && !hasRightToLeft(text))
        return text;
    // The inner text is already balanced, so the last kPdi can only close this kFsi.
    return QChar(kFsi) + confineDirection(text) + QChar(kPdi);
}

} // namespace vesk
