// libFuzzer entry for the MIDI file reader: any bytes give a tune or nothing, never a crash, and a
// tune keeps the promises the mixer relies on (its events in time order, none after its end, each
// a channel message) and ends within kMaxTuneSeconds.
#include "platform/audio/midi_message.h"
#include "platform/audio/tune.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto tune = kv::parseTune(std::string_view(reinterpret_cast<const char*>(data), size), 48000);
    if (!tune)
        return 0;
    if (tune->endFrame > static_cast<std::uint64_t>(kv::kMaxTuneSeconds * 48000))
        __builtin_trap();
    std::uint64_t last = 0;
    for (const kv::TuneEvent& e : tune->events) {
        const kv::ShortMsg m = kv::ShortMsg::unpack(e.msg);
        if (e.frame < last || e.frame > tune->endFrame || m.length() == 0 || (e.msg >> 24) != 0)
            __builtin_trap();
        last = e.frame;
    }
    return 0;
}
