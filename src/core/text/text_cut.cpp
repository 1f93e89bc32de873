#include "core/text/text_cut.h"

#include <QTextBoundaryFinder>

namespace vesk {

QString cutOnWholeCharacters(const QString &text, qsizetype maxUnits)
{
    if (maxUnits <= 0)
        return {};
    if (text.size() <= maxUnits)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(int(maxUnits));
    qsizetype end = graphemes.isAtBoundary() ? maxUnits : graphemes.toPreviousBoundary();
    if (end <= 0) {
        // One cluster longer than the limit: cut between code points instead.
        end = maxUnits;
        if (text.at(end - 1).isHighSurrogate())
            --end;
    }
    return text.left(end);
}

} // namespace vesk
