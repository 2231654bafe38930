#pragma once
// The built-in General MIDI synth: FluidSynth with one SoundFont. It has no audio output of its own:
// whoever owns it pulls samples with write() (the program's mixer, in its audio callback).
//
// 32 channels: 0-15 take the MIDI short messages (the piano), 16-31 the background tune (the mixer
// plays it there), so that the tune's program changes, its drums and its stops never touch a note
// the child holds.
//
// Not thread-safe: the owner serialises every call. open() is the slow one (seconds for a large
// SoundFont), run before the synth is shared; nothing else reads a file or waits.
#include <array>
#include <cstdint>
#include <string>

#include "platform/audio/audio_result.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace kv {

// The SoundFont the synth loads: $KVADRIK_SOUNDFONT when set and not empty, otherwise the
// Debian default General MIDI one.
std::string soundFontPath();
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

// Whether the file at `path` is a whole SoundFont: a regular RIFF 'sfbk' file whose chunks lie
// within the file as their sizes say, with its sample and preset lists. Quick (it reads the chunk
// headers only), so a caller can answer at once; FluidSynth is never given a file cut short, which
// it would report on the terminal at every try.
bool soundFontIsWhole(const std::string& path);

class Synth {
public:
    static constexpr int kChannels = 32;
    static constexpr int kTuneChannels = 16; // the first of the tune's channels
    // FluidSynth renders blocks of this many frames and applies a message at the next block.
    static constexpr int kBlockFrames = 64;

    explicit Synth(double sampleRate = 44100.0);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Loads the SoundFont of soundFontPath(). Opening an open synth does nothing and succeeds.
    AudioResult open();
    // Why the last open failed, for logs and test messages.
    const std::string& lastError() const { return lastError_; }

    // One packed short message (midi_message.h) for channel `firstChannel` + its own channel;
    // ignored while the synth is not open.
    void shortMsg(std::uint32_t msg, int firstChannel = 0);

    // Ending sounds without a click: fadeOut() turns `count` channels from `first` down to nothing
    // over the next whole block the synth renders (the rest of the block under way was rendered
    // before); cut() then ends their sounds and gives them their volume back (and with `reset` their
    // controllers and first instrument, so that a tune started again sounds as it did the first
    // time). Between the two the owner renders the rest of the block under way and one block more:
    // kBlockFrames to 2 * kBlockFrames - 1 frames.
    void fadeOut(int first, int count);
    void cut(int first, int count, bool reset);

    // Whether a voice sounds (a note, or its release or echo).
    bool active() const;

    // Renders `frames` frames into `left` and `right` (overwriting them); silence while not open.
    void write(float* left, float* right, int frames);

private:
    void close();

    double sampleRate_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    std::string lastError_;
    std::array<int, kChannels> volume_{}; // each channel's volume before its fade
};

} // namespace kv
