#include "platform/audio/system_audio.h"

#include <QApplication>
#include <QLibrary>

#include <cstdlib>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_out.h"
#include "platform/audio/music_player.h"
#include "platform/audio/wave_player.h"

namespace kv {
namespace {

// The system's default sound, asked for from any thread: it sounds from the window thread.
void beep()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

using MakeOutputs = void (*)(void (*)(), WavePlayer**, MusicPlayer**, MidiOut**);

// The module's factory, loaded at the first call and kept to the end of the process (its objects
// and threads may outlive everything else); null when there is no module.
MakeOutputs moduleFactory()
{
    static QLibrary* const library = new QLibrary; // never unloaded
    static const MakeOutputs make = [] {
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString& path : {dir + QStringLiteral("/kvadrik-audio.so"),
                                    dir + QStringLiteral("/" KVADRIK_AUDIO_MODULE_FROM_BIN "/kvadrik-audio.so")}) {
            library->setFileName(path);
            if (library->load())
                return reinterpret_cast<MakeOutputs>(library->resolve("kvadrik_audio_outputs"));
        }
        return MakeOutputs{};
    }();
    return make;
}

} // namespace

// The three outputs in one stand-in that makes the real ones from the module at its first call.
class ModuleOutputs final : public WavePlayer, public MusicPlayer, public MidiOut {
public:
    // WavePlayer
    void play(const std::string& path, WaveFallback fallback) override
    {
        if (load())
            waves_->play(path, fallback);
        else if (fallback == WaveFallback::Beep)
            beep();
    }
    // MusicPlayer
    void prepare() override
    {
        if (load())
            music_->prepare();
    }
    AudioResult open(const std::string& path) override { return load() ? music_->open(path) : kAudioNoOutput; }
    AudioResult play(const std::string& path) override { return load() ? music_->play(path) : kAudioNoOutput; }
    AudioResult close(const std::string& path) override { return load() ? music_->close(path) : kAudioNotOpen; }
    // MidiOut
    int deviceCount() override { return load() ? midi_->deviceCount() : 0; }
    std::string deviceName(int id) override { return load() ? midi_->deviceName(id) : std::string(); }
    AudioResult open(int id) override
    {
        if (load())
            return midi_->open(id);
        return id == kMidiMapper ? kAudioNoOutput : kAudioBadDevice;
    }
    void shortMsg(std::uint32_t msg) override
    {
        if (load())
            midi_->shortMsg(msg);
    }
    AudioResult close() override { return load() ? midi_->close() : kAudioOk; }

private:
    bool load()
    {
        if (!tried_) {
            tried_ = true;
            if (const MakeOutputs make = moduleFactory()) {
                WavePlayer* waves = nullptr;
                MusicPlayer* music = nullptr;
                MidiOut* midi = nullptr;
                make(&beep, &waves, &music, &midi);
                waves_.reset(waves);
                music_.reset(music);
                midi_.reset(midi);
            }
        }
        return waves_ && music_ && midi_;
    }

    bool tried_ = false;
    std::unique_ptr<WavePlayer> waves_;
    std::unique_ptr<MusicPlayer> music_;
    std::unique_ptr<MidiOut> midi_;
};

SystemAudio::SystemAudio()
    : outputs_(std::make_unique<ModuleOutputs>()), previousWaves_(setWavePlayer(outputs_.get())),
      previousMusic_(setMusicPlayer(outputs_.get())), previousMidi_(setMidiOut(outputs_.get()))
{}

SystemAudio::~SystemAudio()
{
    setWavePlayer(previousWaves_);
    setMusicPlayer(previousMusic_);
    setMidiOut(previousMidi_);
}

bool SystemAudio::moduleAvailable() { return moduleFactory() != nullptr; }

void SystemAudio::prepareEnvironment()
{
    // How much sound a PulseAudio server (or PipeWire's, which speaks its protocol) keeps ahead of
    // what plays: SDL would ask for one buffer of the output, too little for a busy machine. 40 ms
    // (the output's buffer a quarter of it, AudioEngine::Options) plays the tune on a machine with
    // half its processors busy as a plain PulseAudio client does; make bench gives a piano key's
    // latency with it. A latency the user set is left alone.
    setenv("PULSE_LATENCY_MSEC", "40", 0);
}

} // namespace kv
