/*
 * Keeps a flag in the preferences in step with a wrapped refresh token store. The flag is read
 * once at construction and then answered from memory, and the file is touched when it flips. A
 * token found or a write begun sets it; a finished erasure clears it.
 */
#include "core/auth/stored_session_note.h"

#include <QDebug>

namespace vesk {

namespace {

const QString kNoteKey = QStringLiteral("session/refreshTokenStored");

} // namespace

StoredSessionNote::StoredSessionNote(QString preferencesFile)
    : m_preferences(std::move(preferencesFile)), m_noted(m_preferences.readText(kNoteKey) == QLatin1String("true"))
{
}

void StoredSessionNote::noteStored()
{
    // Renewals store a new token every few minutes: the file is written once.
    if (m_noted)
        return;
    m_noted = true;
    if (!m_preferences.writeText(kNoteKey, QStringLiteral("true")))
        qWarning().noquote() << "the stored session's note could not be written in" << m_preferences.filePath();
}

void StoredSessionNote::clear()
{
    if (!m_noted)
        return;
    m_noted = false;
    m_preferences.remove(kNoteKey);
}

NotedRefreshTokenStore::NotedRefreshTokenStore(std::unique_ptr<RefreshTokenStore> tokens, StoredSessionNote &note)
    : m_tokens(std::move(tokens)), m_note(note)
{
}

QCoro::Task<std::optional<QString>> NotedRefreshTokenStore::lire()
{
    std::optional<QString> token = co_await m_tokens->lire();
    if (token && !token->isEmpty())
        m_note.noteStored();
    co_return token;
}

QCoro::Task<> NotedRefreshTokenStore::ecrire(QString token)
{
    ++m_writes;
    // Noted before the write, so stopping in between leaves a note without a token, not the
    // reverse.
    m_note.noteStored();
    co_await m_tokens->ecrire(std::move(token));
}

QCoro::Task<> NotedRefreshTokenStore::effacer()
{
    // If this is 3 and an ecrire starts during the erasure, m_writes becomes 4 and the note stays.
    const quint64 writesBefore = m_writes;
    co_await m_tokens->effacer();
    if (m_writes == writesBefore)
        m_note.clear();
}

} // namespace vesk
