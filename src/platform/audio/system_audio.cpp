#include "platform/audio/system_audio.h"

#include <QApplication>
#include <QLibrary>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_out.h"
#include "platform/audio/music_player.h"
#include "platform/audio/wave_player.h"

namespace kv {
namespace {

// The module, loaded once at the first call that needs it and kept to the end of the process.
class AudioModule {
public:
    static AudioModule& instance()
    {
        static AudioModule* module = new AudioModule; // never unloaded: its objects may outlive us
        return *module;
    }

    template <class T, class... Args> std::unique_ptr<T> make(const char* factory, Args... args)
    {
        if (!loaded())
            return nullptr;
        using Make = T* (*)(Args...);
        auto make = reinterpret_cast<Make>(library_.resolve(factory));
        return std::unique_ptr<T>(make ? make(args...) : nullptr);
    }

    bool loaded()
    {
        if (!tried_) {
            tried_ = true;
            const QString dir = QCoreApplication::applicationDirPath();
            for (const QString& path : {dir + QStringLiteral("/kvadrik-audio.so"),
                                        dir + QStringLiteral("/" KVADRIK_AUDIO_MODULE_FROM_BIN "/kvadrik-audio.so")}) {
                library_.setFileName(path);
                if (library_.load())
                    break;
            }
        }
        return library_.isLoaded();
    }

private:
    QLibrary library_;
    bool tried_ = false;
};

void beep()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

// Each output stands in for the real one and makes it at its first call.
class LazyWavePlayer : public WavePlayer {
public:
    void play(const std::string& path, WaveFallback fallback) override
    {
        if (!tried_) {
            tried_ = true;
            real_ = AudioModule::instance().make<WavePlayer>("kvadrik_audio_wave_player", &beep);
        }
        if (real_)
            real_->play(path, fallback);
        else if (fallback == WaveFallback::Beep)
            beep();
    }

private:
    std::unique_ptr<WavePlayer> real_;
    bool tried_ = false;
};

class LazyMusicPlayer : public MusicPlayer {
public:
    void prepare() override
    {
        if (real())
            real_->prepare();
    }
    int open(const std::string& path) override { return real() ? real_->open(path) : kAudioNoOutput; }
    int play(const std::string& path) override { return real() ? real_->play(path) : kAudioNoOutput; }
    int close(const std::string& path) override { return real() ? real_->close(path) : kAudioNotOpen; }
    bool finished() const override { return real_ && real_->finished(); }

private:
    MusicPlayer* real()
    {
        if (!tried_) {
            tried_ = true;
            real_ = AudioModule::instance().make<MusicPlayer>("kvadrik_audio_music_player");
        }
        return real_.get();
    }
    std::unique_ptr<MusicPlayer> real_;
    bool tried_ = false;
};

class LazyMidiOut : public MidiOut {
public:
    int deviceCount() override { return real() ? real_->deviceCount() : 0; }
    std::string deviceName(int id) override { return real() ? real_->deviceName(id) : std::string(); }
    int open(int id) override
    {
        if (real())
            return real_->open(id);
        return id == kMidiMapper ? kAudioNoOutput : kAudioBadDevice;
    }
    void shortMsg(std::uint32_t msg) override
    {
        if (real_)
            real_->shortMsg(msg);
    }
    int close() override { return real_ ? real_->close() : kAudioOk; }

private:
    MidiOut* real()
    {
        if (!tried_) {
            tried_ = true;
            real_ = AudioModule::instance().make<MidiOut>("kvadrik_audio_midi_out");
        }
        return real_.get();
    }
    std::unique_ptr<MidiOut> real_;
    bool tried_ = false;
};

} // namespace

SystemAudio::SystemAudio()
    : waves_(std::make_unique<LazyWavePlayer>()), music_(std::make_unique<LazyMusicPlayer>()),
      midi_(std::make_unique<LazyMidiOut>())
{
    previousWaves_ = setWavePlayer(waves_.get());
    previousMusic_ = setMusicPlayer(music_.get());
    previousMidi_ = setMidiOut(midi_.get());
}

SystemAudio::~SystemAudio()
{
    setWavePlayer(previousWaves_);
    setMusicPlayer(previousMusic_);
    setMidiOut(previousMidi_);
}

bool SystemAudio::moduleAvailable() { return AudioModule::instance().loaded(); }

} // namespace kv
