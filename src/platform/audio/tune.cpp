#include "platform/audio/tune.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/audio/midi_message.h"

namespace kv {
namespace {

// Reads big-endian numbers and variable-length quantities, refusing to run past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool done() const { return at_ >= bytes_.size(); }
    std::size_t left() const { return bytes_.size() - at_; }
    bool byte(unsigned& out)
    {
        if (done())
            return false;
        out = static_cast<unsigned char>(bytes_[at_++]);
        return true;
    }
    bool number(int size, std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < size; ++i) {
            unsigned b;
            if (!byte(b))
                return false;
            out = (out << 8) | b;
        }
        return true;
    }
    // At most four bytes, as the file format allows.
    bool varLen(std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned b;
            if (!byte(b))
                return false;
            out = (out << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool skip(std::size_t n)
    {
        if (n > left())
            return false;
        at_ += n;
        return true;
    }
    bool take(std::size_t n, std::string_view& out)
    {
        if (n > left())
            return false;
        out = bytes_.substr(at_, n);
        at_ += n;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

struct TickEvent {
    std::uint64_t tick;
    std::uint32_t msg;
};

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t usPerQuarter;
};

// One track's channel messages and tempo changes; the tick at which the track ends.
bool readTrack(std::string_view bytes, std::vector<TickEvent>& events, std::vector<TempoChange>& tempi,
               std::uint64_t& end)
{
    Reader r(bytes);
    std::uint64_t tick = 0;
    unsigned running = 0;
    while (!r.done()) {
        std::uint32_t delta;
        unsigned status;
        if (!r.varLen(delta) || !r.byte(status))
            return false;
        tick += delta;
        if (status == 0xFF) { // meta event
            unsigned type;
            std::uint32_t length;
            std::string_view data;
            if (!r.byte(type) || !r.varLen(length) || !r.take(length, data))
                return false;
            if (type == 0x2F)
                break; // end of track
            if (type == 0x51 && length == 3) {
                const auto us = (static_cast<std::uint32_t>(static_cast<unsigned char>(data[0])) << 16) |
                                (static_cast<std::uint32_t>(static_cast<unsigned char>(data[1])) << 8) |
                                static_cast<unsigned char>(data[2]);
                if (us > 0)
                    tempi.push_back({tick, us});
            }
            continue;
        }
        if (status == 0xF0 || status == 0xF7) { // system exclusive
            std::uint32_t length;
            if (!r.varLen(length) || !r.skip(length))
                return false;
            running = 0;
            continue;
        }
        unsigned data1;
        if (status < 0x80) { // running status: the byte read is the first data byte
            if (running == 0)
                return false;
            data1 = status;
            status = running;
        } else if (status >= 0xF0) {
            return false; // a system message has no place in a file
        } else {
            running = status;
            if (!r.byte(data1))
                return false;
        }
        const ShortMsg m{static_cast<int>(status), 0, 0};
        unsigned data2 = 0;
        if (m.length() == 3 && !r.byte(data2))
            return false;
        if (data1 > 0x7F || data2 > 0x7F)
            return false;
        events.push_back(
            {tick, packShortMsg(static_cast<int>(status), static_cast<int>(data1), static_cast<int>(data2))});
    }
    end = tick;
    return true;
}

} // namespace

std::optional<Tune> parseTune(std::string_view bytes, int rate)
{
    if (rate <= 0)
        return std::nullopt;
    Reader r(bytes);
    std::string_view id;
    std::uint32_t headerLength, format, tracks, division;
    if (!r.take(4, id) || id != "MThd" || !r.number(4, headerLength) || headerLength < 6 || !r.number(2, format) ||
        !r.number(2, tracks) || !r.number(2, division) || !r.skip(headerLength - 6))
        return std::nullopt;
    if (format > 2 || tracks == 0 || division == 0)
        return std::nullopt;

    std::vector<TickEvent> events;
    std::vector<TempoChange> tempi;
    std::uint64_t endTick = 0;
    std::uint32_t found = 0;
    while (found < tracks && !r.done()) {
        std::uint32_t length;
        std::string_view chunk;
        if (!r.take(4, id) || !r.number(4, length) || !r.take(length, chunk))
            return std::nullopt; // cut short
        if (id != "MTrk")
            continue; // a chunk of another kind: skipped, as the format says
        std::vector<TickEvent> trackEvents;
        std::uint64_t end = 0;
        if (!readTrack(chunk, trackEvents, tempi, end))
            return std::nullopt;
        events.insert(events.end(), trackEvents.begin(), trackEvents.end());
        endTick = std::max(endTick, end);
        ++found;
    }
    if (found < tracks)
        return std::nullopt;

    // Tracks play together: merged by time, each keeping its own order at one tick.
    std::stable_sort(events.begin(), events.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    std::stable_sort(tempi.begin(), tempi.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

    // Ticks to seconds: by the tempo in force (120 beats a minute until the first change), or at a
    // fixed rate for a file timed in SMPTE frames.
    const bool smpte = division & 0x8000;
    double secondsPerTick = 0;
    if (smpte) {
        const int fps = -static_cast<signed char>(division >> 8);
        const int perFrame = static_cast<int>(division & 0xFF);
        if (fps <= 0 || perFrame == 0)
            return std::nullopt;
        secondsPerTick = 1.0 / ((fps == 29 ? 29.97 : fps) * perFrame);
    }
    std::size_t nextTempo = 0;
    std::uint64_t tempoTick = 0;
    double tempoSeconds = 0;
    std::uint32_t usPerQuarter = 500000;
    // Called in time order. A time past kMaxTuneSeconds (a few bytes of a crafted file can say
    // millions of years) makes the tune unplayable: it would keep the output open for ever.
    bool sane = true;
    const auto toFrame = [&](std::uint64_t tick) -> std::uint64_t {
        double seconds;
        if (smpte) {
            seconds = static_cast<double>(tick) * secondsPerTick;
        } else {
            while (nextTempo < tempi.size() && tempi[nextTempo].tick <= tick) {
                tempoSeconds += static_cast<double>(tempi[nextTempo].tick - tempoTick) * usPerQuarter / 1e6 / division;
                tempoTick = tempi[nextTempo].tick;
                usPerQuarter = tempi[nextTempo].usPerQuarter;
                ++nextTempo;
            }
            seconds = tempoSeconds + static_cast<double>(tick - tempoTick) * usPerQuarter / 1e6 / division;
        }
        if (!(seconds >= 0 && seconds <= kMaxTuneSeconds)) {
            sane = false;
            return 0;
        }
        return static_cast<std::uint64_t>(std::llround(seconds * rate));
    };

    Tune tune;
    tune.events.reserve(events.size());
    for (const TickEvent& e : events)
        tune.events.push_back({toFrame(e.tick), e.msg});
    tune.endFrame = std::max(toFrame(endTick), tune.events.empty() ? 0 : tune.events.back().frame);
    if (!sane)
        return std::nullopt;
    return tune;
}

std::optional<Tune> loadTune(const std::string& path, int rate, FileStamp* stamp)
{
    // Opened without waiting and refused unless a regular file: a pipe put in the file's place
    // never blocks the reader.
    std::string bytes;
    FileStamp read;
    if (!readRegularFile(path, bytes, kMaxTuneBytes, &read))
        return std::nullopt;
    if (stamp)
        *stamp = read;
    return parseTune(bytes, rate);
}

} // namespace kv
