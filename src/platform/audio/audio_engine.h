#pragma once
// Everything the program plays goes through one audio output and one mixer: the wave effects
// (decoded once, each play a voice of its own) over the built-in synth, which also plays the
// background tune. Callers on the window thread never wait for the slow parts:
//
// - The synth and its SoundFont are loaded once per run, on a thread of the engine's own, when a
//   window that may sound asks for it (prepareSynth()). A tune asked for before the load ends
//   starts when it is ready; a note sent before then is dropped, never queued.
// - The output is opened by the worker at the first sound and closed after a short silence, so a
//   window that sounds nothing costs nothing. A lost output (the sound server went away) is
//   closed, and the next sound opens it again. A failed open is remembered: sounds stay silent
//   without trying again until retry() (a new device choice, a new game) or a while has passed.
// - Every change to the synth, the tune or the voices happens under the one lock that the audio
//   callback holds while it renders, so none of them can race the rendering.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"

namespace kv {

class Synth;

class AudioEngine {
public:
    struct Options {
        int rate = 48000;
        int bufferFrames = 512; // about 11 ms
        // How long the output stays open once nothing sounds.
        std::chrono::milliseconds idleClose{2000};
        // How long a failed open is remembered when nothing calls retry(): a sound server that
        // restarts is found again a moment later, and a machine without one pays one try in a while.
        std::chrono::milliseconds failedRetry{3000};
        // How long probeOutput() waits for the worker's answer.
        std::chrono::milliseconds probeWait{1500};
        // How often the worker looks at an open output (lost? silent long enough?).
        std::chrono::milliseconds watch{250};
        // An open output that asks for no samples this long is taken as lost: some servers
        // (PipeWire's own protocol) stop calling back when they die instead of saying so.
        std::chrono::milliseconds stalled{1000};
        // Said once when no output could be opened (the program prints one line).
        std::function<void()> noOutput;
        // Loads the synth on the worker thread; a code of AudioResult (default: Synth::open()).
        std::function<int(Synth&)> loadSynth;
    };
    enum class SynthState { None, Wanted, Loading, Ready, Failed };
    enum class OutputState { Unknown, Open, Closed, Failed };

    explicit AudioEngine(std::unique_ptr<AudioOutput> output);
    AudioEngine(std::unique_ptr<AudioOutput> output, Options options);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Plays the wave file at `path` from its start; false when the file is missing or does not
    // decode. The same file played again while it sounds starts again; other files overlap.
    bool playWave(const std::string& path);

    // Starts loading the synth in the background, unless it is loaded, loading or failed.
    void prepareSynth();
    SynthState synthState() const;
    // A MIDI short message for the synth's channels 0-15; dropped while the synth is not ready.
    void shortMsg(std::uint32_t msg);
    // Silences channels 0-15 (the piano's notes); the tune plays on.
    void silenceNotes();

    // Plays the Standard MIDI File at `path` from its start: now, or as soon as the synth is
    // loaded. A code of AudioResult.
    int startTune(const std::string& path);
    void stopTune();
    bool tuneFinished() const;

    // Whether an output can be opened: answers at once when that is known, otherwise asks the
    // worker to open it and waits a little for the answer. kAudioOk or kAudioNoOutput.
    int probeOutput();
    OutputState outputState() const;
    // Forgets a failed open of the output or of the synth: the next sound tries again.
    void retry();

private:
    using Clock = std::chrono::steady_clock;

    void run();
    void loadSynth();
    void openOutput(std::unique_lock<std::mutex>& lock);
    void closeOutput(std::unique_lock<std::mutex>& lock, bool lost);
    void pull(float* samples, int frames);
    // Something is to sound: keeps the output open, or asks the worker to open it.
    void touch();
    bool mayOpen(Clock::time_point now) const;

    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;    // the worker: something to do
    std::condition_variable changed_; // callers: the output's or the synth's state changed

    Mixer mixer_;
    std::unique_ptr<Synth> synth_;
    SynthState synthState_ = SynthState::None;
    std::optional<std::string> pendingTune_;
    std::map<std::string, std::shared_ptr<const Pcm>> waves_; // null: the file does not decode

    std::unique_ptr<AudioOutput> output_;
    OutputState outputState_ = OutputState::Unknown;
    bool open_ = false;
    bool wantOutput_ = false;
    Clock::time_point lastActive_{};
    Clock::time_point lastPull_{};
    Clock::time_point failedAt_{};
    bool stopping_ = false;

    std::thread loader_; // loads the synth, once a run (again only after a failure and a retry)
    std::thread worker_; // last: starts once everything above is made
};

} // namespace kv
