#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace vesk {

// Downloaded attachment contents by key, at most `limit` bytes in all: the least recently used
// entries go first, and a content larger than the limit is never kept.
class AttachmentCache {
public:
    static constexpr qint64 kDefaultLimit = 64 * 1024 * 1024;

    explicit AttachmentCache(qint64 limit = kDefaultLimit) : m_limit(limit) { }

    std::optional<QByteArray> find(const QString &key);
    void insert(const QString &key, const QByteArray &content);
    void clear();

    qint64 bytes() const { return m_bytes; }
    qsizetype size() const { return m_contents.size(); }
    qint64 limit() const { return m_limit; }

private:
    void touch(const QString &key);

    qint64 m_limit;
    qint64 m_bytes = 0;
    QHash<QString, QByteArray> m_contents;
    QList<QString> m_order; // least recently used first
};

} // namespace vesk
