#pragma once
// The built-in General MIDI synth: FluidSynth with a SoundFont, heard through PulseAudio (or
// PipeWire's PulseAudio service) and, failing that, ALSA. Offline mode opens no audio driver
// and renders on request, so tests can listen to exactly what it plays.
#include <cstdint>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace kv {

// The SoundFont the synth loads: $KVADRIK_SOUNDFONT when set and not empty, otherwise the
// Debian default General MIDI one.
std::string soundFontPath();
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

class Synth {
public:
    enum class Mode { Live, Offline };
    explicit Synth(Mode mode = Mode::Live, double sampleRate = 44100.0);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Loads the SoundFont and, live, starts the audio output; a code of AudioResult.
    // Opening an open synth does nothing and succeeds.
    int open();
    // Stops every note and frees the synth and its audio output.
    void close();
    bool isOpen() const { return synth_ != nullptr; }
    // Why the last open failed, for logs and test messages.
    const std::string& lastError() const { return lastError_; }

    // One packed short message (see midi_message.h); ignored while closed.
    void shortMsg(std::uint32_t msg);
    // Silences every channel at once (notes, sustain).
    void allSoundsOff();

    // Offline mode: renders `frames` frames and returns them as mono samples in [-1, 1].
    // A closed or live synth gives silence.
    std::vector<float> render(int frames);
    double sampleRate() const { return sampleRate_; }
    Mode mode() const { return mode_; }

    // For the MIDI file player on this synth.
    _fluid_synth_t* handle() const { return synth_; }

private:
    Mode mode_;
    double sampleRate_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_audio_driver_t* driver_ = nullptr;
    std::string lastError_;
};

} // namespace kv
