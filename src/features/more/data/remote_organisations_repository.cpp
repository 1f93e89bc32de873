/*
 * Fetches the member's organisations and reduces them to a list of distinct names. A first pass
 * drops the entries that are inactive or unnamed and sorts the rest into current and others; a
 * second pass reads the names, current group first.
 */
#include "features/more/data/remote_organisations_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vesk {

QCoro::Task<QStringList> RemoteOrganisationsRepository::fetchOrganisationNames()
{
    const QString path = QStringLiteral("/me/organizations");
    const QJsonObject answer = co_await m_client.getJson(path);
    const QJsonValue data = answer.value(QLatin1String("data"));
    if (!data.isArray())
        throw ApiFailure(ApiFailureKind::malformed).withCause(QStringLiteral("organizations: no \"data\" list"));
    // Two lists put the current organisation first while each group keeps the order of the
    // service.
    QList<QJsonObject> current;
    QList<QJsonObject> others;
    for (const QJsonValue &element : data.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        // Case matters: only "ACTIVE" itself, or no status at all, is active.
        if (object.contains(QLatin1String("status"))
            && object.value(QLatin1String("status")) != QJsonValue(QStringLiteral("ACTIVE")))
            continue;
        // `toString` gives an empty text for a value that is not a string, so a numeric name is
        // skipped like a blank one.
        if (object.value(QLatin1String("name")).toString().trimmed().isEmpty())
            continue;
        (object.value(QLatin1String("organizationId")) == m_currentId ? current : others).append(object);
    }
    QStringList names;
    for (const QList<QJsonObject> *group : {&current, &others}) {
        for (const QJsonObject &object : *group) {
            const QString name = object.value(QLatin1String("name")).toString().trimmed();
            // Compared after trimming and with case, the first occurrence winning: others "Beta"
            // and " Beta ", with "Alpha" current, give "Alpha", "Beta".
            if (!names.contains(name))
                names.append(name);
        }
    }
    co_return names;
}

} // namespace vesk
