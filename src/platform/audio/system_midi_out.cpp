/*
 * Sends MIDI either to the built-in synth, opened for the mapper id, or to an ALSA port chosen by
 * number. open() closes both first, so at most one is open, and shortMsg() goes to whichever that
 * is.
 */
#include "platform/audio/system_midi_out.h"

#include "platform/audio/audio_result.h"

namespace kv {

SystemMidiOut::SystemMidiOut(Synth::Mode synthMode) : synth_(synthMode) {}

SystemMidiOut::~SystemMidiOut() { close(); }

AlsaMidiPorts& SystemMidiOut::ports()
{
    if (!ports_) ports_ = std::make_unique<AlsaMidiPorts>();
    return *ports_;
}

int SystemMidiOut::deviceCount() { return ports().count(); }

std::string SystemMidiOut::deviceName(int id) { return ports().name(id); }

int SystemMidiOut::open(int id)
{
    close();
    if (id == kMidiMapper) return synth_.open();
    return ports().open(id);
}

void SystemMidiOut::shortMsg(std::uint32_t msg)
{
    // The synth is asked first, and ports_ stays null when only the mapper was ever used.
    if (synth_.isOpen()) synth_.shortMsg(msg);
    else if (ports_ && ports_->isOpen()) ports_->send(msg);
}

int SystemMidiOut::close()
{
    synth_.close();
    if (ports_) ports_->close();
    return kAudioOk;
}

} // namespace kv
