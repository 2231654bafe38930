/*
 * Puts the program's wave player, music player and MIDI output on one engine, which
 * sharedAudioEngine() holds only weakly: it is built at the first call and ends with the last
 * output holding it. Waves go straight to the engine, with the default sound for any file it
 * refuses. The music player keeps one open tune path and maps open, play and close onto loadTune,
 * startTune and stopTune. The MIDI output sends the mapper's messages to the engine's synth and
 * those for any other id to ALSA ports. Opening a tune or the mapper calls retry() before
 * prepareSynth(), then checks the SoundFont file itself.
 */
#include "platform/audio/engine_outputs.h"

#include <cstdio>
#include <mutex>

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/sdl_output.h"
#include "platform/audio/synth.h"

namespace kv {

std::shared_ptr<AudioEngine> sharedAudioEngine()
{
    // The mutex keeps two first callers from building two engines; the weak pointer lets the
    // engine end once the last output lets it go.
    static std::mutex mutex;
    static std::weak_ptr<AudioEngine> shared;
    std::lock_guard lock(mutex);
    auto engine = shared.lock();
    if (!engine) {
        AudioEngine::Options options;
        options.noOutput = [] {
            std::fputs("kvadrik: no sound output found (PipeWire, PulseAudio or ALSA); playing without sound\n",
                       stderr);
        };
        engine = std::make_shared<AudioEngine>(std::make_unique<SdlOutput>(), std::move(options));
        shared = engine;
    }
    return engine;
}

// --- waves ---

EngineWavePlayer::EngineWavePlayer(std::shared_ptr<AudioEngine> engine, std::function<void()> defaultSound)
    : engine_(std::move(engine)), defaultSound_(std::move(defaultSound))
{}

void EngineWavePlayer::play(const std::string& path, WaveFallback fallback)
{
    // The default sound is passed on only when a beep is asked for and there is one: a file the
    // engine refuses at once beeps here, one that fails to decode later beeps on the engine's
    // thread.
    const bool beep = fallback == WaveFallback::Beep && defaultSound_;
    if (!engine_->playWave(path, beep ? defaultSound_ : nullptr) && beep)
        defaultSound_();
}

// --- music ---

EngineMusicPlayer::EngineMusicPlayer(std::shared_ptr<AudioEngine> engine) : engine_(std::move(engine)) {}

EngineMusicPlayer::~EngineMusicPlayer()
{
    // The engine is shared, so the tune is stopped only if this player opened one.
    if (open_)
        engine_->stopTune();
}

void EngineMusicPlayer::prepare() { engine_->prepareSynth(); }

AudioResult EngineMusicPlayer::open(const std::string& path)
{
    // Opening the path already open does nothing, so a tune that plays keeps playing.
    if (open_ && path == path_)
        return kAudioOk;
    if (open_)
        close(path_);
    // A file that does not read returns before the synth or output is touched.
    if (const AudioResult read = engine_->loadTune(path); read != kAudioOk)
        return read;
    // retry() comes before prepareSynth() so that a synth load or output open that failed before
    // is tried again.
    engine_->retry();
    engine_->prepareSynth();
    // The SoundFont is checked here without waiting for the loader; on failure open_ stays false,
    // so the next play opens again.
    if (!soundFontIsWhole(soundFontPath()))
        return kAudioNoSoundFont;
    path_ = path;
    open_ = true;
    return kAudioOk;
}

AudioResult EngineMusicPlayer::play(const std::string& path)
{
    // play("b.mid") while "a.mid" is open goes through open(), which closes "a.mid" first.
    if (!open_ || path != path_) {
        if (const AudioResult code = open(path); code != kAudioOk)
            return code;
    }
    return engine_->startTune(path_);
}

AudioResult EngineMusicPlayer::close(const std::string& path)
{
    // Closing a path other than the open one is refused and changes nothing.
    if (!open_ || path != path_)
        return kAudioNotOpen;
    engine_->stopTune();
    open_ = false;
    path_.clear();
    return kAudioOk;
}

// --- MIDI ---

EngineMidiOut::EngineMidiOut(std::shared_ptr<AudioEngine> engine) : engine_(std::move(engine)) {}

EngineMidiOut::~EngineMidiOut() { close(); }

AlsaMidiPorts& EngineMidiOut::ports()
{
    // The sequencer is reached only when ports are listed or opened, never for the mapper alone.
    if (!ports_)
        ports_ = std::make_unique<AlsaMidiPorts>();
    return *ports_;
}

int EngineMidiOut::deviceCount() { return ports().count(); }

std::string EngineMidiOut::deviceName(int id) { return ports().name(id); }

AudioResult EngineMidiOut::open(int id)
{
    // Closing first silences the synth's notes when the mapper was open, so moving to a port
    // leaves none hanging.
    close();
    if (id != kMidiMapper)
        return ports().open(id);
    engine_->retry();
    engine_->prepareSynth();
    if (!soundFontIsWhole(soundFontPath()))
        return kAudioNoSoundFont;
    // probeOutput() waits at most probeWait; the mapper counts as open only on kAudioOk, so after
    // a failure shortMsg drops every message.
    const AudioResult result = engine_->probeOutput();
    mapperOpen_ = result == kAudioOk;
    return result;
}

void EngineMidiOut::shortMsg(std::uint32_t msg)
{
    // The mapper comes first; with neither the mapper nor a port open, the message is dropped.
    if (mapperOpen_)
        engine_->shortMsg(msg);
    else if (ports_ && ports_->isOpen())
        ports_->send(msg);
}

AudioResult EngineMidiOut::close()
{
    // Only channels 0-15 are silenced, so a tune played by the music player goes on.
    if (mapperOpen_)
        engine_->silenceNotes();
    mapperOpen_ = false;
    if (ports_)
        ports_->close();
    return kAudioOk;
}

} // namespace kv
