#pragma once
// The program's MIDI output: the built-in synth as the "MIDI Mapper", the ALSA ports as devices 0..
#include <memory>

#include "platform/audio/alsa_midi_ports.h"
#include "platform/audio/midi_out.h"
#include "platform/audio/synth.h"

namespace kv {

class SystemMidiOut : public MidiOut {
public:
    // `synthMode` Offline lets tests open the mapper without an audio device.
    explicit SystemMidiOut(Synth::Mode synthMode = Synth::Mode::Live);
    ~SystemMidiOut() override;

    int deviceCount() override;
    std::string deviceName(int id) override;
    int open(int id) override;
    void shortMsg(std::uint32_t msg) override;
    int close() override;

    Synth& synth() { return synth_; }

private:
    AlsaMidiPorts& ports();

    Synth synth_;
    std::unique_ptr<AlsaMidiPorts> ports_; // connected to the sequencer at first use
};

} // namespace kv
