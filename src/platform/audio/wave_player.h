#pragma once
// Playing short wave files without waiting. Plain C++ so that game rules can call it.
#include <string>

namespace kv {

// What a file that is missing or cannot be played gives.
enum class WaveFallback {
    Silent, // nothing at all
    Beep,   // the system's default sound
};

class WavePlayer {
public:
    virtual ~WavePlayer() = default;
    // Starts the file at `path` and returns at once. Playing a file again while it sounds starts
    // it again from its beginning; different files sound together.
    virtual void play(const std::string& path, WaveFallback fallback) = 0;
};

// The player in use: the one installed last (the program's, or a test's fake); a silent one
// when none is installed.
WavePlayer& wavePlayer();
// Installs a player (null: none); returns the previous one. The caller keeps ownership.
WavePlayer* setWavePlayer(WavePlayer* player);

} // namespace kv
