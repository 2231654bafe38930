// The outputs in use, and the silent ones that stand in while none is installed (a program
// run without sound, or a test that does not care about it).
#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/midi_out.h"
#include "platform/audio/music_player.h"
#include "platform/audio/wave_player.h"

namespace kv {
namespace {

class SilentWavePlayer : public WavePlayer {
public:
    void play(const std::string&, WaveFallback) override {}
};

class SilentMusicPlayer : public MusicPlayer {
public:
    // Open and play report no output; close reports nothing open, since nothing ever opens.
    AudioResult open(const std::string&) override { return kAudioNoOutput; }
    AudioResult play(const std::string&) override { return kAudioNoOutput; }
    AudioResult close(const std::string&) override { return kAudioNotOpen; }
};

class NoMidiOut : public MidiOut {
public:
    int deviceCount() override { return 0; }
    std::string deviceName(int) override { return {}; }
    // No ports exist, so the mapper id reports no output and every other id is a bad device.
    AudioResult open(int id) override { return id == kMidiMapper ? kAudioNoOutput : kAudioBadDevice; }
    void shortMsg(std::uint32_t) override {}
    AudioResult close() override { return kAudioOk; }
};

WavePlayer* installedWave = nullptr;
MusicPlayer* installedMusic = nullptr;
MidiOut* installedMidi = nullptr;

template <class T> T* swapIn(T*& slot, T* next)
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
    // The synth's entry goes first, so port i of `out` shows at i + 1: two ports give a list of
    // three.
    std::vector<std::string> list{synthEntry};
    const int n = out.deviceCount();
    for (int i = 0; i < n; ++i)
        list.push_back(out.deviceName(i));
    return list;
}

} // namespace kv
