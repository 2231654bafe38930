#pragma once
// Sound and MIDI in one include. The outputs in use are reached through three accessors:
//   kv::wavePlayer().play(path, kv::WaveFallback::Beep);   // effects, without waiting
//   kv::musicPlayer().play(path);                           // background tune (.mid)
//   kv::midiOut().open(kv::kMidiMapper); kv::midiOut().shortMsg(kv::noteOnMsg(ch, note, vel));
// main() installs the real ones by keeping a kv::SystemAudio alive (system_audio.h, library
// kvadrik_audio; each player opens its device only when first used); tests install the recording
// fakes of tests/support/audio_fakes.h instead (library kvadrik_test_audio_fakes).
#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/midi_out.h"
#include "platform/audio/music_player.h"
#include "platform/audio/wave_player.h"
