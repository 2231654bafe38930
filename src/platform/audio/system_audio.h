#pragma once
// The program's real sound and MIDI outputs, installed as wavePlayer(), musicPlayer() and
// midiOut() while this object lives. main() creates one after the QApplication (library
// kvadrik_audio_system). Making it opens and loads nothing: the outputs live in a module of their
// own (kvadrik-audio.so, beside the program or in <libdir>/kvadrik) loaded at the first call of
// any of them, and share one audio output that opens at the first sound (engine_outputs.h).
// Without the module or without a device (no sound server, no sound card, no ALSA sequencer)
// everything stays silent; the result codes say so, and the program says it once on the terminal.
// A wave asked to beep still beeps.
#include <memory>

namespace kv {

class ModuleOutputs;
class WavePlayer;
class MusicPlayer;
class MidiOut;

class SystemAudio {
public:
    SystemAudio();
    ~SystemAudio();
    SystemAudio(const SystemAudio&) = delete;
    SystemAudio& operator=(const SystemAudio&) = delete;

    // Whether the module can be loaded: the test of a program without its module skips where one is.
    static bool moduleAvailable();

    // Sets what the sound libraries take from the environment; main() calls it first, while the
    // program has one thread (the environment is not safe to change beside other threads).
    static void prepareEnvironment();

private:
    std::unique_ptr<ModuleOutputs> outputs_;
    WavePlayer* previousWaves_;
    MusicPlayer* previousMusic_;
    MidiOut* previousMidi_;
};

} // namespace kv
