// The real outputs, built as a module of their own that the program loads at the first sound
// (see system_audio.cpp): SDL's audio, FluidSynth, RtMidi and the libraries behind them then cost
// nothing at start-up. All three share one engine, the program's one audio output.
#include "platform/audio/engine_outputs.h"

#define KV_AUDIO_EXPORT extern "C" __attribute__((visibility("default")))

// Makes the three outputs; the caller owns them. `defaultSound` may be called from any thread.
KV_AUDIO_EXPORT void kvadrik_audio_outputs(void (*defaultSound)(), kv::WavePlayer** waves, kv::MusicPlayer** music,
                                           kv::MidiOut** midi)
{
    const auto engine = kv::sharedAudioEngine();
    *waves = new kv::EngineWavePlayer(engine, defaultSound);
    *music = new kv::EngineMusicPlayer(engine);
    *midi = new kv::EngineMidiOut(engine);
}
