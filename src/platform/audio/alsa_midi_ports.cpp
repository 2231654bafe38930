#include "platform/audio/alsa_midi_ports.h"

#include <RtMidi.h>

#include <filesystem>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"

namespace kv {

AlsaMidiPorts::AlsaMidiPorts()
{
    // Without the sequencer device there is nothing to ask, and asking only fills the log.
    std::error_code ec;
    if (!std::filesystem::exists("/dev/snd/seq", ec)) {
        lastError_ = "no ALSA sequencer (/dev/snd/seq)";
        return;
    }
    // RtMidi throws from its constructor when the sequencer cannot be opened.
    try {
        out_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Kvadrik");
        if (out_->getCurrentApi() != RtMidi::LINUX_ALSA)
            out_.reset();
    } catch (const std::exception& e) {
        lastError_ = e.what();
        out_.reset();
    }
    if (out_) {
        // Later errors come here instead of being thrown or printed.
        out_->setErrorCallback([](RtMidiError::Type, const std::string& text,
                                  void* self) { static_cast<AlsaMidiPorts*>(self)->lastError_ = text; },
                               this);
    }
}

AlsaMidiPorts::~AlsaMidiPorts() { close(); }

int AlsaMidiPorts::count()
{
    if (!out_)
        return 0;
    try {
        return static_cast<int>(out_->getPortCount());
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return 0;
    }
}

std::string AlsaMidiPorts::name(int port)
{
    if (!out_ || port < 0 || port >= count())
        return {};
    try {
        return out_->getPortName(static_cast<unsigned>(port));
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return {};
    }
}

AudioResult AlsaMidiPorts::open(int port)
{
    close();
    // Ports come and go; check against the list as it is now, never open a port that is not there.
    if (!out_ || port < 0 || port >= count())
        return kAudioBadDevice;
    try {
        lastError_.clear();
        out_->openPort(static_cast<unsigned>(port), "Kvadrik");
        open_ = out_->isPortOpen();
    } catch (const std::exception& e) {
        lastError_ = e.what();
        open_ = false;
    }
    return open_ ? kAudioOk : kAudioError;
}

void AlsaMidiPorts::send(std::uint32_t msg)
{
    if (!open_)
        return;
    const ShortMsg m = ShortMsg::unpack(msg);
    const int length = m.length();
    if (length == 0)
        return;
    const unsigned char bytes[3] = {static_cast<unsigned char>(m.status), static_cast<unsigned char>(m.data1),
                                    static_cast<unsigned char>(m.data2)};
    try {
        out_->sendMessage(bytes, static_cast<std::size_t>(length));
    } catch (const std::exception& e) {
        lastError_ = e.what();
    }
}

void AlsaMidiPorts::close()
{
    if (!open_)
        return;
    open_ = false;
    try {
        out_->closePort();
    } catch (const std::exception& e) {
        lastError_ = e.what();
    }
}

} // namespace kv
