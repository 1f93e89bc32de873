#include "app/shell/page_directory.h"

#include "core/state/qml_singleton.h"

#include <QHash>

namespace vesk {

namespace {

const QHash<QString, QString> &modules()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("ActivityPage"), QStringLiteral("Activity")},
        {QStringLiteral("ChatPage"), QStringLiteral("Chat")},
        {QStringLiteral("TeamsPage"), QStringLiteral("Teams")},
        {QStringLiteral("CalendarPage"), QStringLiteral("Calendar")},
        {QStringLiteral("MeetingDetailsPage"), QStringLiteral("Calendar")},
        {QStringLiteral("CallsPage"), QStringLiteral("Calls")},
        {QStringLiteral("FilesPage"), QStringLiteral("Files")},
        {QStringLiteral("MorePage"), QStringLiteral("More")},
        {QStringLiteral("SettingsPage"), QStringLiteral("More")},
        {QStringLiteral("BotsPage"), QStringLiteral("More")},
        {QStringLiteral("SearchPage"), QStringLiteral("Search")},
        {QStringLiteral("LoginPage"), QStringLiteral("Auth")},
        {QStringLiteral("GuestJoinPage"), QStringLiteral("Guest")},
        {QStringLiteral("InviteLinkPage"), QStringLiteral("Guest")},
        {QStringLiteral("EmailInvitationPage"), QStringLiteral("Guest")},
        {QStringLiteral("MeetingLinkPage"), QStringLiteral("Meeting")},
        {QStringLiteral("PrejoinPage"), QStringLiteral("Meeting")},
        {QStringLiteral("InMeetingPage"), QStringLiteral("Meeting")},
        {QStringLiteral("NotFoundPage"), QStringLiteral("App")},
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
    return modules().keys();
}

QUrl PageDirectory::url(const QString &page)
{
    if (page.isEmpty())
        return {};
    const bool known = modules().contains(page);
    const QString name = known ? page : QStringLiteral("NotFoundPage");
    return QUrl(QStringLiteral("qrc:/qt/qml/Vesk/%1/%2.qml").arg(modules().value(name), name));
}

} // namespace vesk
