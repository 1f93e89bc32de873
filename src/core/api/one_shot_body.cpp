/*
 * Serves bytes held in memory as a random-access device that is open from construction and whose
 * position can only advance.
 */
#include "core/api/one_shot_body.h"

#include <cstring>

namespace vesk {

OneShotBody::OneShotBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

bool OneShotBody::seek(qint64 position)
{
    // Only forwards: going back would be a rewind.
    return position >= pos() && position <= m_bytes.size() && QIODevice::seek(position);
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    // With 10 bytes, position 8 and a maxSize of 4, two are copied; at the end the count is 0.
    const qint64 count = qMin(maxSize, m_bytes.size() - pos());
    if (count <= 0)
        return 0;
    std::memcpy(data, m_bytes.constData() + pos(), size_t(count));
    return count;
}

qint64 OneShotBody::writeData(const char *, qint64)
{
    return -1;
}

} // namespace vesk
