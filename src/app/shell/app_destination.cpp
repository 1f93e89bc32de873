/*
 * Answers what the shell asks about its main destinations from one static table whose row index is
 * the enum value. The typed static functions read a row straight away and rely on a value of the
 * enum. The functions QML calls take a plain int, so they check its range first and answer an
 * empty string or 0 when it is out of range. The way back, from location to destination, runs
 * through fromLocation(), and forMobileBar() then folds its answer onto the tabs the phone bar
 * has.
 */
#include "app/shell/app_destination.h"

#include "core/state/qml_singleton.h"
#include "l10n/app_l10n.h"

#include <QUrl>

namespace vesk {

namespace {

struct Entry {
    const char *path;
    int glyph;
    int selectedGlyph;
    // UTF-16, so label() can build a QString from it with fromUtf16() and keep the accents.
    const char16_t *english;
    const char16_t *french;
    const char *name;
};

// The rows must stand in the order of the enum: Calls is 4 and reads the fifth row, "/calls".
// Nothing checks the index here, so an int from QML has to pass valid() first.
const Entry &entry(AppDestination::Value destination)
{
    static const Entry entries[] = {
        {"/activity", 0xF115, 0xF115, u"Activity", u"Activité", "activity"},
        {"/chat", 0xF287, 0xF287, u"Chat", u"Conversation", "chat"},
        {"/teams", 0xF5B9, 0xF5C3, u"Teams", u"Équipes", "teams"},
        {"/calendar", 0xE24F, 0xE263, u"Calendar", u"Calendrier", "calendar"},
        {"/calls", 0xE271, 0xE285, u"Calls", u"Appels", "calls"},
        {"/files", 0xE521, 0xE52D, u"Files", u"Fichiers", "files"},
        {"/more", 0xE825, 0xE833, u"More", u"Plus", "more"},
        {"/apps", 0xF134, 0xF134, u"Apps", u"Applications", "apps"},
    };
    return entries[int(destination)];
}

// Relies on Activity being the first value and Apps the last. A value added after Apps is refused
// until this bound moves with it.
bool valid(int destination)
{
    return destination >= AppDestination::Activity && destination <= AppDestination::Apps;
}

QString pathOfLocation(const QString &location)
{
    // Leaves out the query and the fragment: "/search?q=a/b" gives "/search", so a slash in a
    // query never counts as a path separator.
    return QUrl(location, QUrl::TolerantMode).path(QUrl::FullyDecoded);
}

} // namespace

AppDestination *AppDestination::create(QQmlEngine *, QJSEngine *)
{
    static AppDestination destinations(nullptr);
    return lendToQml(destinations);
}

QList<AppDestination::Value> AppDestination::all()
{
    return {Activity, Chat, Teams, Calendar, Calls, Files, More, Apps};
}

QList<AppDestination::Value> AppDestination::mobileTabs()
{
    return {Activity, Chat, Teams, Calendar, More};
}

QString AppDestination::path(Value destination)
{
    return QLatin1String(entry(destination).path);
}

int AppDestination::glyph(Value destination)
{
    return entry(destination).glyph;
}

int AppDestination::selectedGlyph(Value destination)
{
    return entry(destination).selectedGlyph;
}

QString AppDestination::label(const AppL10n &l10n, Value destination)
{
    const Entry &e = entry(destination);
    return QString::fromUtf16(l10n.isFrench() ? e.french : e.english);
}

QString AppDestination::toString(Value destination)
{
    return QStringLiteral("AppDestination.") + QLatin1String(entry(destination).name);
}

std::optional<AppDestination::Value> AppDestination::fromLocation(const QString &location)
{
    for (Value destination : all()) {
        const QString p = path(destination);
        // The added slash keeps longer names apart: "/chat" and "/chat/42" are Chat, while
        // "/chats" is no destination.
        if (location == p || location.startsWith(p + QLatin1Char('/')))
            return destination;
    }
    return std::nullopt;
}

std::optional<AppDestination::Value> AppDestination::forMobileBar(const QString &location)
{
    if (const std::optional<Value> destination = fromLocation(location)) {
        switch (*destination) {
        case Activity:
        case Chat:
        case Teams:
        case Calendar:
        case More: return destination;
        // These have no tab of their own on the phone bar, so More lights up for them.
        case Calls:
        case Files:
        case Apps: return More;
        }
    }
    // Settings and search are not rows of the table, so fromLocation() finds nothing for them and
    // they are matched by prefix here.
    if (location.startsWith(QLatin1String("/settings")) || location.startsWith(QLatin1String("/search")))
        return More;
    return std::nullopt;
}

bool AppDestination::isDetailLocation(const QString &location)
{
    // Empty parts are skipped, so "/chat/" counts one segment and is no detail, while "/chat/42"
    // counts two and is.
    return pathOfLocation(location).split(QLatin1Char('/'), Qt::SkipEmptyParts).size() > 1;
}

QString AppDestination::searchLocation(const QString &query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("/search");
    // Encoding keeps the query in one piece: "a & b" becomes "a%20%26%20b", where a bare "&" would
    // end the q parameter. The encoded text is plain ASCII, so Latin-1 loses nothing.
    return QStringLiteral("/search?q=") + QString::fromLatin1(QUrl::toPercentEncoding(trimmed));
}

QString AppDestination::prejoinLocation(const QString &channelId)
{
    // A slash inside the id becomes "%2F" and so adds no segment to the route.
    return QStringLiteral("/meeting/") + QString::fromLatin1(QUrl::toPercentEncoding(channelId))
        + QStringLiteral("/prejoin");
}

QVariantList AppDestination::destinations() const
{
    QVariantList list;
    for (Value destination : all())
        list << int(destination);
    return list;
}

QVariantList AppDestination::tabs() const
{
    QVariantList list;
    for (Value destination : mobileTabs())
        list << int(destination);
    return list;
}

QString AppDestination::pathOf(int destination) const
{
    return valid(destination) ? path(Value(destination)) : QString();
}

int AppDestination::glyphOf(int destination) const
{
    return valid(destination) ? glyph(Value(destination)) : 0;
}

int AppDestination::selectedGlyphOf(int destination) const
{
    return valid(destination) ? selectedGlyph(Value(destination)) : 0;
}

QString AppDestination::labelOf(AppL10n *l10n, int destination) const
{
    // A null l10n gives an empty label, like a destination out of range.
    return l10n && valid(destination) ? label(*l10n, Value(destination)) : QString();
}

int AppDestination::at(const QString &location) const
{
    const std::optional<Value> destination = fromLocation(location);
    return destination ? int(*destination) : kNone;
}

int AppDestination::tabAt(const QString &location) const
{
    const std::optional<Value> destination = forMobileBar(location);
    return destination ? int(*destination) : kNone;
}

} // namespace vesk
