#pragma once
// The program's wave player, music player and MIDI output, all three on one AudioEngine: the
// program's single audio output mixing the wave effects with the built-in synth. The MIDI output
// also reaches the ALSA sequencer's ports, which play outside the program.
#include <functional>
#include <memory>

#include "platform/audio/alsa_midi_ports.h"
#include "platform/audio/midi_out.h"
#include "platform/audio/music_player.h"
#include "platform/audio/wave_player.h"

namespace kv {

class AudioEngine;

// The engine the program's outputs share: made with the real sound device at the first call,
// gone with the last output that holds it.
std::shared_ptr<AudioEngine> sharedAudioEngine();

class EngineWavePlayer : public WavePlayer {
public:
    // `defaultSound` is the system's default sound, for WaveFallback::Beep. It may be called from
    // the engine's thread (a file found not to decode only once it was read there).
    EngineWavePlayer(std::shared_ptr<AudioEngine> engine, std::function<void()> defaultSound);
    void play(const std::string& path, WaveFallback fallback) override;

private:
    std::shared_ptr<AudioEngine> engine_;
    std::function<void()> defaultSound_;
};

class EngineMusicPlayer : public MusicPlayer {
public:
    explicit EngineMusicPlayer(std::shared_ptr<AudioEngine> engine);
    ~EngineMusicPlayer() override;
    EngineMusicPlayer(const EngineMusicPlayer&) = delete;
    EngineMusicPlayer& operator=(const EngineMusicPlayer&) = delete;

    void prepare() override;
    // Opening reads the file and readies the synth without waiting for it; every open is a new
    // chance for an output or a SoundFont that failed before.
    AudioResult open(const std::string& path) override;
    AudioResult play(const std::string& path) override;
    AudioResult close(const std::string& path) override;

private:
    std::shared_ptr<AudioEngine> engine_;
    std::string path_;
    bool open_ = false;
};

class EngineMidiOut : public MidiOut {
public:
    explicit EngineMidiOut(std::shared_ptr<AudioEngine> engine);
    ~EngineMidiOut() override;
    EngineMidiOut(const EngineMidiOut&) = delete;
    EngineMidiOut& operator=(const EngineMidiOut&) = delete;

    int deviceCount() override;
    std::string deviceName(int id) override;
    // The mapper: readies the synth without waiting for it, and says whether there is a SoundFont
    // and an output (kAudioNoSoundFont, kAudioNoOutput) as far as that is known without waiting
    // for a sound server (AudioEngine::probeOutput); notes played while the output opens are heard
    // once it is open.
    AudioResult open(int id) override;
    void shortMsg(std::uint32_t msg) override;
    AudioResult close() override;

private:
    AlsaMidiPorts& ports();

    std::shared_ptr<AudioEngine> engine_;
    std::unique_ptr<AlsaMidiPorts> ports_; // connected to the sequencer at first use
    bool mapperOpen_ = false;
};

} // namespace kv
