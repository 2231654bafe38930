// The background tune: played by the mixer on the synth's own tune channels, rendered offline with
// the samples as its clock, and the music player's commands on the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/engine_outputs.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/audio/tune.h"
#include "signal_analysis.h"
#include "sound_table.h"
#include "support/engine_fixture.h"
#include "test_files.h"

namespace kv {
namespace {

constexpr double kRate = 22050;
constexpr int kSecond = 22050;
constexpr double kMiddleC = 261.63;

// Commands as the audio callback takes them from the engine's queue.
struct Queue : MixerCommands {
    std::vector<MixerCommand> commands;
    std::size_t taken = 0;
    bool next(MixerCommand& c) override
    {
        if (taken == commands.size())
            return false;
        c = commands[taken++];
        return true;
    }
};

// The tune played by the mixer on the synth, rendered offline: the samples are its clock.
class TuneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(soundFontPath()))
            << "No General MIDI SoundFont at " << soundFontPath() << " (install the Debian package timgm6mb-soundfont)";
        ASSERT_EQ(synth.open(), kAudioOk) << synth.lastError();
        const auto read = loadTune(test::binFile(sounds::kTuneFile).string(), static_cast<int>(kRate));
        ASSERT_TRUE(read) << sounds::kTuneFile << " was not generated or does not read";
        tune = *read;
        mixer.apply(MixerCommand::setSynth(&synth));
    }

    // Mono samples from the mixer, taking the queued commands as the output would.
    std::vector<float> render(int frames)
    {
        std::vector<float> stereo(static_cast<std::size_t>(2 * frames));
        mixer.render(stereo.data(), frames, &queue);
        std::vector<float> mono(static_cast<std::size_t>(frames));
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
        return mono;
    }
    // Loudness of each whole second rendered from now on.
    std::vector<double> secondsOfSound(int seconds)
    {
        std::vector<double> out;
        for (int s = 0; s < seconds; ++s)
            out.push_back(test::rms(render(kSecond)));
        return out;
    }
    void send(const MixerCommand& c) { queue.commands.push_back(c); }

    Synth synth{kRate};
    Mixer mixer{static_cast<int>(kRate)};
    Queue queue;
    Tune tune;
};

TEST_F(TuneTest, TheTuneSoundsForItsWholeLengthThenEnds)
{
    EXPECT_LT(test::rms(render(kSecond / 2)), 1e-6) << "nothing plays before the start";
    send(MixerCommand::startTune(&tune));
    const int length = static_cast<int>(sounds::kTuneSeconds); // whole seconds with notes in them
    const auto loudness = secondsOfSound(length + 3);
    for (int s = 0; s < length; ++s)
        EXPECT_GT(loudness[static_cast<std::size_t>(s)], 1e-3) << "second " << s << " is silent";
    EXPECT_LT(loudness[static_cast<std::size_t>(length + 2)], 1e-5) << "sound after the end of the tune";
    EXPECT_FALSE(mixer.active()) << "the tune has not ended";
}

TEST_F(TuneTest, StartingAgainPlaysFromTheBeginning)
{
    send(MixerCommand::startTune(&tune));
    const auto first = render(3 * kSecond);
    // Started again while it plays, and again after it ended.
    for (const int played : {10, static_cast<int>(sounds::kTuneSeconds) + 3}) {
        SCOPED_TRACE(played);
        secondsOfSound(played);
        send(MixerCommand::startTune(&tune));
        const auto again = render(3 * kSecond);
        // The same opening bars, up to the synth's free-running effects and the old tune's echo.
        EXPECT_NEAR(test::rms(again), test::rms(first), 0.1 * test::rms(first));
        EXPECT_NEAR(test::harmonicSumPitch(again, kRate), test::harmonicSumPitch(first, kRate), 1.0);
    }
}

TEST_F(TuneTest, StoppingSilencesTheTuneAndLeavesThePianoSounding)
{
    send(MixerCommand::midi(noteOnMsg(0, 60, 100))); // a key the child holds
    send(MixerCommand::startTune(&tune));
    render(2 * kSecond);
    send(MixerCommand::of(MixerCommand::Kind::StopTune));
    const auto after = render(kSecond);
    const std::vector<float> steady(after.begin() + kSecond / 5, after.end());
    EXPECT_GT(test::rms(steady), 1e-3) << "the held key was silenced with the tune";
    EXPECT_NEAR(test::harmonicSumPitch(steady, kRate), kMiddleC, kMiddleC * 0.02) << "only the key sounds";

    send(MixerCommand::of(MixerCommand::Kind::SilenceNotes));
    render(kSecond);
    EXPECT_LT(test::rms(render(kSecond)), 1e-5) << "the tune still plays";
}

// A note asked for right after the piano's notes were silenced waits for the fade, so the cut that
// ends the fade does not take it too.
TEST_F(TuneTest, WhatComesAfterAFadeWaitsForIt)
{
    send(MixerCommand::midi(noteOnMsg(0, 67, 100)));
    render(kSecond / 2);
    send(MixerCommand::of(MixerCommand::Kind::SilenceNotes));
    send(MixerCommand::midi(noteOnMsg(0, 60, 100)));
    const auto after = render(kSecond);
    const std::vector<float> steady(after.begin() + kSecond / 5, after.end());
    EXPECT_GT(test::rms(steady), 1e-3) << "the new note was cut with the old one";
    EXPECT_NEAR(test::harmonicSumPitch(steady, kRate), kMiddleC, kMiddleC * 0.02);
}

// A held square-wave note, the loudest to the last sample that the SoundFont has, stopped at once:
// it falls away over one block of the synth, never in a single step.
TEST_F(TuneTest, AStoppedTuneFadesOutOverOneBlock)
{
    Tune held;
    held.events = {{0, packShortMsg(0xC0, 80, 0)}, {0, packShortMsg(0xB0, 91, 0)}, {0, noteOnMsg(0, 84, 127)}};
    held.endFrame = 60 * kSecond;
    send(MixerCommand::startTune(&held));
    const auto before = render(kSecond / 2 + 21);
    send(MixerCommand::of(MixerCommand::Kind::StopTune));
    const auto after = render(3 * Synth::kBlockFrames);
    const auto step = [](const std::vector<float>& x, std::size_t from, std::size_t to) {
        float most = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            most = std::max(most, std::fabs(x[i] - x[i - 1]));
        return most;
    };
    std::vector<float> joined(before.end() - 200, before.end());
    joined.insert(joined.end(), after.begin(), after.end());
    EXPECT_LE(step(joined, 200, joined.size()), 1.01f * step(joined, 0, 200)) << "a click at the stop";
    EXPECT_GT(test::rms(after, 0, 20), 0.3 * test::rms(before, before.size() - 200)) << "cut at once, not faded";
    // What is left is the echo of the room (the instrument's own reverb), a twentieth of the note.
    EXPECT_LT(test::rms(after, 2 * Synth::kBlockFrames), 0.1 * test::rms(before, before.size() - 200))
        << "still sounding after its fade";
}

TEST_F(TuneTest, TheTunesInstrumentsAndDrumsNeverReachThePianosChannels)
{
    const auto pianoAlone = [&] {
        send(MixerCommand::midi(noteOnMsg(0, 60, 100)));
        const auto sound = render(kSecond);
        send(MixerCommand::of(MixerCommand::Kind::SilenceNotes));
        render(kSecond / 2);
        return std::vector<float>(sound.begin() + kSecond / 10, sound.end());
    };
    const auto before = pianoAlone();
    send(MixerCommand::startTune(&tune));
    secondsOfSound(static_cast<int>(sounds::kTuneSeconds) + 4); // every program change of the tune
    send(MixerCommand::of(MixerCommand::Kind::StopTune));
    render(kSecond / 2);
    const auto after = pianoAlone();
    EXPECT_NEAR(test::rms(after), test::rms(before), 0.05 * test::rms(before)) << "another instrument";
    EXPECT_GT(test::harmonicShare(after, kRate, kMiddleC), 0.8);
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
        EXPECT_EQ(player.close(path), kAudioNotOpen);
    }
    std::filesystem::remove(broken);
}

} // namespace
} // namespace kv
