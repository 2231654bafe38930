#pragma once
// External MIDI output ports of the ALSA sequencer (RtMidi, ALSA only: its JACK path needs a
// running server). A machine without a sequencer simply has no ports.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_result.h"

class RtMidiOut;

namespace kv {

class AlsaMidiPorts {
public:
    AlsaMidiPorts();
    ~AlsaMidiPorts();
    AlsaMidiPorts(const AlsaMidiPorts&) = delete;
    AlsaMidiPorts& operator=(const AlsaMidiPorts&) = delete;

    // True when the sequencer could be reached.
    bool available() const { return out_ != nullptr; }
    // Ports that take MIDI output, as the sequencer lists them now.
    int count();
    std::string name(int port);
    // Closes the open port, then opens `port`.
    AudioResult open(int port);
    // Sends one packed short message to the open port.
    void send(std::uint32_t msg);
    void close();
    bool isOpen() const { return open_; }
    // The last error the sequencer reported.
    const std::string& lastError() const { return lastError_; }

private:
    std::unique_ptr<RtMidiOut> out_;
    bool open_ = false;
    std::string lastError_;
};

} // namespace kv
