#pragma once
// MIDI short messages packed the way an output device takes them: byte 0 (lowest) the status
// (kind | channel), byte 1 the first data byte, byte 2 the second, byte 3 unused.
#include <cstdint>

namespace kv {

// Packs status + data1 * 256 + data2 * 65536; data bytes are cut to 7 bits.
constexpr std::uint32_t packShortMsg(int status, int data1, int data2)
{
    return (static_cast<std::uint32_t>(status) & 0xFFu) | ((static_cast<std::uint32_t>(data1) & 0x7Fu) << 8) |
           ((static_cast<std::uint32_t>(data2) & 0x7Fu) << 16);
}

// Note On (velocity 0 works as a release on every device) and Note Off; channel 0..15.
constexpr std::uint32_t noteOnMsg(int channel, int note, int velocity)
{
    return packShortMsg(0x90 | (channel & 0x0F), note, velocity);
}
constexpr std::uint32_t noteOffMsg(int channel, int note) { return packShortMsg(0x80 | (channel & 0x0F), note, 0); }

// The parts of a packed message.
struct ShortMsg {
    int status = 0; // 0x80..0xFF for a valid message
    int data1 = 0;
    int data2 = 0;

    static constexpr ShortMsg unpack(std::uint32_t msg)
    {
        return {static_cast<int>(msg & 0xFFu), static_cast<int>((msg >> 8) & 0x7Fu),
                static_cast<int>((msg >> 16) & 0x7Fu)};
    }
    constexpr int kind() const { return status & 0xF0; }
    constexpr int channel() const { return status & 0x0F; }
    // Bytes on the wire: program change and channel pressure carry one data byte, system
    // messages are not sent as short messages here (0 = nothing to send).
    constexpr int length() const
    {
        if (status < 0x80 || status >= 0xF0)
            return 0;
        return (kind() == 0xC0 || kind() == 0xD0) ? 2 : 3;
    }
};

} // namespace kv
