/*
 * The remote log's record ends with false, its arguments unread.
 */
#include "calls_repository.h"

namespace vesk {

QCoro::Task<bool> RemoteCallsRepository::record(QString, QDateTime, QString)
{
    co_return false;
}

} // namespace vesk
