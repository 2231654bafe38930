#include "platform/audio/synth_music_player.h"

#include <fluidsynth.h>

#include <filesystem>

#include "platform/audio/audio_result.h"

namespace kv {

SynthMusicPlayer::SynthMusicPlayer(Synth::Mode mode, double sampleRate) : synth_(mode, sampleRate) {}

SynthMusicPlayer::~SynthMusicPlayer()
{
    stopPlayer();
    synth_.close();
}

int SynthMusicPlayer::open(const std::string& path)
{
    if (open_ && path == path_) return kAudioOk;
    if (open_) close(path_);

    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !fluid_is_midifile(path.c_str()))
        return kAudioBadFile;
    if (const int code = synth_.open(); code != kAudioOk) return code;
    path_ = path;
    open_ = true;
    return kAudioOk;
}

int SynthMusicPlayer::play(const std::string& path)
{
    if (!open_ || path != path_) {
        if (const int code = open(path); code != kAudioOk) return code;
    }
    // A fresh player is the one sure way back to the start, also after the end was reached.
    stopPlayer();
    player_ = new_fluid_player(synth_.handle());
    if (!player_ || fluid_player_add(player_, path_.c_str()) != FLUID_OK
        || fluid_player_play(player_) != FLUID_OK) {
        stopPlayer();
        return kAudioError;
    }
    return kAudioOk;
}

int SynthMusicPlayer::close(const std::string& path)
{
    if (!open_ || path != path_) return kAudioNotOpen;
    stopPlayer();
    synth_.close();
    open_ = false;
    path_.clear();
    return kAudioOk;
}

bool SynthMusicPlayer::finished() const
{
    return player_ && fluid_player_get_status(player_) == FLUID_PLAYER_DONE;
}

void SynthMusicPlayer::stopPlayer()
{
    if (!player_) return;
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
    synth_.allSoundsOff();
}

} // namespace kv
