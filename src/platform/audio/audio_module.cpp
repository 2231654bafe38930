// The real outputs, built as a module of their own that the program loads at the first sound
// (see system_audio.cpp): SDL's audio, FluidSynth, RtMidi and the libraries behind them then cost
// nothing at start-up. All three share one engine, the program's one audio output.
#include "platform/audio/engine_outputs.h"

#define KV_AUDIO_EXPORT extern "C" __attribute__((visibility("default")))

KV_AUDIO_EXPORT kv::WavePlayer* kvadrik_audio_wave_player(void (*defaultSound)())
{
    return new kv::EngineWavePlayer(kv::sharedAudioEngine(), defaultSound);
}
KV_AUDIO_EXPORT kv::MusicPlayer* kvadrik_audio_music_player()
{
    return new kv::EngineMusicPlayer(kv::sharedAudioEngine());
}
KV_AUDIO_EXPORT kv::MidiOut* kvadrik_audio_midi_out() { return new kv::EngineMidiOut(kv::sharedAudioEngine()); }
