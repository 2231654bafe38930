#include "platform/audio/audio_engine.h"

#include <utility>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/synth.h"
#include "platform/audio/wave_file.h"

namespace kv {

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output) : AudioEngine(std::move(output), Options{}) {}

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output, Options options)
    : options_(std::move(options)), output_(std::move(output)), worker_([this] { run(); })
{}

AudioEngine::~AudioEngine()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join(); // closes the output on its way out: nothing renders after this
    if (loader_.joinable())
        loader_.join(); // a SoundFont still loading is waited for; it cannot be cut short
    mixer_.setSynth(nullptr);
}

// --- worker ---

void AudioEngine::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = Clock::now();
        if (open_) {
            // Never ask the output while holding the lock its audio thread renders under.
            lock.unlock();
            bool lost = output_->lost();
            lock.lock();
            lost = lost || now - lastPull_ >= options_.stalled;
            if (lost || now - lastActive_ >= options_.idleClose) {
                closeOutput(lock, lost);
                continue;
            }
        } else if (wantOutput_) {
            // The output comes first: a caller may be waiting for it, and a synth is of no use
            // without one.
            openOutput(lock);
            continue;
        }
        if (synthState_ == SynthState::Wanted && outputState_ != OutputState::Failed) {
            // A thread of its own: sounds keep their output while a large SoundFont loads.
            synthState_ = SynthState::Loading;
            if (loader_.joinable()) {
                lock.unlock();
                loader_.join(); // a load that failed before; it has ended
                lock.lock();
            }
            loader_ = std::thread([this] { loadSynth(); });
            continue;
        }
        if (open_)
            wake_.wait_for(lock, options_.watch);
        else
            wake_.wait(lock);
    }
    if (open_)
        closeOutput(lock, false);
}

void AudioEngine::loadSynth()
{
    auto synth = std::make_unique<Synth>(options_.rate);
    const int result = options_.loadSynth ? options_.loadSynth(*synth) : synth->open();
    std::lock_guard lock(mutex_);
    if (result != kAudioOk) {
        synthState_ = SynthState::Failed;
        pendingTune_.reset();
    } else {
        synth_ = std::move(synth);
        mixer_.setSynth(synth_.get());
        synthState_ = SynthState::Ready;
        if (pendingTune_) {
            synth_->startTune(*pendingTune_);
            pendingTune_.reset();
            touch();
        }
    }
    changed_.notify_all();
}

void AudioEngine::openOutput(std::unique_lock<std::mutex>& lock)
{
    wantOutput_ = false;
    lock.unlock();
    const bool opened = output_->open(options_.rate, options_.bufferFrames,
                                      [this](float* samples, int frames) { pull(samples, frames); });
    lock.lock();
    const auto now = Clock::now();
    if (opened) {
        open_ = true;
        outputState_ = OutputState::Open;
        // A probe opens with nothing to play: the output stays for a moment, as after a sound.
        lastActive_ = now;
        lastPull_ = now;
    } else {
        const bool first = outputState_ != OutputState::Failed;
        outputState_ = OutputState::Failed;
        failedAt_ = now;
        // Nothing asked for now may sound later, when an output turns up.
        mixer_.stopWaves();
        if (synth_)
            synth_->allSoundsOff();
        if (first && options_.noOutput)
            options_.noOutput();
    }
    changed_.notify_all();
}

void AudioEngine::closeOutput(std::unique_lock<std::mutex>& lock, bool lost)
{
    open_ = false;
    outputState_ = lost ? OutputState::Unknown : OutputState::Closed;
    // The audio thread may be waiting for the lock to render one more buffer; let it, then join it.
    lock.unlock();
    output_->close();
    lock.lock();
    changed_.notify_all();
}

void AudioEngine::pull(float* samples, int frames)
{
    std::lock_guard lock(mutex_);
    mixer_.render(samples, frames);
    lastPull_ = Clock::now();
    if (mixer_.active())
        lastActive_ = lastPull_;
}

bool AudioEngine::mayOpen(Clock::time_point now) const
{
    return outputState_ != OutputState::Failed || now - failedAt_ >= options_.failedRetry;
}

void AudioEngine::touch()
{
    const auto now = Clock::now();
    lastActive_ = now;
    if (!open_ && !wantOutput_ && mayOpen(now)) {
        wantOutput_ = true;
        wake_.notify_one();
    }
}

// --- wave effects ---

bool AudioEngine::playWave(const std::string& path)
{
    std::shared_ptr<const Pcm> sound;
    bool known = false;
    {
        std::lock_guard lock(mutex_);
        if (auto it = waves_.find(path); it != waves_.end()) {
            known = true;
            sound = it->second;
        }
    }
    if (!known) {
        // Decoded outside the lock: the audio callback never waits for a file.
        sound = decodeWave(path, options_.rate);
        std::lock_guard lock(mutex_);
        waves_.emplace(path, sound);
    }
    if (!sound)
        return false;
    std::lock_guard lock(mutex_);
    if (!open_ && !mayOpen(Clock::now()))
        return true; // no output: the sound is played into nothing, as on a machine without one
    mixer_.play(path, std::move(sound));
    touch();
    return true;
}

// --- the synth ---

void AudioEngine::prepareSynth()
{
    std::lock_guard lock(mutex_);
    if (synthState_ == SynthState::None) {
        synthState_ = SynthState::Wanted;
        wake_.notify_one();
    }
}

AudioEngine::SynthState AudioEngine::synthState() const
{
    std::lock_guard lock(mutex_);
    return synthState_;
}

void AudioEngine::shortMsg(std::uint32_t msg)
{
    std::lock_guard lock(mutex_);
    if (synthState_ != SynthState::Ready)
        return;
    const ShortMsg m = ShortMsg::unpack(msg);
    const bool sounds = m.kind() == 0x90 && m.status < 0xF0 && m.data2 > 0;
    if (sounds && !open_ && !mayOpen(Clock::now()))
        return; // no output to hear it on; held until one turns up it would sound stale
    synth_->shortMsg(msg);
    if (sounds)
        touch();
}

void AudioEngine::silenceNotes()
{
    std::lock_guard lock(mutex_);
    if (synth_)
        synth_->allSoundsOff();
}

int AudioEngine::startTune(const std::string& path)
{
    if (!looksLikeMidiFile(path))
        return kAudioBadFile;
    std::lock_guard lock(mutex_);
    switch (synthState_) {
    case SynthState::Ready: {
        const int result = synth_->startTune(path);
        touch();
        return result;
    }
    case SynthState::Failed: return kAudioNoSoundFont;
    case SynthState::None:
        synthState_ = SynthState::Wanted;
        wake_.notify_one();
        break;
    case SynthState::Wanted:
    case SynthState::Loading: break;
    }
    pendingTune_ = path;
    return kAudioOk;
}

void AudioEngine::stopTune()
{
    std::lock_guard lock(mutex_);
    pendingTune_.reset();
    if (synth_)
        synth_->stopTune();
}

bool AudioEngine::tuneFinished() const
{
    std::lock_guard lock(mutex_);
    return synth_ && !pendingTune_ && synth_->tuneFinished();
}

// --- the output ---

int AudioEngine::probeOutput()
{
    std::unique_lock lock(mutex_);
    if (outputState_ == OutputState::Open || outputState_ == OutputState::Closed)
        return kAudioOk;
    if (!mayOpen(Clock::now()))
        return kAudioNoOutput;
    if (!open_) {
        wantOutput_ = true;
        wake_.notify_one();
    }
    const bool answered = changed_.wait_for(lock, options_.probeWait,
                                            [this] { return outputState_ != OutputState::Unknown && !wantOutput_; });
    // No answer in time: a slow server is not a missing one.
    return answered && outputState_ == OutputState::Failed ? kAudioNoOutput : kAudioOk;
}

AudioEngine::OutputState AudioEngine::outputState() const
{
    std::lock_guard lock(mutex_);
    return outputState_;
}

void AudioEngine::retry()
{
    std::lock_guard lock(mutex_);
    if (outputState_ == OutputState::Failed)
        outputState_ = OutputState::Unknown;
    if (synthState_ == SynthState::Failed)
        synthState_ = SynthState::None;
}

} // namespace kv
