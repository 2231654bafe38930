#pragma once
// Background music: a Standard MIDI File played on a built-in synth of its own.
#include <string>

#include "platform/audio/music_player.h"
#include "platform/audio/synth.h"

struct _fluid_player_t;

namespace kv {

class SynthMusicPlayer : public MusicPlayer {
public:
    explicit SynthMusicPlayer(Synth::Mode mode = Synth::Mode::Live, double sampleRate = 44100.0);
    ~SynthMusicPlayer() override;

    // Opening loads the synth (and its audio output); closing frees both, so a game without
    // music costs nothing. Opening another file closes the one open.
    int open(const std::string& path) override;
    int play(const std::string& path) override;
    int close(const std::string& path) override;
    bool finished() const override;

    // Offline mode: the synth to render from (the file advances with the rendered samples).
    Synth& synth() { return synth_; }

private:
    void stopPlayer();

    Synth synth_;
    _fluid_player_t* player_ = nullptr;
    std::string path_;
    bool open_ = false;
};

} // namespace kv
