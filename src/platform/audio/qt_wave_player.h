#pragma once
// Wave files through Qt Multimedia. One sound effect is kept per file and reused, so a sound
// played on every step of a game neither piles up players nor decodes its file again.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/wave_player.h"

class QSoundEffect;

namespace kv {

class QtWavePlayer : public WavePlayer {
public:
    // `defaultSound` is the system's default sound (QApplication::beep() when not given).
    explicit QtWavePlayer(std::function<void()> defaultSound = {});
    ~QtWavePlayer() override;
    QtWavePlayer(const QtWavePlayer&) = delete;
    QtWavePlayer& operator=(const QtWavePlayer&) = delete;

    void play(const std::string& path, WaveFallback fallback) override;

    // Sound effects held (one per file ever played); for tests.
    int effectCount() const { return static_cast<int>(effects_.size()); }

private:
    struct Effect;
    Effect& effectFor(const std::string& path);
    void fallBack(WaveFallback fallback);

    std::function<void()> defaultSound_;
    std::map<std::string, std::unique_ptr<Effect>> effects_;
    Effect* current_ = nullptr;
};

} // namespace kv
