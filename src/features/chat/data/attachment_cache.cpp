/*
 * Holds contents in a hash and the same keys in a list ordered by use. A hit moves its key to the
 * back; an insertion evicts from the front until the new content fits, and the byte total follows
 * each change.
 */
#include "features/chat/data/attachment_cache.h"

namespace vesk {

std::optional<QByteArray> AttachmentCache::find(const QString &key)
{
    const auto it = m_contents.constFind(key);
    if (it == m_contents.cend())
        return std::nullopt;
    touch(key);
    return *it;
}

void AttachmentCache::insert(const QString &key, const QByteArray &content)
{
    // The old entry leaves first, so its size and key are not counted twice. It is gone even when
    // the new content proves too large to keep.
    if (const auto it = m_contents.constFind(key); it != m_contents.cend()) {
        m_bytes -= it->size();
        m_contents.remove(key);
        m_order.removeOne(key);
    }
    if (content.size() > m_limit)
        return;
    while (!m_order.isEmpty() && m_bytes + content.size() > m_limit) {
        const QString oldest = m_order.takeFirst();
        m_bytes -= m_contents.take(oldest).size();
    }
    m_contents.insert(key, content);
    m_order.append(key);
    m_bytes += content.size();
}

void AttachmentCache::clear()
{
    m_contents.clear();
    m_order.clear();
    m_bytes = 0;
}

void AttachmentCache::touch(const QString &key)
{
    m_order.removeOne(key);
    m_order.append(key);
}

} // namespace vesk
