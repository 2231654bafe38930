#pragma once
// The program's real sound and MIDI outputs, installed as wavePlayer(), musicPlayer() and
// midiOut() while this object lives. main() creates one after the QApplication.
#include <memory>

namespace kv {

class QtWavePlayer;
class SynthMusicPlayer;
class SystemMidiOut;
class WavePlayer;
class MusicPlayer;
class MidiOut;

class SystemAudio {
public:
    SystemAudio();
    ~SystemAudio();
    SystemAudio(const SystemAudio&) = delete;
    SystemAudio& operator=(const SystemAudio&) = delete;

private:
    std::unique_ptr<QtWavePlayer> waves_;
    std::unique_ptr<SynthMusicPlayer> music_;
    std::unique_ptr<SystemMidiOut> midi_;
    WavePlayer* previousWaves_ = nullptr;
    MusicPlayer* previousMusic_ = nullptr;
    MidiOut* previousMidi_ = nullptr;
};

} // namespace kv
