/*
 * Builds the search message for one item and turns its reply into two flags; sending it is left to
 * the caller.
 */
#include "core/platform/secret_item_search.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>

namespace vesk {

QDBusMessage secretItemSearch(const QString &service, const QString &key)
{
    // Registered once, at the first call: Qt cannot marshal this map type into a D-Bus message
    // before that.
    static const QMetaType attributesType = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(attributesType);
    QDBusMessage search = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("SearchItems"));
    // The attributes the keychain files its items under.
    search << QVariant::fromValue(
        QMap<QString, QString>{{QStringLiteral("user"), key}, {QStringLiteral("server"), service}});
    return search;
}

std::optional<SecretItemsListed> secretItemsListed(const QDBusMessage &reply)
{
    // The signature stands for two arrays of object paths, unlocked items first. An error or a
    // reply of another shape gives nothing, which callers can tell from two empty arrays, the
    // answer for an item that does not exist.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2
        || reply.signature() != QLatin1String("aoao"))
        return std::nullopt;
    return SecretItemsListed{!qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)).isEmpty(),
        !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty()};
}

} // namespace vesk
