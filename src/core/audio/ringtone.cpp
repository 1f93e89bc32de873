/*
 * Maps ringtones to bundled sounds, saves the choice by name, and drives the looping player. A
 * saved choice takes effect through the application settings: restaurer copies it there and jouer
 * reads it from there. The player is loaded by jouer, so building a SonnerieAudio touches no
 * module.
 */
#include "core/audio/ringtone.h"

#include "core/async/unexpected_failure.h"
#include "core/platform/preferences_store.h"
#include "core/platform/program_module.h"

namespace vesk {

QString ringtoneAsset(Ringtone ringtone)
{
    switch (ringtone) {
    case Ringtone::standard: return QStringLiteral("sons/sonnerie_standard.wav");
    case Ringtone::calm: return QStringLiteral("sons/sonnerie_calme.wav");
    case Ringtone::urgent: return QStringLiteral("sons/sonnerie_urgente.wav");
    }
    // A value that matches no case gets the standard sound.
    return QStringLiteral("sons/sonnerie_standard.wav");
}

QUrl ringtoneSource(Ringtone ringtone)
{
    return QUrl(QStringLiteral("qrc:/") + ringtoneAsset(ringtone));
}

RingtoneStore::RingtoneStore(PreferencesStore &preferences) : m_preferences(preferences) { }

void RingtoneStore::enregistrer(Ringtone ringtone)
{
    m_preferences.writeText(kPreferenceKey, ringtoneName(ringtone));
}

std::optional<Ringtone> RingtoneStore::lire() const
{
    const std::optional<QString> name = m_preferences.readText(kPreferenceKey);
    return name ? ringtoneFromName(*name) : std::nullopt;
}

void RingtoneStore::restaurer()
{
    // With nothing readable saved, the settings keep the ringtone they have.
    if (const std::optional<Ringtone> saved = lire()) {
        AppSettingsStore &store = AppSettingsStore::instance();
        store.replace(store.settings().withRingtone(*saved));
    }
}

SonnerieAudio::SonnerieAudio(PlayerFactory makePlayer) : m_makePlayer(std::move(makePlayer)) { }

SonnerieAudio::~SonnerieAudio() = default;

void SonnerieAudio::jouer()
{
    if (m_playing)
        return;
    // Set before trying: after a failure a later ring does nothing until `arreter`.
    m_playing = true;
    try {
        // One attempt: a player that cannot be made now will not be made later.
        if (!m_player && m_makePlayer)
            m_player = std::exchange(m_makePlayer, nullptr)();
        // Null when the factory gave nothing or was used up by an earlier failure; m_playing stays
        // true all the same, so isPlaying can report a silent ring.
        if (m_player)
            m_player->playLooped(ringtoneSource(AppSettingsStore::instance().settings().ringtone));
    } catch (...) {
        // No sound is better than a broken call screen.
    }
}

void SonnerieAudio::arreter()
{
    if (!m_playing)
        return;
    // Cleared before the stop, so a player that throws here does not keep jouer from starting the
    // next ring.
    m_playing = false;
    try {
        if (m_player)
            m_player->stop();
    } catch (const std::exception &) {
        // The platform's player failed: it is silent either way.
    } catch (...) {
        logUnexpectedFailure("the ringtone's stop");
    }
}

std::unique_ptr<LoopingSoundPlayer> loadSoundPlayer(const QStringList &locations)
{
    // What the module exports (audio/module/sound_module.cpp).
    using MakePlayer = LoopingSoundPlayer *(*)();
    const auto make
        = reinterpret_cast<MakePlayer>(resolveProgramModuleEntry(locations, "vesk_make_looping_sound_player"));
    // The module allocates with new and ownership passes here. The player's code lives in the
    // module, which must stay loaded as long as the player exists.
    return std::unique_ptr<LoopingSoundPlayer>(make ? make() : nullptr);
}

std::unique_ptr<SonnerieAudio> sonnerieDeLaPlateforme()
{
    return std::make_unique<SonnerieAudio>(
        [] { return loadSoundPlayer(programModuleLocations(QStringLiteral("quenorvesk-sound.so"))); });
}

} // namespace vesk
