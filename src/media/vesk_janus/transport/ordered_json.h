#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

namespace vesk::janus {

// A JSON object whose keys are written in the order they were added (QJsonObject sorts them).
// The gateway does not care, but the requests keep the order the protocol shows, with an added
// token last.
class OrderedJsonObject {
public:
    OrderedJsonObject &add(const QString &key, const QJsonValue &value)
    {
        m_members.append({key, value});
        return *this;
    }
    bool contains(const QString &key) const;
    QByteArray toJson() const;
    const QList<std::pair<QString, QJsonValue>> &members() const { return m_members; }

private:
    QList<std::pair<QString, QJsonValue>> m_members;
};

} // namespace vesk::janus
