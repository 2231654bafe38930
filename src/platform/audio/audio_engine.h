#pragma once
// Everything the program plays goes through one audio output and one mixer (mixer.h): the wave
// effects over the built-in synth, which also plays the background tune. Callers on the window
// thread never wait for the slow parts, and the audio callback never waits for anybody:
//
// - The callback only renders the mixer. Callers post their changes to it through a queue that it
//   reads between blocks; no lock is shared with it. While no output runs, the changes are made
//   to the mixer directly.
// - Wave files are decoded, and the synth's SoundFont loaded, on threads of the engine's own (one
//   loader at a time, ended before the next starts); the tune is parsed by the caller (a few
//   kilobytes). Every sound and tune stays in memory for as long as the mixer may play it. A file is
//   read again only once it has changed (its size, time or inode), so a file that was broken and is
//   mended plays again; a SoundFont that failed, or was missing, is tried again only once it has
//   changed or turned up.
// - The output is opened at the first sound and closed after a short silence, so a window that
//   sounds nothing costs nothing. An output that the server reports lost, or that stops asking
//   for samples, is closed, and the next sound opens a new one. A failed open is remembered:
//   sounds stay silent without trying again until retry() or a while has passed.
// - A thread that waits for the sound server (a server that hangs, a socket that never answers)
//   never holds up the program: a caller never waits for it (but probeOutput(), a moment at most,
//   for an open it asked for), and the engine's end waits a moment for its threads and leaves
//   behind the ones still waiting, with what they use.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/audio_output.h"
#include "platform/audio/audio_result.h"

namespace kv {

class Synth;

class AudioEngine {
public:
    struct Options {
        int rate = 48000;
        // What the output renders at a time: 10 ms, a quarter of the latency the sound server is
        // asked to keep (SystemAudio::prepareEnvironment). The server asks for a quarter at a
        // time; a buffer any larger waits for two of its requests, which leaves half as much
        // queued when the callback runs.
        int bufferFrames = 480;
        // What a fresh output plays before its first sound: a sound server may drop a new
        // stream's first few milliseconds.
        std::chrono::milliseconds startSilence{10};
        // How long the output stays open once nothing sounds.
        std::chrono::milliseconds idleClose{2000};
        // How long a failed open is remembered when nothing calls retry(): a sound server that
        // restarts is found again a moment later, and a machine without one pays one try in a while.
        std::chrono::milliseconds failedRetry{3000};
        // How long probeOutput() waits for the answer of an open it asked for: an open that fails
        // for want of a sound server or a card gives it in a few milliseconds; one still waiting
        // after this is taken as a slow server, not a missing one.
        std::chrono::milliseconds probeWait{250};
        // How often the worker looks at an open output (lost? silent long enough?).
        std::chrono::milliseconds watch{250};
        // An output that has pulled samples and then pulls none this long is taken as lost: some
        // servers (PipeWire's own protocol) stop calling back when they die instead of saying so.
        std::chrono::milliseconds stalled{1000};
        // The first pull may come late (a server waking its sink): an output is only taken as lost
        // for want of a first pull after this long.
        std::chrono::milliseconds firstPull{5000};
        // A sound asked for before its file was read plays once read if it was asked for less than
        // this ago; later it would come too late to go with what it sounds for.
        std::chrono::milliseconds freshFor{1000};
        // How long the engine's end waits for its threads before leaving them behind.
        std::chrono::milliseconds exitWait{500};
        // Wave files longer than this, or sounds longer than maxWaveSeconds, are not played: ours
        // are a few kilobytes, and anything may replace them in the program's folder.
        std::size_t maxWaveBytes = 4u << 20;
        double maxWaveSeconds = 30;
        // Said once when no output could be opened and none has opened before in this run (the
        // program prints one line).
        std::function<void()> noOutput;
        // Loads the synth on the loader thread (default: Synth::open()).
        std::function<AudioResult(Synth&)> loadSynth;
    };
    enum class SynthState { None, Loading, Ready, Failed };

    explicit AudioEngine(std::unique_ptr<AudioOutput> output);
    AudioEngine(std::unique_ptr<AudioOutput> output, Options options);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Plays the wave file at `path` from its start; false when it cannot: missing, too long, or
    // known not to decode. A file not decoded yet is decoded on the engine's thread and played
    // then; if it does not decode, `failed` runs there instead. The same file played again while
    // it sounds starts again; other files overlap.
    bool playWave(const std::string& path, std::function<void()> failed = {});

    // Starts loading the synth in the background, unless it is loaded, loading or failed. A
    // SoundFont that failed before and has not changed since fails again at once.
    void prepareSynth();
    // For tests, which wait for Ready before they play: notes sent before it are dropped.
    SynthState synthState() const;
    // A MIDI short message for the synth's channels 0-15; dropped while the synth is not ready.
    void shortMsg(std::uint32_t msg);
    // Silences channels 0-15 (the piano's notes); the tune plays on.
    void silenceNotes();

    // Reads the Standard MIDI File at `path` unless it is read already: kAudioOk or kAudioBadFile.
    AudioResult loadTune(const std::string& path);
    // Plays it from its start: now, or as soon as the synth is loaded.
    AudioResult startTune(const std::string& path);
    void stopTune();

    // Whether an output can be opened: kAudioOk or kAudioNoOutput. Answers at once when that is
    // known, and kAudioOk at once while the worker waits for the sound server (a slow server is not
    // a missing one); otherwise asks the worker to open the output and waits for the answer up to
    // probeWait.
    AudioResult probeOutput();
    // Forgets a failed open of the output or of the synth: the next sound tries again (a SoundFont
    // that failed is tried again only once it has changed).
    void retry();

private:
    struct Engine;                   // the engine itself: its state, its worker's and loader's work
    std::shared_ptr<Engine> engine_; // the engine's threads hold it too
    std::thread worker_;
};

} // namespace kv
