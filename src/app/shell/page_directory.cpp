/*
 * Turns the page names of the router into addresses of QML files through one static table. url()
 * builds the address from a row, and pages() lists the keys of the same table, so a new row
 * appears in both. The search palette and the channel settings are not pages: their addresses are
 * fixed and stand outside the table.
 */
#include "app/shell/page_directory.h"

#include "core/state/qml_singleton.h"

#include <QHash>

namespace vesk {

namespace {

struct Place {
    QString module;
    // The file when it is not named after the page.
    QString file;
};

// The key is the page name, and the module is the folder in the address. LoginPage is the row with
// a file of its own: it gives "qrc:/qt/qml/Vesk/Auth/SignInPage.qml".
const QHash<QString, Place> &places()
{
    static const QHash<QString, Place> table{
        {QStringLiteral("ActivityPage"), {QStringLiteral("Activity"), {}}},
        {QStringLiteral("ChatPage"), {QStringLiteral("Chat"), {}}},
        {QStringLiteral("TeamsPage"), {QStringLiteral("Teams"), {}}},
        {QStringLiteral("CalendarPage"), {QStringLiteral("Calendar"), {}}},
        {QStringLiteral("MeetingDetailsPage"), {QStringLiteral("Calendar"), {}}},
        {QStringLiteral("CallsPage"), {QStringLiteral("Calls"), {}}},
        {QStringLiteral("FilesPage"), {QStringLiteral("Files"), {}}},
        {QStringLiteral("MorePage"), {QStringLiteral("More"), {}}},
        {QStringLiteral("SettingsPage"), {QStringLiteral("More"), {}}},
        {QStringLiteral("BotsPage"), {QStringLiteral("More"), {}}},
        {QStringLiteral("SearchPage"), {QStringLiteral("Search"), {}}},
        {QStringLiteral("LoginPage"), {QStringLiteral("Auth"), QStringLiteral("SignInPage")}},
        {QStringLiteral("GuestJoinPage"), {QStringLiteral("Guest"), {}}},
        {QStringLiteral("InviteLinkPage"), {QStringLiteral("Guest"), {}}},
        {QStringLiteral("EmailInvitationPage"), {QStringLiteral("Guest"), {}}},
        {QStringLiteral("MeetingLinkPage"), {QStringLiteral("Meeting"), {}}},
        {QStringLiteral("PrejoinPage"), {QStringLiteral("Meeting"), {}}},
        {QStringLiteral("InMeetingPage"), {QStringLiteral("Meeting"), {}}},
        {QStringLiteral("NotFoundPage"), {QStringLiteral("App"), {}}},
    };
    return table;
}

} // namespace

PageDirectory *PageDirectory::create(QQmlEngine *, QJSEngine *)
{
    static PageDirectory directory(nullptr);
    return lendToQml(directory);
}

QStringList PageDirectory::pages()
{
    QStringList names = places().keys();
    // A QHash keeps its keys in no fixed order; sorting makes the list the same on each run.
    names.sort();
    return names;
}

QUrl PageDirectory::url(const QString &page)
{
    if (page.isEmpty())
        return {};
    // The fallback is looked up like any other page, so the NotFoundPage row must stay in the
    // table; without it the address would have an empty module.
    const QString name = places().contains(page) ? page : QStringLiteral("NotFoundPage");
    // On a const hash the operator returns a copy and adds no row; binding it to a const reference
    // keeps the copy alive to the end of the function.
    const Place &place = places()[name];
    return QUrl(
        QStringLiteral("qrc:/qt/qml/Vesk/%1/%2.qml").arg(place.module, place.file.isEmpty() ? name : place.file));
}

QUrl PageDirectory::searchPaletteUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vesk/Search/SearchPalette.qml"));
}

QUrl PageDirectory::channelSettingsUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vesk/Teams/ChannelSettingsLauncher.qml"));
}

} // namespace vesk
