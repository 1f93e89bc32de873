#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk::janus {

namespace {

QByteArray encode(const QJsonValue &value)
{
    // QJsonDocument writes arrays and objects only: wrap the value and take it back out.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

bool OrderedJsonObject::contains(const QString &key) const
{
    for (const auto &[name, value] : m_members)
        if (name == key)
            return true;
    return false;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray json = "{";
    bool first = true;
    for (const auto &[key, value] : m_members) {
        if (!first)
            json += ',';
        first = false;
        json += encode(QJsonValue(key));
        json += ':';
        json += encode(value);
    }
    json += '}';
    return json;
}

} // namespace vesk::janus
