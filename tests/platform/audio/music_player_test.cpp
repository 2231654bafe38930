// The background tune played by the MIDI file player, rendered offline with sample timing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_result.h"
#include "platform/audio/synth_music_player.h"
#include "signal_analysis.h"
#include "test_files.h"
#include "sound_table.h"

namespace kv {
namespace {

constexpr double kRate = 22050;
constexpr int kSecond = 22050;

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(soundFontPath()))
            << "No General MIDI SoundFont at " << soundFontPath()
            << " (install the Debian package timgm6mb-soundfont)";
        ASSERT_TRUE(std::filesystem::exists(tune)) << tune << " was not generated";
    }

    // Loudness of each whole second rendered from now on.
    std::vector<double> secondsOfSound(int seconds)
    {
        std::vector<double> out;
        for (int s = 0; s < seconds; ++s) out.push_back(test::rms(player.synth().render(kSecond)));
        return out;
    }

    const std::string tune = test::binFile(sounds::kTuneFile).string();
    SynthMusicPlayer player{Synth::Mode::Offline, kRate};
};

TEST_F(MusicTest, TheTuneSoundsForItsWholeLengthThenEnds)
{
    ASSERT_EQ(player.open(tune), kAudioOk);
    EXPECT_LT(test::rms(player.synth().render(kSecond / 2)), 1e-6) << "opening alone plays nothing";
    ASSERT_EQ(player.play(tune), kAudioOk);

    const int length = static_cast<int>(sounds::kTuneSeconds); // whole seconds with notes in them
    const auto loudness = secondsOfSound(length + 3);
    for (int s = 0; s < length; ++s) EXPECT_GT(loudness[s], 1e-3) << "second " << s << " is silent";
    EXPECT_LT(loudness[length + 2], 1e-5) << "sound after the end of the tune";
    // The player reports the end once the last notes have died away.
    secondsOfSound(5);
    EXPECT_TRUE(player.finished());
}

TEST_F(MusicTest, PlayStartsAgainFromTheBeginning)
{
    ASSERT_EQ(player.play(tune), kAudioOk) << "play opens a file that is not open";
    const auto first = player.synth().render(3 * kSecond);
    secondsOfSound(static_cast<int>(sounds::kTuneSeconds) + 6);
    ASSERT_TRUE(player.finished());

    ASSERT_EQ(player.play(tune), kAudioOk);
    EXPECT_FALSE(player.finished());
    const auto again = player.synth().render(3 * kSecond);
    // The same opening bars, sample for sample up to the synth's free-running effects.
    EXPECT_NEAR(test::rms(again), test::rms(first), 0.1 * test::rms(first));
    EXPECT_NEAR(test::harmonicSumPitch(again, kRate), test::harmonicSumPitch(first, kRate), 1.0);
}

TEST_F(MusicTest, CloseStopsTheMusic)
{
    ASSERT_EQ(player.play(tune), kAudioOk);
    player.synth().render(2 * kSecond);
    EXPECT_EQ(player.close("/some/other.mid"), kAudioNotOpen);
    EXPECT_EQ(player.close(tune), kAudioOk);
    EXPECT_FALSE(player.finished());
    EXPECT_EQ(player.close(tune), kAudioNotOpen);
    EXPECT_LT(test::rms(player.synth().render(kSecond)), 1e-6);
}

TEST_F(MusicTest, APathWithBlanksIsTakenAsItIs)
{
    const auto dir = test::scratch("music folder");
    std::filesystem::create_directories(dir);
    const auto copy = dir / "Stavix.mid";
    std::filesystem::copy_file(tune, copy, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(player.open(copy.string()), kAudioOk);
    EXPECT_EQ(player.play(copy.string()), kAudioOk);
    EXPECT_GT(test::rms(player.synth().render(kSecond)), 1e-3);
    EXPECT_EQ(player.close(copy.string()), kAudioOk);
    std::filesystem::remove_all(dir);
}

TEST_F(MusicTest, AMissingOrBrokenFileGivesNoMusicAndACode)
{
    const auto broken = test::scratch("broken.mid");
    { std::ofstream(broken) << "MThd but nothing more"; }
    for (const std::string& path : {std::string("/nonexistent/Stavix.mid"), broken.string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(player.open(path), kAudioBadFile);
        EXPECT_EQ(player.play(path), kAudioBadFile);
        EXPECT_FALSE(player.finished());
        EXPECT_EQ(player.close(path), kAudioNotOpen);
    }
    std::filesystem::remove(broken);
}

} // namespace
} // namespace kv
