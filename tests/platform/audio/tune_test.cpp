// Reading a Standard MIDI File into the mixer's timed list: what plays when, and what is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/midi_message.h"
#include "platform/audio/tune.h"
#include "sound_table.h"
#include "test_files.h"

namespace kv {
namespace {

constexpr int kRate = 48000;

std::string be(std::uint32_t v, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}
std::string header(int format, int tracks, int division)
{
    return "MThd" + be(6, 4) + be(format, 2) + be(tracks, 2) + be(division, 2);
}
std::string track(const std::string& events)
{
    return "MTrk" + be(static_cast<std::uint32_t>(events.size()), 4) + events;
}
std::string bytes(std::initializer_list<int> b) { return std::string(b.begin(), b.end()); }
const std::string kEnd = bytes({0x00, 0xFF, 0x2F, 0x00});

using Events = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
Events eventsOf(const Tune& t)
{
    Events out;
    for (const TuneEvent& e : t.events)
        out.emplace_back(e.frame, e.msg);
    return out;
}

TEST(TuneRead, OneTrackWithRunningStatusAndATempoChange)
{
    // 480 ticks a quarter: a quarter at the default 120 a minute (0.5 s), then at 60 a minute (1 s).
    const std::string file =
        header(0, 1, 480) + track(bytes({0x00, 0x90, 60, 100}) +                      // note on at 0
                                  bytes({0x83, 0x60, 60, 0}) +                        // running status: off at 480
                                  bytes({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}) + // 1,000,000 us a quarter
                                  bytes({0x00, 0xF0, 0x02, 0x7E, 0xF7}) +             // system exclusive: left out
                                  bytes({0x83, 0x60, 0xC1, 12}) +                     // program change at 960
                                  kEnd);
    const auto tune = parseTune(file, kRate);
    ASSERT_TRUE(tune);
    EXPECT_EQ(eventsOf(*tune), (Events{{0, noteOnMsg(0, 60, 100)},
                                       {kRate / 2, noteOnMsg(0, 60, 0)},
                                       {kRate / 2 + kRate, packShortMsg(0xC1, 12, 0)}}));
    EXPECT_EQ(tune->endFrame, kRate / 2 + kRate);
}

TEST(TuneRead, TracksPlayTogetherWithTheTempoOfTheFirst)
{
    const std::string tempo = bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) +             // 500,000 us a quarter
                              bytes({0x87, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}) + kEnd; // 250,000 at 960
    const std::string melody = bytes({0x8F, 0x00, 0x91, 72, 90}) + kEnd;                      // at 1920
    const std::string bass = bytes({0x00, 0x92, 36, 90, 0x8F, 0x00, 0x82, 36, 0}) + kEnd;     // at 0 and 1920
    const auto tune =
        parseTune(header(1, 3, 480) + track(tempo) + track(melody) + "XXXX" + be(2, 4) + "ab" + track(bass), kRate);
    ASSERT_TRUE(tune);
    // 960 ticks at 0.5 s a quarter (1 s), then 960 at 0.25 s a quarter (0.5 s); a foreign chunk skipped.
    EXPECT_EQ(
        eventsOf(*tune),
        (Events{{0, noteOnMsg(2, 36, 90)}, {kRate * 3 / 2, noteOnMsg(1, 72, 90)}, {kRate * 3 / 2, noteOffMsg(2, 36)}}));
}

TEST(TuneRead, FramesOfSmpteTime)
{
    // 25 frames a second, 40 ticks a frame: a tick is a millisecond.
    const auto tune = parseTune(header(0, 1, 0xE728) + track(bytes({0x81, 0x7A, 0x90, 64, 64}) + kEnd), kRate);
    ASSERT_TRUE(tune);
    EXPECT_EQ(eventsOf(*tune), (Events{{kRate / 4, noteOnMsg(0, 64, 64)}}));
}

TEST(TuneRead, WhatIsNotAWholeMidiFileIsRefused)
{
    const std::string good = header(0, 1, 480) + track(bytes({0x00, 0x90, 60, 100}) + kEnd);
    ASSERT_TRUE(parseTune(good, kRate));
    const std::pair<const char*, std::string> cases[] = {
        {"nothing", ""},
        {"another file", "RIFF....WAVEfmt "},
        {"the header cut short", good.substr(0, 10)},
        {"the track cut short", good.substr(0, good.size() - 2)},
        {"a track fewer than the header says", header(1, 2, 480) + track(kEnd)},
        {"a data byte with its top bit set", header(0, 1, 480) + track(bytes({0x00, 0x90, 0xBC, 100}) + kEnd)},
        {"running status before any status", header(0, 1, 480) + track(bytes({0x00, 60, 100}) + kEnd)},
        {"a length that runs past the track", header(0, 1, 480) + track(bytes({0x00, 0xFF, 0x01, 0x7F, 'a'}))},
        {"a delta of five bytes", header(0, 1, 480) + track(bytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}))},
        {"no ticks a quarter", header(0, 1, 0) + track(kEnd)},
        {"format 3", header(3, 1, 480) + track(kEnd)},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(parseTune(file, kRate));
    }
}

// A few bytes can say a tune lasts for ever; played, it would keep the output open for ever.
TEST(TuneRead, ATuneLongerThanAnHourIsRefused)
{
    const auto oneEvent = [](const std::string& delta) {
        return header(0, 1, 1) + track(delta + bytes({0x90, 60, 100}) + kEnd); // a tick a quarter: 0.5 s
    };
    // The longest delta (0x0FFFFFFF ticks) again and again at the slowest tempo (16.8 s a quarter):
    // about 10^19 frames, past what a signed 64-bit number holds.
    std::string forever = bytes({0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF});
    for (int i = 0; i < 100000; ++i)
        forever += bytes({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00}); // an empty text event
    forever += kEnd;
    ASSERT_LT(header(0, 1, 1).size() + track(forever).size(), kMaxTuneBytes);
    const struct {
        const char* what;
        std::string file;
        bool read;
    } cases[] = {
        {"an hour to the tick", oneEvent(bytes({0xB8, 0x20})), true},   // 7200 ticks
        {"a tick past the hour", oneEvent(bytes({0xB8, 0x21})), false}, // 7201 ticks
        {"an end past the hour", header(0, 1, 1) + track(bytes({0xB8, 0x21, 0xFF, 0x2F, 0x00})), false},
        {"frames past 2^63", header(0, 1, 1) + track(forever), false},
        {"SMPTE time past the hour", header(0, 1, 0xE801) + track(bytes({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00})),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tune = parseTune(c.file, kRate);
        EXPECT_EQ(tune.has_value(), c.read);
        if (tune) {
            EXPECT_EQ(tune->endFrame, static_cast<std::uint64_t>(kMaxTuneSeconds * kRate));
        }
    }
}

TEST(TuneRead, TheGeneratedTuneLastsAsLongAsItShould)
{
    const auto tune = loadTune(test::binFile(sounds::kTuneFile).string(), kRate);
    ASSERT_TRUE(tune);
    EXPECT_GT(tune->events.size(), 1000u);
    EXPECT_NEAR(static_cast<double>(tune->endFrame) / kRate, sounds::kTuneSeconds, 0.01);
}

TEST(TuneRead, AFileTooLargeOrNotAFileIsNotRead)
{
    const auto path = test::scratch("huge.mid");
    {
        std::ofstream f(path, std::ios::binary);
        f << header(0, 1, 480) << "MTrk" << be(static_cast<std::uint32_t>(kMaxTuneBytes), 4);
        f << std::string(kMaxTuneBytes - 4, '\0') << kEnd; // a valid track of silence, too long
    }
    EXPECT_FALSE(loadTune(path.string(), kRate));
    std::filesystem::remove(path);
    EXPECT_FALSE(loadTune(std::filesystem::temp_directory_path().string(), kRate));
    EXPECT_FALSE(loadTune("/nonexistent/Stavix.mid", kRate));
}

// A pipe put in the tune's place is refused at once: reading it would wait for a writer for ever.
TEST(TuneRead, APipeInTheFilesPlaceIsRefusedWithoutWaiting)
{
    const auto path = test::scratch("pipe.mid");
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(loadTune(path.string(), kRate));
    std::filesystem::remove(path);
}

TEST(TuneRead, TheStampIsOfTheFileRead)
{
    const auto path = test::scratch("stamped.mid");
    {
        std::ofstream f(path, std::ios::binary);
        f << header(0, 1, 480) << track(bytes({0x00, 0x90, 60, 100}) + kEnd);
    }
    FileStamp read, now;
    ASSERT_TRUE(loadTune(path.string(), kRate, &read));
    ASSERT_TRUE(fileStamp(path.string(), now));
    EXPECT_EQ(read, now);
    std::filesystem::remove(path);
}

} // namespace
} // namespace kv
