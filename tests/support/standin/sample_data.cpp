#include "sample_data.h"

#include "identity_endpoints.h"
#include "standin_service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::standin {

namespace {

// `problem` is written only on failure, while `document` is overwritten with a null document when
// the text does not parse.
bool readJson(const QString &path, QJsonDocument *document, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QJsonParseError error;
    *document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("%1: %2").arg(path, error.errorString());
        return false;
    }
    return true;
}

} // namespace

bool loadSampleData(StandInService &service, const QString &dir, QString *problem)
{
    QJsonDocument routes;
    if (!readJson(dir + QStringLiteral("/routes.json"), &routes, problem))
        return false;
    if (!routes.isArray()) {
        *problem = QStringLiteral("routes.json must hold a list");
        return false;
    }
    for (const QJsonValue &entry : routes.array()) {
        const QJsonObject route = entry.toObject();
        QJsonValue body = route.value(QStringLiteral("body"));
        const QString bodyFile = route.value(QStringLiteral("bodyFile")).toString();
        // A named body file wins over a `body` given in the same entry.
        if (!bodyFile.isEmpty()) {
            QJsonDocument document;
            if (!readJson(dir + QLatin1Char('/') + bodyFile, &document, problem))
                return false;
            // The document is unwrapped because a route takes its body as a JSON value.
            body = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        }
        // A missing status means 200, and an entry without a body gets an answer with an empty
        // one.
        service.routeJson(route.value(QStringLiteral("method")).toString().toLatin1(),
            route.value(QStringLiteral("path")).toString(), body, route.value(QStringLiteral("status")).toInt(200));
    }
    return true;
}

bool loadSampleAccounts(IdentityEndpoints &identity, const QString &dir, QString *problem)
{
    // The accounts are optional, so their absence counts as success.
    if (!QFile::exists(dir + QStringLiteral("/accounts.json")))
        return true;
    QJsonDocument accounts;
    if (!readJson(dir + QStringLiteral("/accounts.json"), &accounts, problem))
        return false;
    for (const QJsonValue &entry : accounts.array()) {
        const QJsonObject account = entry.toObject();
        identity.accounts.insert(account.value(QStringLiteral("email")).toString(),
            IdentityEndpoints::Account{account.value(QStringLiteral("userId")).toString(),
                account.value(QStringLiteral("name")).toString(), account.value(QStringLiteral("password")).toString(),
                account.value(QStringLiteral("mfaCode")).toString(),
                account.value(QStringLiteral("refusal")).toString()});
    }
    return true;
}

} // namespace vesk::standin
