// The sound module: the ringtone's player over Qt Multimedia, loaded at the first ring so that
// Qt Multimedia and the audio server's client are not loaded with the executable.
#include "core/audio/looping_sound_player.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

class SoundEffectPlayer final : public vesk::LoopingSoundPlayer {
public:
    void playLooped(const QUrl &source) override
    {
        if (m_effect.source() != source)
            m_effect.setSource(source);
        m_effect.setLoopCount(QSoundEffect::Infinite);
        m_effect.play();
    }

    void stop() override { m_effect.stop(); }

private:
    QSoundEffect m_effect;
};

} // namespace

extern "C" Q_DECL_EXPORT vesk::LoopingSoundPlayer *vesk_make_looping_sound_player()
{
    return new SoundEffectPlayer();
}
