// The built-in synth, rendered offline: what a short message sounds like.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/synth.h"
#include "signal_analysis.h"
#include "test_files.h"

namespace kv {
namespace {

constexpr double kRate = 44100;
constexpr int kSecond = 44100;
constexpr double kMiddleC = 261.63;

// The next `frames` frames of the synth as mono samples.
std::vector<float> render(Synth& synth, int frames)
{
    std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size()), mono(left.size());
    synth.write(left.data(), right.data(), frames);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (left[i] + right[i]);
    return mono;
}

// Points the synth at another SoundFont for one test.
class ScopedSoundFont {
public:
    explicit ScopedSoundFont(const std::string& path)
    {
        if (const char* old = std::getenv("KVADRIK_SOUNDFONT"))
            saved_ = old;
        setenv("KVADRIK_SOUNDFONT", path.c_str(), 1);
    }
    ~ScopedSoundFont()
    {
        if (saved_)
            setenv("KVADRIK_SOUNDFONT", saved_->c_str(), 1);
        else
            unsetenv("KVADRIK_SOUNDFONT");
    }

private:
    std::optional<std::string> saved_;
};

class SynthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(soundFontPath()))
            << "No General MIDI SoundFont at " << soundFontPath() << " (install the Debian package timgm6mb-soundfont)";
        ASSERT_EQ(synth.open(), kAudioOk) << synth.lastError();
    }

    // The steady part of one second of a note: its first and last 100 ms left out.
    std::vector<float> sustain(std::uint32_t noteOn)
    {
        synth.shortMsg(noteOn);
        const auto sound = render(synth, kSecond);
        return {sound.begin() + kSecond / 10, sound.end() - kSecond / 10};
    }

    Synth synth{kRate};
};

TEST(ShortMsg, PacksStatusNoteAndVelocityIntoOneValue)
{
    EXPECT_EQ(noteOnMsg(0, 60, 127), 0x90u + 60 * 256 + 127 * 65536);
    EXPECT_EQ(noteOffMsg(9, 76), 0x89u + 76 * 256);
    EXPECT_EQ(noteOnMsg(9, 127, 0), 0x99u + 127 * 256);
    const ShortMsg m = ShortMsg::unpack(noteOnMsg(3, 64, 100));
    EXPECT_EQ(m.kind(), 0x90);
    EXPECT_EQ(m.channel(), 3);
    EXPECT_EQ(m.data1, 64);
    EXPECT_EQ(m.data2, 100);
    EXPECT_EQ(m.length(), 3);
    EXPECT_EQ(ShortMsg::unpack(0xC5).length(), 2);
    EXPECT_EQ(ShortMsg::unpack(0x3C).length(), 0); // no status byte
}

TEST_F(SynthTest, MiddleCOnChannelOneSoundsAtItsPitch)
{
    const auto tone = sustain(noteOnMsg(0, 60, 100));
    EXPECT_GT(test::rms(tone), 1e-3);
    EXPECT_NEAR(test::harmonicSumPitch(tone, kRate), kMiddleC, kMiddleC * 0.02);
}

TEST_F(SynthTest, AReleasedNoteFallsSilent)
{
    struct Case {
        const char* what;
        std::uint32_t release;
    };
    for (const Case c : {Case{"Note Off", noteOffMsg(0, 60)}, Case{"Note On, velocity 0", noteOnMsg(0, 60, 0)}}) {
        SCOPED_TRACE(c.what);
        synth.shortMsg(noteOnMsg(0, 60, 100));
        const auto held = render(synth, kSecond / 2);
        synth.shortMsg(c.release);
        const auto after = render(synth, 2 * kSecond);
        EXPECT_GT(test::rms(held, held.size() / 2), 1e-3);
        EXPECT_LT(test::rms(after, after.size() - kSecond / 2), 1e-5);
    }
}

TEST_F(SynthTest, ChannelTenPlaysPercussionNotThePiano)
{
    const auto piano = sustain(noteOnMsg(0, 60, 100));
    synth.cut(0, 16, false);
    render(synth, kSecond);
    const auto drum = sustain(noteOnMsg(9, 60, 100));

    EXPECT_GT(test::rms(drum, 0, kSecond / 10), 1e-3) << "the drum must sound";
    EXPECT_GT(test::harmonicShare(piano, kRate, kMiddleC), 0.8);
    EXPECT_LT(test::harmonicShare(drum, kRate, kMiddleC), 0.5);
    // A struck drum dies away within the second that the piano still sounds.
    EXPECT_LT(test::rms(drum, drum.size() - kSecond / 5), 0.05 * test::rms(piano, piano.size() - kSecond / 5));
}

TEST(SynthOpen, AMissingSoundFontIsReportedNotThrown)
{
    ScopedSoundFont missing("/nonexistent/folder with blanks/none.sf2");
    Synth synth;
    EXPECT_EQ(synth.open(), kAudioNoSoundFont);
    synth.shortMsg(noteOnMsg(0, 60, 100)); // lost, harmlessly
    EXPECT_EQ(test::rms(render(synth, 1000)), 0.0);
}

// A note ended by the fade and the cut falls to nothing within two blocks, in a straight line, and
// its channel plays as loud as before afterwards.
TEST_F(SynthTest, AFadeEndsANoteWithoutAClickAndKeepsTheChannelsVolume)
{
    synth.shortMsg(packShortMsg(0xB0, 7, 90)); // the channel's own volume
    synth.shortMsg(packShortMsg(0xC0, 80, 0)); // a square lead: full level to the last sample
    synth.shortMsg(noteOnMsg(0, 84, 127));
    render(synth, kSecond / 2 + 17); // somewhere inside a block
    const auto before = render(synth, 2 * Synth::kBlockFrames);
    synth.fadeOut(0, 16);
    const auto fading = render(synth, 2 * Synth::kBlockFrames);
    synth.cut(0, 16, false);
    const auto after = render(synth, Synth::kBlockFrames);
    const auto step = [](const std::vector<float>& x) {
        float most = 0;
        for (std::size_t i = 1; i < x.size(); ++i)
            most = std::max(most, std::fabs(x[i] - x[i - 1]));
        return most;
    };
    EXPECT_GT(test::rms(before), 0.02);
    EXPECT_LE(step(fading), step(before) * 1.01f) << "the fade moves no faster than the note itself";
    // What is left is the echo of the room (reverb and chorus), a twentieth of the note.
    EXPECT_LT(test::rms(fading, fading.size() - 16), 0.1 * test::rms(before)) << "not faded out before the cut";
    EXPECT_LT(test::rms(after), 0.1 * test::rms(before));

    const auto again = sustain(noteOnMsg(0, 84, 127));
    EXPECT_NEAR(test::rms(again), test::rms(before), 0.2 * test::rms(before)) << "the volume came back";
}

// What the synth refuses before FluidSynth sees it: anything that is not a whole SoundFont.
TEST(SynthOpen, OnlyAWholeSoundFontIsLoaded)
{
    const std::string good = soundFontPath();
    ASSERT_TRUE(soundFontIsWhole(good)) << good;
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string wrongSize = bytes;
    wrongSize[4] = static_cast<char>(wrongSize[4] + 2); // the RIFF size two bytes longer than the file
    std::string longPresets = bytes;
    const auto pdta = longPresets.rfind("pdta");
    ASSERT_NE(pdta, std::string::npos);
    longPresets[pdta - 1] = '\x7f'; // the preset list's size runs far past the file
    const Case cases[] = {
        {"empty", ""},
        {"no SoundFont at all", "this is no SoundFont"},
        {"only the header", bytes.substr(0, 12)},
        {"cut short in the samples", bytes.substr(0, bytes.size() / 3)},
        {"cut short in the presets", bytes.substr(0, bytes.size() - 100)},
        {"a RIFF size the file does not have", wrongSize},
        {"a preset list longer than the file", longPresets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = test::scratch("font.sf2");
        {
            std::ofstream(path, std::ios::binary) << c.bytes;
        }
        EXPECT_FALSE(soundFontIsWhole(path.string()));
        ScopedSoundFont font(path.string());
        Synth synth;
        EXPECT_EQ(synth.open(), kAudioNoSoundFont);
        std::filesystem::remove(path);
    }
    EXPECT_FALSE(soundFontIsWhole(std::filesystem::temp_directory_path().string())) << "a folder";
}

TEST(SynthOpen, NotASoundFontIsReportedNotThrown)
{
    const auto notFont = test::scratch("not a font.sf2");
    {
        std::ofstream(notFont) << "this is no SoundFont";
    }
    {
        ScopedSoundFont broken(notFont.string());
        Synth synth;
        EXPECT_EQ(synth.open(), kAudioNoSoundFont);
    }
    std::filesystem::remove(notFont);
}

} // namespace
} // namespace kv
