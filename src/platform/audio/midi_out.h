#pragma once
// A MIDI output device: the built-in General MIDI synth (the "MIDI Mapper", device
// kMidiMapper) or one of the external output ports, numbered from 0.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_result.h"

namespace kv {

inline constexpr int kMidiMapper = -1;

class MidiOut {
public:
    virtual ~MidiOut() = default;
    // Number of external output ports; the built-in synth is not counted.
    virtual int deviceCount() = 0;
    // Name of port `id` (0 .. deviceCount() - 1); empty for any other id.
    virtual std::string deviceName(int id) = 0;
    // Closes what is open, then opens device `id`.
    virtual AudioResult open(int id) = 0;
    // Sends one packed short message (see midi_message.h); lost when nothing is open.
    virtual void shortMsg(std::uint32_t msg) = 0;
    // Closes the open device (silencing its notes); kAudioOk also when nothing was open.
    virtual AudioResult close() = 0;
};

// The list a device menu shows: `synthEntry` (the built-in synth's caption) first, then every
// port's name; entry i is opened with open(i - 1).
std::vector<std::string> midiDeviceList(MidiOut& out, const std::string& synthEntry);

// The output in use (as for wavePlayer()); one that opens nothing when none is installed.
MidiOut& midiOut();
MidiOut* setMidiOut(MidiOut* out);

} // namespace kv
