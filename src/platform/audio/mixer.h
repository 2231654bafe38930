#pragma once
// What the program's one audio output plays: the wave effects, each play a voice of its own, on
// top of the built-in synth. Plain C++; the caller serialises the calls (the engine holds one lock
// around them, its audio callback's render() included).
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Synth;

// A decoded sound: interleaved stereo samples in [-1, 1] at the mixer's rate.
struct Pcm {
    std::vector<float> samples;
    std::size_t frames() const { return samples.size() / 2; }
};

class Mixer {
public:
    // Voices beyond this many drop the oldest: a burst of effects never grows without end.
    static constexpr std::size_t kMaxVoices = 16;

    Mixer();

    // The synth rendered under the effects; null for none. The caller keeps ownership.
    void setSynth(Synth* synth) { synth_ = synth; }

    // Starts `sound` from its beginning. A sound of the same `name` that still plays starts again
    // from its beginning instead; sounds of other names overlap.
    void play(const std::string& name, std::shared_ptr<const Pcm> sound);
    // Stops every wave voice.
    void stopWaves();
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    // Writes `frames` interleaved stereo frames: the synth plus every voice, clipped to [-1, 1].
    void render(float* out, int frames);
    // Whether anything sounds: a wave voice, a synth voice or the tune.
    bool active() const;

private:
    struct Voice {
        std::string name;
        std::shared_ptr<const Pcm> sound;
        std::size_t at = 0; // next frame
    };
    Synth* synth_ = nullptr;
    std::vector<Voice> voices_;
    std::vector<float> left_, right_;
};

} // namespace kv
