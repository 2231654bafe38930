#pragma once
// The built-in General MIDI synth: FluidSynth with one SoundFont, and the MIDI file player for the
// background tune on the same synth. It has no audio output of its own: whoever owns it pulls
// samples with write() (the program's mixer, in its audio callback) or render() (tests), and the
// tune moves on with the samples written, never with the wall clock.
//
// Channels 0-15 are the MIDI short messages' (the piano); the tune plays on channels 16-31 of its
// own, so its program changes, its drums and its stops never touch a note the child holds.
//
// Not thread-safe: the owner serialises every call (the engine holds one lock around all of them),
// and open() is the slow one (seconds for a large SoundFont) that it runs before sharing the synth.
#include <cstdint>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace kv {

// The SoundFont the synth loads: $KVADRIK_SOUNDFONT when set and not empty, otherwise the
// Debian default General MIDI one.
std::string soundFontPath();
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
// A quick look at the file (a regular, readable file starting as a SoundFont does), so that a
// caller can answer at once, before the slow load.
bool looksLikeSoundFont(const std::string& path);
// The same for a Standard MIDI File: its header chunk and its first track chunk.
bool looksLikeMidiFile(const std::string& path);

class Synth {
public:
    explicit Synth(double sampleRate = 44100.0);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Loads the SoundFont of soundFontPath(); a code of AudioResult. Opening an open synth does
    // nothing and succeeds.
    int open();
    // Stops the tune and every note and frees the synth.
    void close();
    bool isOpen() const { return synth_ != nullptr; }
    // Why the last open failed, for logs and test messages.
    const std::string& lastError() const { return lastError_; }
    double sampleRate() const { return sampleRate_; }

    // One packed short message for channels 0-15 (see midi_message.h); ignored while closed.
    void shortMsg(std::uint32_t msg);
    // Silences channels 0-15 at once (notes, sustain); the tune plays on.
    void allSoundsOff();

    // Plays the Standard MIDI File at `path` from its start on channels 16-31, stopping the tune
    // that plays; a code of AudioResult.
    int startTune(const std::string& path);
    // Stops the tune and silences its channels at once.
    void stopTune();
    bool tunePlaying() const;
    // True once a started tune has played to its end.
    bool tuneFinished() const;

    // Whether anything sounds or is about to: a voice of a note, or a playing tune.
    bool active() const;

    // Adds `frames` frames of both channels to nothing: overwrites `left` and `right`.
    void write(float* left, float* right, int frames);
    // Renders `frames` frames as mono samples in [-1, 1] (tests); a closed synth gives silence.
    std::vector<float> render(int frames);

    // The tune's channel for a channel of the file.
    static constexpr int kTuneChannelBase = 16;

private:
    void resetTuneChannels();

    double sampleRate_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_player_t* player_ = nullptr;
    std::string lastError_;
};

} // namespace kv
