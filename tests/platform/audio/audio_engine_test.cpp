// The engine behind every sound of the program: when its one output opens, closes and opens
// again, what a failed output costs, and the synth loaded once in the background.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/synth.h"
#include "signal_analysis.h"
#include "sound_table.h"
#include "support/engine_fixture.h"
#include "test_files.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using State = AudioEngine::OutputState;
using SynthState = AudioEngine::SynthState;

const std::string tile() { return test::binFile("Zavid1.wav").string(); }
const std::string fanfare() { return test::binFile("Zavid2.wav").string(); }
const std::string tune() { return test::binFile(sounds::kTuneFile).string(); }

TEST(AudioEngine, NothingIsOpenedUntilSomethingSounds)
{
    test::ManualEngine m;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m.output->openCount(), 0);
    EXPECT_EQ(m.engine->outputState(), State::Unknown);
    EXPECT_EQ(m.engine->synthState(), SynthState::None);
}

TEST(AudioEngine, AWaveOpensTheOutputAndIsHeardThere)
{
    test::ManualEngine m;
    ASSERT_TRUE(m.engine->playWave(tile()));
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    const auto sound = m.output->render(22050 / 10);
    EXPECT_GT(test::rms(sound), 1e-3);
    EXPECT_LT(test::rms(m.output->render(22050 / 10)), 1e-6) << "the pop is 70 ms long";
}

TEST(AudioEngine, AFileThatDoesNotDecodeIsReported)
{
    test::ManualEngine m;
    const auto broken = test::scratch("broken.wav");
    {
        std::ofstream(broken) << "RIFF....WAVEnot really";
    }
    EXPECT_FALSE(m.engine->playWave(broken.string()));
    EXPECT_FALSE(m.engine->playWave(broken.string())) << "the answer is kept";
    EXPECT_FALSE(m.engine->playWave("/nonexistent/Zavid1.wav"));
    std::filesystem::remove(broken);
}

TEST(AudioEngine, SilenceClosesTheOutputAndTheNextSoundOpensItAgain)
{
    test::ManualEngine m;
    m.engine->playWave(tile());
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    m.output->render(22050); // the pop has played
    ASSERT_TRUE(eventually([&] { return !m.output->openNow(); })) << "still open after the silence";
    EXPECT_EQ(m.engine->outputState(), State::Closed);
    EXPECT_EQ(m.engine->probeOutput(), kAudioOk) << "a closed output worked: no new probe";

    m.engine->playWave(tile());
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    EXPECT_EQ(m.output->openCount(), 2);
    EXPECT_GT(test::rms(m.output->render(2205)), 1e-3);
}

TEST(AudioEngine, ALostOutputIsLetGoAndTheNextSoundOpensAnewOne)
{
    // Lost as the output says it, or as it shows it: it stops asking for samples.
    for (const bool says : {true, false}) {
        SCOPED_TRACE(says ? "the output says it is lost" : "the output stops calling back");
        auto options = test::quickEngineOptions();
        options.idleClose = 1h; // only a loss closes it here
        options.stalled = says ? 1h : 100ms;
        test::ManualEngine m(options);
        m.engine->playWave(fanfare());
        ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
        m.output->render(2205);
        if (says) {
            std::lock_guard lock(m.output->mutex);
            m.output->lost = true; // the sound server went away in the middle of the fanfare
        }
        ASSERT_TRUE(eventually([&] { return !m.output->openNow(); }));
        EXPECT_EQ(m.engine->outputState(), State::Unknown);
        m.engine->playWave(tile());
        ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
        EXPECT_EQ(m.output->openCount(), 2);
        EXPECT_GT(test::rms(m.output->render(2205)), 1e-3) << "the new output plays";
    }
}

TEST(AudioEngine, AFailedOpenIsRememberedUntilARetryAndSaidOnce)
{
    int said = 0;
    auto options = test::quickEngineOptions();
    options.noOutput = [&] { ++said; };
    test::ManualEngine m(options);
    m.output->refuse = true;

    EXPECT_EQ(m.engine->probeOutput(), kAudioNoOutput);
    EXPECT_EQ(m.output->openCount(), 1);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(m.engine->playWave(tile())) << "the file is fine; there is nowhere to play it";
        EXPECT_EQ(m.engine->probeOutput(), kAudioNoOutput);
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m.output->openCount(), 1) << "tried again on a play";
    EXPECT_EQ(said, 1);

    // A new device choice or a new game: one more try, and a machine whose sound came back plays.
    {
        std::lock_guard lock(m.output->mutex);
        m.output->refuse = false;
    }
    m.engine->retry();
    EXPECT_EQ(m.engine->probeOutput(), kAudioOk);
    EXPECT_EQ(m.output->openCount(), 2);
    EXPECT_LT(test::rms(m.output->render(2205)), 1e-6) << "sounds played into nothing are not kept for later";
}

TEST(AudioEngine, AFailedOpenIsTriedAgainAfterAWhile)
{
    auto options = test::quickEngineOptions();
    options.failedRetry = 100ms;
    test::ManualEngine m(options);
    m.output->refuse = true;
    EXPECT_EQ(m.engine->probeOutput(), kAudioNoOutput);
    {
        std::lock_guard lock(m.output->mutex);
        m.output->refuse = false; // a sound server started meanwhile
    }
    m.engine->playWave(tile());
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(m.output->openCount(), 1);
    std::this_thread::sleep_for(100ms);
    m.engine->playWave(tile());
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    EXPECT_GT(test::rms(m.output->render(2205)), 1e-3);
}

class EngineSynth : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(soundFontPath())) << "no General MIDI SoundFont at " << soundFontPath();
    }
};

TEST_F(EngineSynth, LoadsOnceInTheBackgroundAndDropsNotesSentBeforeIt)
{
    std::promise<void> letLoad;
    std::shared_future<void> mayLoad = letLoad.get_future().share();
    std::atomic<int> loads = 0;
    auto options = test::quickEngineOptions();
    options.loadSynth = [&](Synth& synth) {
        ++loads;
        mayLoad.wait();
        return synth.open();
    };
    test::ManualEngine m(options);
    m.engine->prepareSynth();
    m.engine->prepareSynth();
    ASSERT_TRUE(eventually([&] { return m.engine->synthState() == SynthState::Loading; }));

    // A wave effect does not wait for the SoundFont.
    ASSERT_TRUE(m.engine->playWave(tile()));
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    EXPECT_GT(test::rms(m.output->render(2205)), 1e-3);
    m.output->render(22050);

    // Asked for while the SoundFont loads: the note is dropped, the tune waits for the synth.
    m.engine->shortMsg(noteOnMsg(0, 60, 127));
    EXPECT_EQ(m.engine->startTune(tune()), kAudioOk);
    EXPECT_FALSE(m.engine->tuneFinished());
    letLoad.set_value();
    ASSERT_TRUE(eventually([&] { return m.engine->synthState() == SynthState::Ready; }));
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); })) << "no output for the tune";
    const auto start = m.output->render(22050);
    EXPECT_GT(test::rms(start), 1e-3) << "the tune plays once the synth is there";

    m.engine->stopTune();
    m.output->render(22050); // the room's echo of the tune dies away
    EXPECT_LT(test::rms(m.output->render(22050)), 1e-5) << "the dropped note never sounds";
    m.engine->prepareSynth();
    EXPECT_EQ(loads, 1);
}

TEST_F(EngineSynth, AFailedLoadIsRememberedUntilARetry)
{
    std::atomic<int> loads = 0;
    auto options = test::quickEngineOptions();
    options.loadSynth = [&](Synth&) {
        ++loads;
        return kAudioNoSoundFont;
    };
    test::ManualEngine m(options);
    m.engine->prepareSynth();
    ASSERT_TRUE(eventually([&] { return m.engine->synthState() == SynthState::Failed; }));
    EXPECT_EQ(m.engine->startTune(tune()), kAudioNoSoundFont);
    m.engine->prepareSynth();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(loads, 1);
    m.engine->retry();
    m.engine->prepareSynth();
    ASSERT_TRUE(eventually([&] { return loads == 2; }));
}

// The tune stopped and started again and again while the output renders without a pause: every
// change waits for the rendering, none races it (the sanitizer build watches this one).
TEST_F(EngineSynth, TheTuneStopsAndStartsWhileTheOutputRenders)
{
    test::ManualEngine m;
    m.engine->prepareSynth();
    ASSERT_TRUE(eventually([&] { return m.engine->synthState() == SynthState::Ready; }));
    ASSERT_EQ(m.engine->startTune(tune()), kAudioOk);
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    std::atomic<bool> done = false;
    std::thread audio([&] {
        while (!done)
            m.output->render(64);
    });
    for (int i = 0; i < 300; ++i) {
        m.engine->stopTune();
        m.engine->shortMsg(noteOnMsg(0, 60 + i % 12, 100));
        EXPECT_EQ(m.engine->startTune(tune()), kAudioOk);
        m.engine->shortMsg(noteOffMsg(0, 60 + i % 12));
    }
    done = true;
    audio.join();
    m.engine->stopTune();
    m.engine->silenceNotes();
    m.output->render(22050);
    EXPECT_LT(test::rms(m.output->render(22050)), 1e-5) << "silent once stopped";
}

} // namespace
} // namespace kv
