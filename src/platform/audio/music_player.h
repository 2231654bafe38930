#pragma once
// Background music from a Standard MIDI File. The commands name the file each time, like a
// media-control device without an alias; results may be ignored (a missing file just gives
// no music). The path is taken as it is: blanks need no quoting.
#include <string>

#include "platform/audio/audio_result.h"

namespace kv {

class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;
    // Gets the synth ready in the background (a window that may play music has opened, or its
    // sound was switched on), so that a later open and play start without a wait.
    virtual void prepare() {}
    // Loads the file.
    virtual AudioResult open(const std::string& path) = 0;
    // Plays the file from its start, opening it first when it is not open; returns at once.
    virtual AudioResult play(const std::string& path) = 0;
    // Stops and unloads the file; kAudioNotOpen when that file is not open.
    virtual AudioResult close(const std::string& path) = 0;
};

// The player in use (as for wavePlayer()); a silent one when none is installed.
MusicPlayer& musicPlayer();
MusicPlayer* setMusicPlayer(MusicPlayer* player);

} // namespace kv
