#pragma once

#include "core/auth/refresh_token_store.h"
#include "core/platform/preferences_store.h"

#include <memory>

namespace vesk {

// A note in the preferences, beside the refresh token in the keyring and holding no secret, that
// a token may be stored. Start-up reads it to show a new member the sign-in page without waiting
// on the keyring. It errs only one way: written before the token and removed after its erasure,
// it never says "none" while this version has a token stored. A token stored before the note
// existed (or whose note was removed by hand) is still found: the restoration runs in any case,
// and notes what it finds.
class StoredSessionNote {
public:
    // `preferencesFile` empty: the application's preferences.
    explicit StoredSessionNote(QString preferencesFile = {});

    [[nodiscard]] bool sessionMayBeStored() const { return m_noted; }
    void noteStored();
    void clear();

private:
    PreferencesStore m_preferences;
    bool m_noted = false;
};

// A refresh token store that keeps the note in step with the token it stores.
class NotedRefreshTokenStore final : public RefreshTokenStore {
public:
    NotedRefreshTokenStore(std::unique_ptr<RefreshTokenStore> tokens, StoredSessionNote &note);

    QCoro::Task<std::optional<QString>> lire() override;
    QCoro::Task<> ecrire(QString token) override;
    QCoro::Task<> effacer() override;

private:
    std::unique_ptr<RefreshTokenStore> m_tokens;
    StoredSessionNote &m_note;
    // Counts the writes started, so that an erasure that ends after a newer write leaves its note.
    quint64 m_writes = 0;
};

} // namespace vesk
