#pragma once

class QUrl;

namespace vesk {

// Plays one sound over and over until stopped.
class LoopingSoundPlayer {
public:
    virtual ~LoopingSoundPlayer() = default;
    virtual void playLooped(const QUrl &source) = 0;
    virtual void stop() = 0;
};

} // namespace vesk
