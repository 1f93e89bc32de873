/*
 * Registers the bot, app and organisation routes on the service and answers them from the lists
 * this object holds. Every handler asks the identity endpoints for the bearer's user and answers
 * 401 when there is none, before it looks at a record. Creating and deleting a bot change the same
 * list that the next listing reads, so the routes and direct changes from outside see one state.
 * The handlers keep a pointer to this object and the object keeps a reference to the identity
 * endpoints, so both must live as long as requests can arrive.
 */
#include "more_endpoints.h"

#include "identity_endpoints.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>

namespace vesk::standin {

namespace {

// A value that is missing or is not an array reads as an empty array, so the result is then an
// empty list. An element that is not a string becomes an empty text but keeps its place: ["read",
// 5] gives "read" and "".
QStringList textsOf(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &element : value.toArray())
        texts.append(element.toString());
    return texts;
}

// Shared by the listing and the creation answer. It leaves out the workspace and the token digest;
// createBot adds the token itself, so a listing cannot show it.
QJsonObject botJson(const BotRecord &bot)
{
    return QJsonObject{{QStringLiteral("id"), bot.id}, {QStringLiteral("name"), bot.name},
        {QStringLiteral("scopes"), QJsonArray::fromStringList(bot.scopes)},
        {QStringLiteral("features"), QJsonArray::fromStringList(bot.features)}};
}

QString newBotToken()
{
    // Six words of 32 bits are 24 bytes, or 48 hex digits, so a token has 52 characters with its
    // prefix. They come from the system's generator, so tokens differ between runs, unlike the
    // ids.
    quint32 words[6];
    QRandomGenerator::system()->fillRange(words);
    return QStringLiteral("vbt_")
        + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

} // namespace

MoreEndpoints::MoreEndpoints(StandInService &service, IdentityEndpoints &identity) : m_identity(identity)
{
    service.route("GET", QStringLiteral("/api/v1/bots"), [this](const Request &request) {
        const QString workspace = m_identity.bearerWorkspace(request);
        // An empty user is the sign of a bearer that was not accepted. The workspace read just
        // before is used only after this check.
        if (m_identity.bearerUser(request).isEmpty())
            return Reply::failure(401, QStringLiteral("invalid_token"));
        QJsonArray content;
        // The const view keeps the loop from detaching the list, which would copy it when it is
        // shared.
        for (const BotRecord &bot : std::as_const(bots)) {
            if (bot.workspaceId == workspace)
                content.append(botJson(bot));
        }
        return Reply::json(QJsonObject{{QStringLiteral("content"), content}});
    });

    service.route(
        "POST", QStringLiteral("/api/v1/bots"), [this](const Request &request) { return createBot(request); });

    service.route("DELETE", QStringLiteral("/api/v1/bots/:id"), [this](const Request &request) {
        const QString workspace = m_identity.bearerWorkspace(request);
        if (m_identity.bearerUser(request).isEmpty())
            return Reply::failure(401, QStringLiteral("invalid_token"));
        const QString id = request.params.value(QStringLiteral("id"));
        // Id and workspace must both match, so a bot of another workspace gives the same 404 as an
        // id that does not exist.
        const qsizetype removed
            = bots.removeIf([&](const BotRecord &bot) { return bot.id == id && bot.workspaceId == workspace; });
        if (removed == 0)
            return Reply::failure(404, QStringLiteral("not_found"), QStringLiteral("No such bot."));
        return Reply::empty(204);
    });

    service.route("GET", QStringLiteral("/api/v1/apps"), [this](const Request &request) {
        const QString workspace = m_identity.bearerWorkspace(request);
        if (m_identity.bearerUser(request).isEmpty())
            return Reply::failure(401, QStringLiteral("invalid_token"));
        const QString organisation = request.query.queryItemValue(QStringLiteral("organizationId"));
        // A missing parameter is refused like a foreign one. Without the first test an empty
        // parameter would equal an empty workspace and pass.
        if (organisation.isEmpty() || organisation != workspace)
            return Reply::failure(403, QStringLiteral("forbidden"), QStringLiteral("Not your organization."));
        QJsonArray data;
        for (const InstalledAppRecord &app : std::as_const(apps)) {
            if (app.organizationId != organisation)
                continue;
            QJsonObject entry{{QStringLiteral("id"), app.id}, {QStringLiteral("name"), app.name}};
            if (!app.iconKey.isEmpty())
                entry.insert(QStringLiteral("iconKey"), app.iconKey);
            data.append(entry);
        }
        return Reply::json(QJsonObject{{QStringLiteral("data"), data}});
    });

    service.route("GET", QStringLiteral("/api/v1/me/organizations"), [this](const Request &request) {
        const QString user = m_identity.bearerUser(request);
        if (user.isEmpty())
            return Reply::failure(401, QStringLiteral("invalid_token"));
        QJsonArray data;
        // Membership decides here, not the bearer's workspace, and the status is passed on as it
        // is, so a suspended organisation is listed too.
        for (const OrganisationRecord &organisation : std::as_const(organisations)) {
            if (organisation.members.contains(user))
                data.append(QJsonObject{{QStringLiteral("organizationId"), organisation.id},
                    {QStringLiteral("name"), organisation.name}, {QStringLiteral("status"), organisation.status}});
        }
        return Reply::json(QJsonObject{{QStringLiteral("data"), data}});
    });
}

// Checks the bearer and the name before it changes anything, so a refused request uses up no id
// and leaves the last issued token as it was.
Reply MoreEndpoints::createBot(const Request &request)
{
    const QString user = m_identity.bearerUser(request);
    if (user.isEmpty())
        return Reply::failure(401, QStringLiteral("invalid_token"));
    const QJsonObject body = request.json().toObject();
    BotRecord bot;
    // The name is trimmed first, so one made of spaces alone is refused as empty.
    bot.name = body.value(QStringLiteral("name")).toString().trimmed();
    if (bot.name.isEmpty())
        return Reply::failure(400, QStringLiteral("validation_failed"), QStringLiteral("A bot needs a name."));
    // The counter starts at 0 and is raised before use, so the first bot is "bot-1". It is not
    // lowered on deletion, so an id does not come back, and all workspaces share it.
    bot.id = QStringLiteral("bot-%1").arg(++m_counter);
    bot.workspaceId = m_identity.bearerWorkspace(request);
    bot.scopes = textsOf(body.value(QStringLiteral("scopes")));
    bot.features = textsOf(body.value(QStringLiteral("features")));
    lastIssuedToken = newBotToken();
    // The digest covers the whole token as sent, prefix included; a comparison must hash the same
    // text.
    bot.tokenDigest = QCryptographicHash::hash(lastIssuedToken.toUtf8(), QCryptographicHash::Sha256);
    bots.prepend(bot);
    QJsonObject answer = botJson(bot);
    answer.insert(QStringLiteral("token"), lastIssuedToken);
    return Reply::json(answer, 201);
}

void MoreEndpoints::seedSample()
{
    // Read once, at the time of the call: a default workspace set later does not reach the records
    // made here.
    const QString workspace = m_identity.defaultWorkspace;
    apps = {
        {workspace, QStringLiteral("drive"), QStringLiteral("Drive"), QStringLiteral("files")},
        {workspace, QStringLiteral("planner"), QStringLiteral("Planner"), QStringLiteral("admin")},
        {workspace, QStringLiteral("audit-log"), QStringLiteral("Audit log"), QStringLiteral("audit")},
    };
    // The organisations route compares these with the bearer's user id, so a user outside this
    // list gets an empty answer.
    const QStringList everyone{
        QStringLiteral("u-ada"), QStringLiteral("u-bo"), QStringLiteral("u-cy"), QStringLiteral("u-dee")};
    organisations = {
        {QStringLiteral("org-north"), QStringLiteral("Quenor North"), QStringLiteral("ACTIVE"), everyone},
        {QStringLiteral("org-archive"), QStringLiteral("Quenor Archive"), QStringLiteral("SUSPENDED"), everyone},
        {workspace, QStringLiteral("Quenor Labs"), QStringLiteral("ACTIVE"), everyone},
    };
}

} // namespace vesk::standin
