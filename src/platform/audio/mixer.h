#pragma once
// Everything the program's one audio output plays, rendered where the output asks for samples: the
// wave effects, each play a voice of its own, over the built-in synth, which also plays the
// background tune. Plain C++ used by one thread at a time: the audio callback while the output
// runs, its owner while it does not (audio_engine.h).
//
// Real-time safe: nothing here reads a file, waits or allocates. Sounds and tunes arrive decoded
// and parsed, and whoever sends them keeps them alive as long as the mixer may play them.
//
// A sound is heard whole or not at all, never as a click:
// - a fresh output starts with a little silence (start()): a sound server may drop the first
//   milliseconds of a new stream, and that must not be the start of a sound;
// - a voice cut short (its sound started again, or pushed out by a burst of others) fades out over
//   2 ms;
// - the tune stopped or started again and the piano's notes silenced fade over one block of the
//   synth (Synth::kBlockFrames, 1.3 ms at 48 kHz), the block after the one under way, and are cut
//   at its end; the commands behind a silence of the piano wait for the cut, so that it takes no
//   later note.
#include <array>
#include <cstdint>
#include <vector>

namespace kv {

class Synth;
struct Tune;

// A decoded sound: interleaved stereo samples in [-1, 1] at the mixer's rate.
struct Pcm {
    std::vector<float> samples;
    std::size_t frames() const { return samples.size() / 2; }
};

// What the mixer is told to do, in the order it was told.
struct MixerCommand {
    enum class Kind : std::uint8_t {
        PlayWave,     // `pcm` from its start; `sound` names the file: the same one starts again
        StopWaves,    // every wave voice
        Midi,         // the short message `msg` to the synth's channels 0-15 (the piano)
        SilenceNotes, // every note of channels 0-15
        StartTune,    // `tune` from its start on channels 16-31, stopping the tune that plays
        StopTune,
        SetSynth, // `synth` renders under the effects from now on
    };
    Kind kind = Kind::StopWaves;
    int sound = 0;
    std::uint32_t msg = 0;
    const Pcm* pcm = nullptr;
    const Tune* tune = nullptr;
    Synth* synth = nullptr;

    static MixerCommand playWave(int sound, const Pcm* pcm)
    {
        return {Kind::PlayWave, sound, 0, pcm, nullptr, nullptr};
    }
    static MixerCommand midi(std::uint32_t msg) { return {Kind::Midi, 0, msg, nullptr, nullptr, nullptr}; }
    static MixerCommand startTune(const Tune* tune) { return {Kind::StartTune, 0, 0, nullptr, tune, nullptr}; }
    static MixerCommand setSynth(Synth* synth) { return {Kind::SetSynth, 0, 0, nullptr, nullptr, synth}; }
    static MixerCommand of(Kind kind) { return {kind, 0, 0, nullptr, nullptr, nullptr}; }
};

// Where render() takes its commands from, one at a time, when it can act on them.
class MixerCommands {
public:
    virtual bool next(MixerCommand& command) = 0;

protected:
    ~MixerCommands() = default;
};

class Mixer {
public:
    // Voices beyond this many push the oldest out: a burst of effects never grows without end.
    static constexpr std::size_t kMaxVoices = 16;

    explicit Mixer(int rate);

    // Carries out `command` at once: for the owner, while no output renders. A fade that was
    // under way ends at once first (nothing is heard meanwhile).
    void apply(const MixerCommand& command);

    // A fresh output: its first `silentFrames` frames are silence, and nothing moves meanwhile.
    void start(int silentFrames);

    // Writes `frames` interleaved stereo frames: the synth and the tune plus every voice, clipped
    // to [-1, 1]. Takes the commands of `commands` as it goes.
    void render(float* out, int frames, MixerCommands* commands = nullptr);

    // Whether anything sounds or is about to: a voice, the tune, a fade, a synth voice.
    bool active() const;

private:
    struct Voice {
        int sound;
        const Pcm* pcm;
        std::size_t at;   // next frame
        int fadeLeft = 0; // frames of a fade-out left; 0 while not fading
    };

    // The synth's channels for the piano (0-15) or the tune (16-31), faded out and then cut.
    struct Cut {
        int first;
        int left = 0; // frames until the cut; 0: none under way
    };

    void take(const MixerCommand& command);
    void playWave(int sound, const Pcm* pcm);
    void fadeVoice(Voice& v) const;
    void beginCut(Cut& cut);
    void endCut(Cut& cut);
    void advanceCut(Cut& cut, int frames);
    void playTune();
    void renderBlock(float* out, int frames);

    const int fadeFrames_;
    Synth* synth_ = nullptr;
    std::vector<Voice> voices_;
    int silent_ = 0;
    int phase_ = 0; // frames into the synth's current block

    // The tune: its list, the next message and the frames played; the one that starts once the
    // tune's channels have faded (or a synth is there).
    const Tune* tune_ = nullptr;
    std::size_t next_ = 0;
    std::uint64_t tuneAt_ = 0;
    const Tune* nextTune_ = nullptr;

    Cut pianoCut_{0};
    Cut tuneCut_{16};

    std::array<float, 64> left_{}, right_{};
};

} // namespace kv
