#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace vesk {

class PlatformSecureStore;

// One text under one key of the secure store, for holders whose storage failures must never
// stop the caller: an unreadable, absent or empty value reads as nothing, a failed write is
// logged with `writeFailureNote` (its "%1" takes the reason) and a failed delete is ignored.
// The store itself has already logged every failure.
class SecureStoreEntry {
public:
    SecureStoreEntry(PlatformSecureStore &store, QString key, QString writeFailureNote)
        : m_store(store), m_key(std::move(key)), m_writeFailureNote(std::move(writeFailureNote))
    {
    }

    QCoro::Task<std::optional<QString>> read();
    QCoro::Task<> write(QString value);
    QCoro::Task<> remove();

private:
    PlatformSecureStore &m_store;
    QString m_key;
    QString m_writeFailureNote;
};

} // namespace vesk
