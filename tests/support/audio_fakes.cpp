/*
 * Recording fakes for the wave, music and MIDI outputs store what they are asked instead of making
 * sound. Each constructor installs its fake through the matching setter and keeps the output that
 * setter returns. Each destructor installs that output again, so nested fakes must end in reverse
 * order of creation.
 */
#include "support/audio_fakes.h"

#include <cstdio>

#include "platform/audio/audio_result.h"

namespace kv {

RecordingWavePlayer::RecordingWavePlayer() : previous_(setWavePlayer(this)) {}
RecordingWavePlayer::~RecordingWavePlayer() { setWavePlayer(previous_); }
void RecordingWavePlayer::play(const std::string& path, WaveFallback fallback) { plays.push_back({path, fallback}); }

RecordingMusicPlayer::RecordingMusicPlayer() : previous_(setMusicPlayer(this)) {}
RecordingMusicPlayer::~RecordingMusicPlayer() { setMusicPlayer(previous_); }
// Each music command is logged and returns the shared result field, so a test can make them all
// fail at once.
AudioResult RecordingMusicPlayer::open(const std::string& path)
{
    commands.push_back("open " + path);
    return result;
}
AudioResult RecordingMusicPlayer::play(const std::string& path)
{
    commands.push_back("play " + path);
    return result;
}
AudioResult RecordingMusicPlayer::close(const std::string& path)
{
    commands.push_back("close " + path);
    return result;
}

RecordingMidiOut::RecordingMidiOut(std::vector<std::string> ports)
    : ports_(std::move(ports)), previous_(setMidiOut(this))
{}
RecordingMidiOut::~RecordingMidiOut() { setMidiOut(previous_); }

std::string RecordingMidiOut::deviceName(int id)
{
    // An id outside the ports gives an empty name instead of indexing past ports_.
    if (id < 0 || id >= deviceCount())
        return {};
    return ports_[static_cast<std::size_t>(id)];
}

AudioResult RecordingMidiOut::open(int id)
{
    calls.push_back("open " + std::to_string(id));
    // Clearing first means a failed open leaves nothing open, even if a device was open before. An
    // entry in openResults overrides the default. Without one, the mapper and ids 0 to count−1
    // succeed, so with two ports open(2) gives kAudioBadDevice.
    openDevice = kNothingOpen;
    AudioResult code = kAudioOk;
    if (auto it = openResults.find(id); it != openResults.end())
        code = it->second;
    else if (id != kMidiMapper && (id < 0 || id >= deviceCount()))
        code = kAudioBadDevice;
    if (code == kAudioOk)
        openDevice = id;
    return code;
}

void RecordingMidiOut::shortMsg(std::uint32_t msg)
{
    char text[24];
    // "msg 0x", eight hex digits and the terminator need 15 characters, within the 24 given.
    std::snprintf(text, sizeof text, "msg 0x%08X", static_cast<unsigned>(msg));
    calls.emplace_back(text);
    (openDevice == kNothingOpen ? lost : messages).push_back(msg);
}

AudioResult RecordingMidiOut::close()
{
    calls.push_back("close");
    // Close always succeeds and leaves nothing open, so later messages go to lost.
    openDevice = kNothingOpen;
    return kAudioOk;
}

} // namespace kv
