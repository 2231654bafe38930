// The outputs in use, and the silent ones that stand in while none is installed (a program
// run without sound, or a test that does not care about it).
#include <cstdio>

#include "platform/audio/audio_fakes.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"

namespace kv {
namespace {

class SilentWavePlayer : public WavePlayer {
public:
    void play(const std::string&, WaveFallback) override {}
};

class SilentMusicPlayer : public MusicPlayer {
public:
    int open(const std::string&) override { return kAudioNoOutput; }
    int play(const std::string&) override { return kAudioNoOutput; }
    int close(const std::string&) override { return kAudioNotOpen; }
    bool finished() const override { return false; }
};

class NoMidiOut : public MidiOut {
public:
    int deviceCount() override { return 0; }
    std::string deviceName(int) override { return {}; }
    int open(int id) override { return id == kMidiMapper ? kAudioNoOutput : kAudioBadDevice; }
    void shortMsg(std::uint32_t) override {}
    int close() override { return kAudioOk; }
};

WavePlayer* installedWave = nullptr;
MusicPlayer* installedMusic = nullptr;
MidiOut* installedMidi = nullptr;

template <class T>
T* swapIn(T*& slot, T* next)
{
    T* previous = slot;
    slot = next;
    return previous;
}

} // namespace

WavePlayer& wavePlayer()
{
    static SilentWavePlayer silent;
    return installedWave ? *installedWave : silent;
}
WavePlayer* setWavePlayer(WavePlayer* player) { return swapIn(installedWave, player); }

MusicPlayer& musicPlayer()
{
    static SilentMusicPlayer silent;
    return installedMusic ? *installedMusic : silent;
}
MusicPlayer* setMusicPlayer(MusicPlayer* player) { return swapIn(installedMusic, player); }

MidiOut& midiOut()
{
    static NoMidiOut none;
    return installedMidi ? *installedMidi : none;
}
MidiOut* setMidiOut(MidiOut* out) { return swapIn(installedMidi, out); }

std::vector<std::string> midiDeviceList(MidiOut& out, const std::string& synthEntry)
{
    std::vector<std::string> list{synthEntry};
    const int n = out.deviceCount();
    for (int i = 0; i < n; ++i) list.push_back(out.deviceName(i));
    return list;
}

// --- recording fakes ---

RecordingWavePlayer::RecordingWavePlayer() : previous_(setWavePlayer(this)) {}
RecordingWavePlayer::~RecordingWavePlayer() { setWavePlayer(previous_); }
void RecordingWavePlayer::play(const std::string& path, WaveFallback fallback)
{
    plays.push_back({path, fallback});
}

RecordingMusicPlayer::RecordingMusicPlayer() : previous_(setMusicPlayer(this)) {}
RecordingMusicPlayer::~RecordingMusicPlayer() { setMusicPlayer(previous_); }
int RecordingMusicPlayer::open(const std::string& path)
{
    commands.push_back("open " + path);
    return result;
}
int RecordingMusicPlayer::play(const std::string& path)
{
    commands.push_back("play " + path);
    return result;
}
int RecordingMusicPlayer::close(const std::string& path)
{
    commands.push_back("close " + path);
    return result;
}

RecordingMidiOut::RecordingMidiOut(std::vector<std::string> ports)
    : ports_(std::move(ports)), previous_(setMidiOut(this))
{
}
RecordingMidiOut::~RecordingMidiOut() { setMidiOut(previous_); }

std::string RecordingMidiOut::deviceName(int id)
{
    if (id < 0 || id >= deviceCount()) return {};
    return ports_[static_cast<std::size_t>(id)];
}

int RecordingMidiOut::open(int id)
{
    calls.push_back("open " + std::to_string(id));
    openDevice = kNothingOpen;
    int code = kAudioOk;
    if (auto it = openResults.find(id); it != openResults.end()) code = it->second;
    else if (id != kMidiMapper && (id < 0 || id >= deviceCount())) code = kAudioBadDevice;
    if (code == kAudioOk) openDevice = id;
    return code;
}

void RecordingMidiOut::shortMsg(std::uint32_t msg)
{
    char text[24];
    std::snprintf(text, sizeof text, "msg 0x%08X", static_cast<unsigned>(msg));
    calls.emplace_back(text);
    (openDevice == kNothingOpen ? lost : messages).push_back(msg);
}

int RecordingMidiOut::close()
{
    calls.push_back("close");
    openDevice = kNothingOpen;
    return kAudioOk;
}

} // namespace kv
