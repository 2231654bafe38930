#include "platform/audio/synth_music_player.h"

#include <fluidsynth.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/audio_result.h"

namespace kv {
namespace {

// A Standard MIDI File starts with a six-byte header chunk followed by its first track chunk.
// FluidSynth only looks at the first four bytes, and a file it then fails to parse just plays
// nothing; checking the header lets open() say so.
bool looksLikeMidiFile(const std::string& path)
{
    char head[18] = {};
    std::ifstream f(path, std::ios::binary);
    if (!f.read(head, sizeof head)) return false;
    auto u16 = [&](int at) { return (static_cast<unsigned char>(head[at]) << 8) | static_cast<unsigned char>(head[at + 1]); };
    return std::string(head, 4) == "MThd" && u16(4) == 0 && u16(6) == 6 && u16(8) <= 2 && u16(10) >= 1
           && std::string(head + 14, 4) == "MTrk";
}

} // namespace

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
    if (!std::filesystem::is_regular_file(path, ec) || !looksLikeMidiFile(path))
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
