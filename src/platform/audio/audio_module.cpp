// The real outputs, built as a module of their own that the program loads at the first sound
// (see system_audio.cpp): Qt Multimedia, FluidSynth and RtMidi and the fifty libraries behind
// them then cost nothing at start-up.
#include "platform/audio/qt_wave_player.h"
#include "platform/audio/synth_music_player.h"
#include "platform/audio/system_midi_out.h"

#define KV_AUDIO_EXPORT extern "C" __attribute__((visibility("default")))

KV_AUDIO_EXPORT kv::WavePlayer* kvadrik_audio_wave_player() { return new kv::QtWavePlayer(); }
KV_AUDIO_EXPORT kv::MusicPlayer* kvadrik_audio_music_player() { return new kv::SynthMusicPlayer(); }
KV_AUDIO_EXPORT kv::MidiOut* kvadrik_audio_midi_out() { return new kv::SystemMidiOut(); }
