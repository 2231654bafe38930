#include "platform/audio/system_audio.h"

#include "platform/audio/qt_wave_player.h"
#include "platform/audio/synth_music_player.h"
#include "platform/audio/system_midi_out.h"

namespace kv {

SystemAudio::SystemAudio()
    : waves_(std::make_unique<QtWavePlayer>()),
      music_(std::make_unique<SynthMusicPlayer>()),
      midi_(std::make_unique<SystemMidiOut>())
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

} // namespace kv
