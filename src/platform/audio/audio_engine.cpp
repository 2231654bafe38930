#include "platform/audio/audio_engine.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/midi_message.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/audio/tune.h"
#include "platform/audio/wave_file.h"
#include "platform/files.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The stamp of the regular file at `path`; an unset one (size -1) for anything else or nothing.
FileStamp stampOf(const std::string& path)
{
    FileStamp stamp;
    if (!fileStamp(path, stamp))
        stamp = {};
    return stamp;
}

// The mixer's commands while the output runs: written under the engine's lock, read by the audio
// callback without any. A few thousand are far more than a child's keys send between two pulls;
// it fills only when the output has stopped pulling.
class CommandQueue final : public MixerCommands {
public:
    bool push(const MixerCommand& c)
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == kSize)
            return false;
        slots_[tail % kSize] = c;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool next(MixerCommand& c) override
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return false;
        c = slots_[head % kSize];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    static constexpr std::size_t kSize = 4096;
    std::array<MixerCommand, kSize> slots_{};
    std::atomic<std::size_t> head_{0}, tail_{0};
};

} // namespace

struct AudioEngine::Engine {
    enum class OutputState { Unknown, Open, Closed, Failed };

    Engine(std::unique_ptr<AudioOutput> out, Options opts)
        : options(std::move(opts)), mixer(options.rate), output(std::move(out))
    {}

    const Options options;
    std::mutex mutex;
    std::condition_variable wake;    // the worker: something to do
    std::condition_variable changed; // callers: the output's or the synth's state changed, a thread ended

    // The mixer belongs to the audio callback while the device runs (from the worker's decision to
    // open it until its close returned), and to whoever holds the lock otherwise.
    Mixer mixer;
    CommandQueue queue;
    std::deque<MixerCommand> overflow; // what did not fit in the queue, in order
    bool deviceRunning = false;
    std::atomic<std::int64_t> lastPullNs{0}; // 0: no pull since the open
    std::atomic<std::int64_t> lastActiveNs{0};

    OutputState outputState = OutputState::Unknown;
    bool open = false; // running and not being closed
    bool wantOutput = false;
    bool inOutput = false; // the worker is in a call of the output, which may wait for the server
    // An output has opened in this run, or none was found and that was said: nothing more to say.
    bool outputKnown = false;
    std::int64_t openedNs = 0;
    Clock::time_point failedAt{};

    std::unique_ptr<Synth> synth;
    SynthState synthState = SynthState::None;
    std::shared_ptr<const Tune> pendingTune; // asked for before the synth was ready
    // The SoundFont of the last load that failed, as it was then (unset: missing).
    std::optional<std::pair<std::string, FileStamp>> failedFont;
    std::thread loader; // the last one started; it has ended or is ending once the state is not Loading

    struct Wave {
        int sound = 0; // the mixer's name for the file
        FileStamp stamp;
        std::shared_ptr<const Pcm> pcm; // null: does not decode (or not decoded yet)
        bool decoding = false;
        std::optional<Clock::time_point> playAsked; // play once decoded, if still fresh
        std::function<void()> failed;
    };
    std::map<std::string, Wave> waves;
    std::deque<std::string> toDecode;
    struct TuneFile {
        FileStamp stamp;
        std::shared_ptr<const Tune> tune;
    };
    std::map<std::string, TuneFile> tunes;
    // Replaced versions of files, kept until no output can be playing them.
    std::vector<std::shared_ptr<const void>> retired;

    bool stopping = false;
    int threads = 0; // the worker and the loader while they run

    // Last, so that it goes first: its close ends the pulls that render the mixer and the synth.
    std::unique_ptr<AudioOutput> output;

    // --- with the lock held ---

    void post(const MixerCommand& c)
    {
        if (!deviceRunning) {
            mixer.apply(c);
            return;
        }
        flushOverflow();
        if (!overflow.empty() || !queue.push(c))
            overflow.push_back(c);
    }
    void flushOverflow()
    {
        while (!overflow.empty() && queue.push(overflow.front()))
            overflow.pop_front();
    }
    bool mayOpen(Clock::time_point now) const
    {
        return outputState != OutputState::Failed || now - failedAt >= options.failedRetry;
    }
    // Something is to sound: keeps the output open, or asks the worker to open it.
    void touch()
    {
        lastActiveNs.store(nowNs());
        if (!open && !wantOutput && mayOpen(Clock::now())) {
            wantOutput = true;
            wake.notify_all();
        }
    }
    // Once the output no longer runs: what it did not take goes to the mixer directly.
    void drainQueue()
    {
        MixerCommand c;
        while (queue.next(c))
            mixer.apply(c);
        for (; !overflow.empty(); overflow.pop_front())
            mixer.apply(overflow.front());
    }
    // Nothing asked for before an output failed or was lost may sound later.
    void dropSounds()
    {
        mixer.apply(MixerCommand::of(MixerCommand::Kind::StopWaves));
        mixer.apply(MixerCommand::of(MixerCommand::Kind::SilenceNotes));
    }

    // Starts a loader for the synth, unless the SoundFont is the one that failed last and has not
    // changed since (still missing counts): that fails again at once. The state is None.
    static void startLoader(const std::shared_ptr<Engine>& e)
    {
        std::string font = soundFontPath();
        const FileStamp stamp = stampOf(font);
        if (e->failedFont && e->failedFont->first == font && e->failedFont->second == stamp) {
            e->synthState = SynthState::Failed;
            return;
        }
        // The last loader has set its state under the lock and only returns now.
        if (e->loader.joinable())
            e->loader.join();
        e->synthState = SynthState::Loading;
        ++e->threads;
        e->loader = std::thread([e, font = std::move(font), stamp] { e->loadSynth(font, stamp); });
    }

    // --- the threads ---

    void pull(float* samples, int frames)
    {
        mixer.render(samples, frames, &queue);
        const std::int64_t now = nowNs();
        lastPullNs.store(now);
        if (mixer.active())
            lastActiveNs.store(now);
    }

    void openOutput(std::unique_lock<std::mutex>& lock)
    {
        wantOutput = false;
        deviceRunning = true;
        mixer.start(static_cast<int>(options.rate * options.startSilence.count() / 1000));
        lastPullNs.store(0);
        openedNs = nowNs();
        lastActiveNs.store(openedNs); // a probe opens with nothing to play: it stays a moment too
        inOutput = true;
        lock.unlock();
        const bool opened = output->open(options.rate, options.bufferFrames,
                                         [this](float* samples, int frames) { pull(samples, frames); });
        lock.lock();
        inOutput = false;
        // Whatever asked for an output while this one opened has its answer now: it is open, or
        // the next try waits for retry() or failedRetry.
        wantOutput = false;
        bool sayNoOutput = false;
        if (opened) {
            open = true;
            outputKnown = true;
            outputState = OutputState::Open;
        } else {
            deviceRunning = false;
            drainQueue();
            dropSounds();
            sayNoOutput = !std::exchange(outputKnown, true);
            outputState = OutputState::Failed;
            failedAt = Clock::now();
        }
        changed.notify_all();
        if (sayNoOutput && options.noOutput) {
            lock.unlock();
            options.noOutput();
            lock.lock();
        }
    }

    void closeOutput(std::unique_lock<std::mutex>& lock, bool lost)
    {
        open = false;
        outputState = lost ? OutputState::Unknown : OutputState::Closed;
        inOutput = true;
        lock.unlock();
        output->close(); // no pull runs after this
        lock.lock();
        inOutput = false;
        deviceRunning = false;
        drainQueue();
        if (lost)
            dropSounds();
        retired.clear();
        changed.notify_all();
    }

    // Looks at the open output: closes it when lost or silent long enough. True when it did.
    bool watchOutput(std::unique_lock<std::mutex>& lock)
    {
        flushOverflow();
        // Never ask the output while holding the lock: it may wait for its server.
        inOutput = true;
        lock.unlock();
        bool lost = output->lost();
        lock.lock();
        inOutput = false;
        if (!open)
            return false;
        const std::int64_t now = nowNs();
        const std::int64_t lastPull = lastPullNs.load();
        const auto ns = [](auto d) { return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(); };
        if (lastPull == 0)
            lost = lost || now - openedNs >= ns(options.firstPull);
        else
            lost = lost || now - lastPull >= ns(options.stalled);
        // Silent long enough: counted once the output has pulled (before that nothing was heard).
        const bool idle = lastPull != 0 && now - lastActiveNs.load() >= ns(options.idleClose);
        if (!lost && !idle)
            return false;
        closeOutput(lock, lost);
        return true;
    }

    void decodeNext(std::unique_lock<std::mutex>& lock)
    {
        const std::string path = toDecode.front();
        toDecode.pop_front();
        const FileStamp stamp = waves[path].stamp;
        lock.unlock();
        std::shared_ptr<const Pcm> pcm = decodeWave(path, options.rate, options.maxWaveBytes, options.maxWaveSeconds);
        lock.lock();
        Wave& w = waves[path];
        if (!(w.stamp == stamp))
            return; // changed again meanwhile: its new version is in the queue
        if (w.pcm)
            retired.push_back(w.pcm);
        w.pcm = pcm;
        w.decoding = false;
        const auto asked = std::exchange(w.playAsked, std::nullopt);
        std::function<void()> failed = std::exchange(w.failed, nullptr);
        if (pcm && asked && Clock::now() - *asked < options.freshFor && (open || mayOpen(Clock::now()))) {
            post(MixerCommand::playWave(w.sound, pcm.get()));
            touch();
        }
        if (!pcm && failed) {
            lock.unlock();
            failed();
            lock.lock();
        }
    }

    // The loader's work: the SoundFont `font` as it was when the load was asked for (`stamp`).
    void loadSynth(const std::string& font, const FileStamp& stamp)
    {
        auto made = std::make_unique<Synth>(options.rate);
        const AudioResult result = options.loadSynth ? options.loadSynth(*made) : made->open();
        std::lock_guard lock(mutex);
        if (result != kAudioOk) {
            synthState = SynthState::Failed;
            failedFont.emplace(font, stamp);
            pendingTune.reset();
        } else {
            synth = std::move(made);
            post(MixerCommand::setSynth(synth.get()));
            synthState = SynthState::Ready;
            if (pendingTune) {
                post(MixerCommand::startTune(pendingTune.get()));
                pendingTune.reset();
                touch();
            }
        }
        --threads;
        changed.notify_all();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (open) {
                if (watchOutput(lock))
                    continue;
            } else if (wantOutput) {
                openOutput(lock);
                continue;
            }
            if (!toDecode.empty()) {
                decodeNext(lock);
                continue;
            }
            if (open)
                wake.wait_for(lock, options.watch);
            else if (!stopping && !wantOutput && toDecode.empty())
                wake.wait(lock);
        }
        if (open)
            closeOutput(lock, false);
        --threads;
        changed.notify_all();
    }
};

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output) : AudioEngine(std::move(output), Options{}) {}

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output, Options options)
    : engine_(std::make_shared<Engine>(std::move(output), std::move(options)))
{
    engine_->threads = 1;
    worker_ = std::thread([e = engine_] { e->run(); });
}

AudioEngine::~AudioEngine()
{
    Engine& e = *engine_;
    std::unique_lock lock(e.mutex);
    e.stopping = true;
    e.wake.notify_all();
    // The worker closes the output on its way out. A thread still waiting for the sound server
    // after a moment is left behind; it keeps what it uses and lets it go when it ends.
    const bool ended = e.changed.wait_for(lock, e.options.exitWait, [&e] { return e.threads == 0; });
    std::thread loader = std::move(e.loader);
    lock.unlock();
    for (std::thread* t : {&loader, &worker_}) {
        if (t->joinable())
            ended ? t->join() : t->detach();
    }
}

// --- wave effects ---

bool AudioEngine::playWave(const std::string& path, std::function<void()> failed)
{
    const FileStamp stamp = stampOf(path);
    if (stamp.size < 0 || static_cast<std::uint64_t>(stamp.size) > engine_->options.maxWaveBytes)
        return false;
    Engine& e = *engine_;
    std::lock_guard lock(e.mutex);
    auto [it, added] = e.waves.try_emplace(path);
    Engine::Wave& w = it->second;
    if (added)
        w.sound = static_cast<int>(e.waves.size());
    if (!(w.stamp == stamp)) {
        // New, or changed since it was read: read again, and play once read.
        w.stamp = stamp;
        w.decoding = true;
        e.toDecode.push_back(path);
    }
    if (w.decoding) {
        w.playAsked = Clock::now();
        if (failed)
            w.failed = std::move(failed);
        e.wake.notify_all();
        return true;
    }
    if (!w.pcm)
        return false;
    if (!e.open && !e.mayOpen(Clock::now()))
        return true; // no output: the sound is played into nothing, as on a machine without one
    e.post(MixerCommand::playWave(w.sound, w.pcm.get()));
    e.touch();
    return true;
}

// --- the synth ---

void AudioEngine::prepareSynth()
{
    std::lock_guard lock(engine_->mutex);
    if (engine_->synthState == SynthState::None && !engine_->stopping)
        Engine::startLoader(engine_);
}

AudioEngine::SynthState AudioEngine::synthState() const
{
    std::lock_guard lock(engine_->mutex);
    return engine_->synthState;
}

void AudioEngine::shortMsg(std::uint32_t msg)
{
    Engine& e = *engine_;
    std::lock_guard lock(e.mutex);
    if (e.synthState != SynthState::Ready)
        return;
    const ShortMsg m = ShortMsg::unpack(msg);
    const bool sounds = m.kind() == 0x90 && m.status < 0xF0 && m.data2 > 0;
    if (sounds && !e.open && !e.mayOpen(Clock::now()))
        return; // no output to hear it on; held until one turns up it would sound stale
    e.post(MixerCommand::midi(msg));
    if (sounds)
        e.touch();
}

void AudioEngine::silenceNotes()
{
    std::lock_guard lock(engine_->mutex);
    if (engine_->synth)
        engine_->post(MixerCommand::of(MixerCommand::Kind::SilenceNotes));
}

AudioResult AudioEngine::loadTune(const std::string& path)
{
    Engine& e = *engine_;
    const FileStamp now = stampOf(path);
    {
        std::lock_guard lock(e.mutex);
        const auto it = e.tunes.find(path);
        if (it != e.tunes.end() && it->second.stamp == now)
            return it->second.tune ? kAudioOk : kAudioBadFile;
    }
    // Read here, on the caller's thread: the tune is a few kilobytes, and the audio callback must
    // never parse it. Kept with the stamp of what was read, which a change since the line above
    // makes another than `now`.
    FileStamp read = now;
    std::optional<Tune> parsed = now.size >= 0 ? kv::loadTune(path, e.options.rate, &read) : std::nullopt;
    std::lock_guard lock(e.mutex);
    Engine::TuneFile& t = e.tunes[path];
    if (t.tune)
        e.retired.push_back(t.tune);
    t = {read, parsed ? std::make_shared<const Tune>(std::move(*parsed)) : nullptr};
    return t.tune ? kAudioOk : kAudioBadFile;
}

AudioResult AudioEngine::startTune(const std::string& path)
{
    if (const AudioResult read = loadTune(path); read != kAudioOk)
        return read;
    Engine& e = *engine_;
    std::lock_guard lock(e.mutex);
    const std::shared_ptr<const Tune> tune = e.tunes[path].tune;
    if (!tune)
        return kAudioBadFile; // changed and broken since the line above
    if (e.synthState == SynthState::None && !e.stopping)
        Engine::startLoader(engine_);
    switch (e.synthState) {
    case SynthState::Ready:
        e.post(MixerCommand::startTune(tune.get()));
        e.touch();
        return kAudioOk;
    case SynthState::Failed: return kAudioNoSoundFont;
    case SynthState::None:
    case SynthState::Loading: break;
    }
    e.pendingTune = tune;
    return kAudioOk;
}

void AudioEngine::stopTune()
{
    std::lock_guard lock(engine_->mutex);
    engine_->pendingTune.reset();
    if (engine_->synth)
        engine_->post(MixerCommand::of(MixerCommand::Kind::StopTune));
}

// --- the output ---

AudioResult AudioEngine::probeOutput()
{
    using OutputState = Engine::OutputState;
    Engine& e = *engine_;
    std::unique_lock lock(e.mutex);
    if (e.outputState == OutputState::Open || e.outputState == OutputState::Closed)
        return kAudioOk;
    if (!e.mayOpen(Clock::now()))
        return kAudioNoOutput;
    if (!e.open && !e.wantOutput) {
        e.wantOutput = true;
        e.wake.notify_all();
    }
    // The worker is waiting for the sound server already: the output comes when it answers, and
    // what is played meanwhile waits for it. Nobody waits for the server on the caller's thread.
    if (e.inOutput)
        return kAudioOk;
    const bool answered = e.changed.wait_for(lock, e.options.probeWait, [&e] {
        return !e.wantOutput && !e.inOutput && e.outputState != OutputState::Unknown;
    });
    // No answer in time: a slow server is not a missing one.
    return answered && e.outputState == OutputState::Failed ? kAudioNoOutput : kAudioOk;
}

void AudioEngine::retry()
{
    std::lock_guard lock(engine_->mutex);
    if (engine_->outputState == Engine::OutputState::Failed)
        engine_->outputState = Engine::OutputState::Unknown;
    if (engine_->synthState == SynthState::Failed)
        engine_->synthState = SynthState::None;
}

} // namespace kv
