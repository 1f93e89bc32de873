/*
 * Splits an SDP into media sections and reads single attributes from them by plain prefix
 * matching. Both lookups go through mediaSections and return an empty string when nothing matches.
 */
#include "sdp_text.h"

#include <QRegularExpression>

namespace vesk::webrtc::sdp {

namespace {

QString attribute(const QStringList &section, QLatin1String name)
{
    // The first matching line wins; the prefix has to include the colon, as the rest of the line
    // is the value.
    for (const QString &line : section)
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed();
    return {};
}

} // namespace

QList<QStringList> mediaSections(const QString &sdp)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    QList<QStringList> sections;
    for (const QString &line : sdp.split(lineBreak, Qt::SkipEmptyParts)) {
        // Lines before the first "m=" belong to the whole session and are dropped, so the lookups
        // don't see attributes there.
        if (line.startsWith(QLatin1String("m=")))
            sections.append(QStringList{line});
        else if (!sections.isEmpty())
            sections.last().append(line);
    }
    return sections;
}

QString midAt(const QString &sdp, int index)
{
    const QList<QStringList> sections = mediaSections(sdp);
    if (index < 0 || index >= sections.size())
        return {};
    return attribute(sections.at(index), QLatin1String("a=mid:"));
}

QString streamIdOf(const QString &sdp, const QString &mid)
{
    for (const QStringList &section : mediaSections(sdp)) {
        if (attribute(section, QLatin1String("a=mid:")) != mid)
            continue;
        const QString msid = attribute(section, QLatin1String("a=msid:"));
        // "stream1 track1" gives "stream1".
        const QString stream = msid.section(QLatin1Char(' '), 0, 0);
        return stream == QLatin1String("-") ? QString() : stream;
    }
    return {};
}

} // namespace vesk::webrtc::sdp
