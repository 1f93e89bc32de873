#pragma once

#include "core/audio/looping_sound_player.h"
#include "core/settings/app_settings.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace vesk {

class PreferencesStore;

// The asset of a ringtone, such as "sons/sonnerie_standard.wav", and its resource address.
QString ringtoneAsset(Ringtone ringtone);
QUrl ringtoneSource(Ringtone ringtone);

// Keeps the user's choice of ringtone across runs (preference "sonnerie.choix", holding the
// ringtone's name). Errors of the preferences file are ignored.
class RingtoneStore {
public:
    static inline const QString kPreferenceKey = QStringLiteral("sonnerie.choix");

    explicit RingtoneStore(PreferencesStore &preferences);

    void enregistrer(Ringtone ringtone);
    // Nothing when the preference is missing, unknown or unreadable.
    std::optional<Ringtone> lire() const;
    // Puts the saved choice into the application settings; called once at start.
    void restaurer();

private:
    PreferencesStore &m_preferences;
};

// The incoming-call ringtone: the current choice of the application settings, looped while a
// call rings. A missing audio device or a failing player never disturbs the caller.
class SonnerieAudio {
public:
    using PlayerFactory = std::function<std::unique_ptr<LoopingSoundPlayer>()>;

    // The player is made on the first ring and reused for every later one; when it cannot be
    // made, the ringtone stays silent.
    explicit SonnerieAudio(PlayerFactory makePlayer);
    virtual ~SonnerieAudio();

    // Starts the ringtone unless it is already playing. The choice is read now, so a change
    // applies to the next ring.
    virtual void jouer();
    // Stops it when playing.
    virtual void arreter();
    [[nodiscard]] bool isPlaying() const { return m_playing; }

private:
    PlayerFactory m_makePlayer;
    std::unique_ptr<LoopingSoundPlayer> m_player;
    bool m_playing = false;
};

// A ringtone over the platform's audio output, not playing. Its player comes from the sound
// module installed with the program (quenorvesk-sound), loaded at the first ring.
std::unique_ptr<SonnerieAudio> sonnerieDeLaPlateforme();
// The Qt Multimedia player of the first sound module found at `locations`; null when none can
// be loaded.
std::unique_ptr<LoopingSoundPlayer> loadSoundPlayer(const QStringList &locations);

} // namespace vesk
