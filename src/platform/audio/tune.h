#pragma once
// A Standard MIDI File read into the list of timed messages the mixer plays. The file is read and
// parsed here, away from the audio callback, which then only walks the list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kv {

struct TuneEvent {
    std::uint64_t frame; // when, in frames from the tune's start
    std::uint32_t msg;   // a packed short message (midi_message.h) on the file's channel 0-15
};

struct Tune {
    std::vector<TuneEvent> events; // in the order they play
    std::uint64_t endFrame = 0;    // the end of the longest track
};

// Files longer than this are not read: ours is a few kilobytes, and the file lies in the program's
// folder, where anything may replace it.
inline constexpr std::size_t kMaxTuneBytes = 1 << 20;
// Tunes longer than this are not played: ours lasts a few minutes, and a tune that never ends
// would keep the sound output open for ever.
inline constexpr double kMaxTuneSeconds = 3600;

// The tune of a Standard MIDI File (format 0, 1 or 2, its tracks played together) timed at `rate`
// frames a second; nothing when the bytes are not a whole MIDI file or it lasts longer than
// kMaxTuneSeconds. System exclusive and meta events other than the tempo are left out.
std::optional<Tune> parseTune(std::string_view bytes, int rate);

// The same for the regular file at `path`; nothing when it cannot be read or is over
// kMaxTuneBytes. `stamp`, when given, receives the stamp of what was read (untouched when nothing
// was read).
std::optional<Tune> loadTune(const std::string& path, int rate, FileStamp* stamp = nullptr);

} // namespace kv
