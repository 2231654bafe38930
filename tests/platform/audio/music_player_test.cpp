// The background tune: the file player on the synth's own tune channels, rendered offline with
// the samples as its clock, and the music player's commands on the engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/engine_outputs.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/synth.h"
#include "signal_analysis.h"
#include "sound_table.h"
#include "support/engine_fixture.h"
#include "test_files.h"

namespace kv {
namespace {

constexpr double kRate = 22050;
constexpr int kSecond = 22050;
constexpr double kMiddleC = 261.63;

class TuneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(soundFontPath()))
            << "No General MIDI SoundFont at " << soundFontPath() << " (install the Debian package timgm6mb-soundfont)";
        ASSERT_TRUE(std::filesystem::exists(tune)) << tune << " was not generated";
        ASSERT_EQ(synth.open(), kAudioOk) << synth.lastError();
    }

    // Loudness of each whole second rendered from now on.
    std::vector<double> secondsOfSound(int seconds)
    {
        std::vector<double> out;
        for (int s = 0; s < seconds; ++s)
            out.push_back(test::rms(synth.render(kSecond)));
        return out;
    }

    const std::string tune = test::binFile(sounds::kTuneFile).string();
    Synth synth{kRate};
};

TEST_F(TuneTest, TheTuneSoundsForItsWholeLengthThenEnds)
{
    EXPECT_LT(test::rms(synth.render(kSecond / 2)), 1e-6) << "nothing plays before the start";
    ASSERT_EQ(synth.startTune(tune), kAudioOk);
    EXPECT_TRUE(synth.active());

    const int length = static_cast<int>(sounds::kTuneSeconds); // whole seconds with notes in them
    const auto loudness = secondsOfSound(length + 3);
    for (int s = 0; s < length; ++s)
        EXPECT_GT(loudness[s], 1e-3) << "second " << s << " is silent";
    EXPECT_LT(loudness[length + 2], 1e-5) << "sound after the end of the tune";
    // The player reports the end once the last notes have died away.
    secondsOfSound(5);
    EXPECT_TRUE(synth.tuneFinished());
    EXPECT_FALSE(synth.active());
}

TEST_F(TuneTest, StartingAgainPlaysFromTheBeginning)
{
    ASSERT_EQ(synth.startTune(tune), kAudioOk);
    const auto first = synth.render(3 * kSecond);
    secondsOfSound(static_cast<int>(sounds::kTuneSeconds) + 6);
    ASSERT_TRUE(synth.tuneFinished());

    ASSERT_EQ(synth.startTune(tune), kAudioOk);
    EXPECT_FALSE(synth.tuneFinished());
    const auto again = synth.render(3 * kSecond);
    // The same opening bars, sample for sample up to the synth's free-running effects.
    EXPECT_NEAR(test::rms(again), test::rms(first), 0.1 * test::rms(first));
    EXPECT_NEAR(test::harmonicSumPitch(again, kRate), test::harmonicSumPitch(first, kRate), 1.0);
}

TEST_F(TuneTest, StoppingSilencesTheTuneAtOnceAndLeavesThePianoSounding)
{
    synth.shortMsg(noteOnMsg(0, 60, 100)); // a key the child holds
    ASSERT_EQ(synth.startTune(tune), kAudioOk);
    synth.render(2 * kSecond);
    synth.stopTune();
    EXPECT_FALSE(synth.tunePlaying());
    EXPECT_FALSE(synth.tuneFinished());
    const auto after = synth.render(kSecond);
    const std::vector<float> steady(after.begin() + kSecond / 5, after.end());
    EXPECT_GT(test::rms(steady), 1e-3) << "the held key was silenced with the tune";
    EXPECT_NEAR(test::harmonicSumPitch(steady, kRate), kMiddleC, kMiddleC * 0.02) << "only the key sounds";

    synth.allSoundsOff();
    synth.render(kSecond);
    EXPECT_LT(test::rms(synth.render(kSecond)), 1e-5);
}

TEST_F(TuneTest, TheTunesInstrumentsAndDrumsNeverReachThePianosChannels)
{
    const auto pianoAlone = [&] {
        synth.shortMsg(noteOnMsg(0, 60, 100));
        const auto sound = synth.render(kSecond);
        synth.allSoundsOff();
        synth.render(kSecond / 2);
        return std::vector<float>(sound.begin() + kSecond / 10, sound.end());
    };
    const auto before = pianoAlone();
    ASSERT_EQ(synth.startTune(tune), kAudioOk);
    secondsOfSound(static_cast<int>(sounds::kTuneSeconds) + 4); // every program change of the tune
    synth.stopTune();
    synth.render(kSecond / 2);
    const auto after = pianoAlone();
    EXPECT_NEAR(test::rms(after), test::rms(before), 0.05 * test::rms(before)) << "another instrument";
    EXPECT_GT(test::harmonicShare(after, kRate, kMiddleC), 0.8);
}

TEST_F(TuneTest, AMissingOrBrokenFileGivesNoTuneAndACode)
{
    const auto broken = test::scratch("broken.mid");
    {
        std::ofstream(broken) << "MThd but nothing more";
    }
    for (const std::string& path : {std::string("/nonexistent/Stavix.mid"), broken.string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(synth.startTune(path), kAudioBadFile);
        EXPECT_FALSE(synth.active());
    }
    std::filesystem::remove(broken);
}

// The music player's commands, as the falling blocks send them, on an engine whose output the
// test pulls.
class MusicPlayerTest : public ::testing::Test {
protected:
    test::ManualEngine m;
    EngineMusicPlayer player{m.engine};
    const std::string tune = test::binFile(sounds::kTuneFile).string();
};

TEST_F(MusicPlayerTest, OpenPlayAndCloseAsTheGameSendsThem)
{
    ASSERT_EQ(player.open(tune), kAudioOk) << "opening never waits for the synth";
    EXPECT_EQ(player.open(tune), kAudioOk) << "opening an open file";
    ASSERT_EQ(player.play(tune), kAudioOk);
    ASSERT_TRUE(test::eventually([&] { return m.output->openNow(); }));
    ASSERT_TRUE(test::eventually([&] { return test::rms(m.output->render(kSecond / 10)) > 1e-3; }));
    const double playing = test::rms(m.output->render(kSecond));
    EXPECT_FALSE(player.finished());

    EXPECT_EQ(player.close("/some/other.mid"), kAudioNotOpen);
    EXPECT_EQ(player.close(tune), kAudioOk);
    EXPECT_EQ(player.close(tune), kAudioNotOpen);
    const auto after = m.output->render(2 * kSecond);
    EXPECT_LT(test::rms(after, 3 * kSecond / 10, 4 * kSecond / 10), 0.03 * playing)
        << "more than the room's echo 0.3 s after the close";
    EXPECT_LT(test::rms(after, kSecond), 1e-5) << "music a second after the close";
}

TEST_F(MusicPlayerTest, APathWithBlanksIsTakenAsItIs)
{
    const auto dir = test::scratch("music folder");
    std::filesystem::create_directories(dir);
    const auto copy = dir / "Stavix.mid";
    std::filesystem::copy_file(tune, copy, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(player.open(copy.string()), kAudioOk);
    EXPECT_EQ(player.play(copy.string()), kAudioOk);
    ASSERT_TRUE(test::eventually([&] { return m.output->openNow(); }));
    EXPECT_TRUE(test::eventually([&] { return test::rms(m.output->render(kSecond / 10)) > 1e-3; }));
    EXPECT_EQ(player.close(copy.string()), kAudioOk);
    std::filesystem::remove_all(dir);
}

TEST_F(MusicPlayerTest, AMissingOrBrokenFileGivesNoMusicAndACode)
{
    const auto broken = test::scratch("broken.mid");
    {
        std::ofstream(broken) << "MThd but nothing more";
    }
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
