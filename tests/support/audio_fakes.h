#pragma once
// Recording stand-ins for the sound and MIDI outputs, for tests of the windows and games that
// use them (library kvadrik_test_audio_fakes; #include "support/audio_fakes.h"). Each one
// installs itself as the output in use while it is alive and puts the previous one back after.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/midi_out.h"
#include "platform/audio/music_player.h"
#include "platform/audio/wave_player.h"

namespace kv {

class RecordingWavePlayer : public WavePlayer {
public:
    struct Play {
        std::string path;
        WaveFallback fallback;
        bool operator==(const Play&) const = default;
    };
    RecordingWavePlayer();
    ~RecordingWavePlayer() override;
    RecordingWavePlayer(const RecordingWavePlayer&) = delete;
    RecordingWavePlayer& operator=(const RecordingWavePlayer&) = delete;

    void play(const std::string& path, WaveFallback fallback) override;

    std::vector<Play> plays;

private:
    WavePlayer* previous_ = nullptr;
};

// Records every command as text: "open <path>", "play <path>", "close <path>".
class RecordingMusicPlayer : public MusicPlayer {
public:
    RecordingMusicPlayer();
    ~RecordingMusicPlayer() override;
    RecordingMusicPlayer(const RecordingMusicPlayer&) = delete;
    RecordingMusicPlayer& operator=(const RecordingMusicPlayer&) = delete;

    AudioResult open(const std::string& path) override;
    AudioResult play(const std::string& path) override;
    AudioResult close(const std::string& path) override;
    void prepare() override { ++prepares; }

    std::vector<std::string> commands;
    AudioResult result = kAudioOk; // what every command returns
    int prepares = 0;              // calls of prepare(), kept apart from the commands

private:
    MusicPlayer* previous_ = nullptr;
};

// Pretends to have the given ports; records opens, closes and messages.
class RecordingMidiOut : public MidiOut {
public:
    explicit RecordingMidiOut(std::vector<std::string> ports = {});
    ~RecordingMidiOut() override;
    RecordingMidiOut(const RecordingMidiOut&) = delete;
    RecordingMidiOut& operator=(const RecordingMidiOut&) = delete;

    int deviceCount() override { return static_cast<int>(ports_.size()); }
    std::string deviceName(int id) override;
    AudioResult open(int id) override;
    void shortMsg(std::uint32_t msg) override;
    AudioResult close() override;

    // Calls in order: "open -1", "close", and "msg 0x007F3C90" for each message.
    std::vector<std::string> calls;
    std::vector<std::uint32_t> messages;    // messages sent while a device was open
    std::vector<std::uint32_t> lost;        // messages sent while nothing was open
    std::map<int, AudioResult> openResults; // device id -> what open() returns (default kAudioOk)
    static constexpr int kNothingOpen = kMidiMapper - 1;
    int openDevice = kNothingOpen; // the open device

private:
    std::vector<std::string> ports_;
    MidiOut* previous_ = nullptr;
};

} // namespace kv
