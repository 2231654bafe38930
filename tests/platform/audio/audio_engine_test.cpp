// The engine behind every sound of the program: when its one output opens, closes and opens
// again, what a failed or hung output costs, the files it reads, and the synth loaded once in the
// background.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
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
using SynthState = AudioEngine::SynthState;

const std::string tile() { return test::binFile("Zavid1.wav").string(); }
const std::string fanfare() { return test::binFile("Zavid2.wav").string(); }
const std::string tune() { return test::binFile(sounds::kTuneFile).string(); }

TEST(AudioEngine, NothingIsOpenedUntilSomethingSounds)
{
    test::ManualEngine m;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m.output->openCount(), 0);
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

// A file is read on the engine's thread, never the caller's: one that does not decode is said there
// the first time, and at once from then on.
TEST(AudioEngine, AFileThatDoesNotDecodeIsReported)
{
    test::ManualEngine m;
    const auto broken = test::scratch("broken.wav");
    {
        std::ofstream(broken) << "RIFF....WAVEnot really";
    }
    std::atomic<int> failures = 0;
    std::atomic<bool> onCallersThread = false;
    const auto caller = std::this_thread::get_id();
    EXPECT_TRUE(m.engine->playWave(broken.string(), [&] {
        onCallersThread = std::this_thread::get_id() == caller;
        ++failures;
    })) << "not read yet";
    ASSERT_TRUE(eventually([&] { return failures == 1; }));
    EXPECT_FALSE(onCallersThread);
    EXPECT_FALSE(m.engine->playWave(broken.string())) << "the answer is kept";
    EXPECT_FALSE(m.engine->playWave("/nonexistent/Zavid1.wav"));
    EXPECT_FALSE(m.engine->playWave(std::filesystem::temp_directory_path().string()));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(m.output->openCount(), 0);
    std::filesystem::remove(broken);
}

// Anything may replace the files in the program's folder: one too large to be ours is refused
// without being read, and a file that failed is read again once it has changed.
TEST(AudioEngine, ATooLargeFileIsRefusedAndAMendedOneIsReadAgain)
{
    auto options = test::quickEngineOptions();
    options.maxWaveBytes = std::filesystem::file_size(tile()) - 1;
    test::ManualEngine small(options);
    EXPECT_FALSE(small.engine->playWave(tile()));

    test::ManualEngine m;
    const auto file = test::scratch("mended.wav");
    std::ofstream(file).close(); // empty
    m.engine->playWave(file.string());
    ASSERT_TRUE(eventually([&] { return !m.engine->playWave(file.string()); }));
    std::filesystem::copy_file(tile(), file, std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(m.engine->playWave(file.string()));
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    EXPECT_GT(test::rms(m.output->render(2205)), 1e-3) << "the mended file is heard";
    std::filesystem::remove(file);
}

// A sound played again while it sounds (the puzzle's pop on quick moves): the new one is heard
// from its start, and the old one makes way without a click.
TEST(AudioEngine, ASoundStartedAgainWhileItSoundsEndsWithoutAClick)
{
    test::ManualEngine m;
    // 500 Hz at half scale for half a second, at the engine's rate.
    const auto file = test::scratch("tone.wav");
    {
        const int frames = 22050 / 2;
        std::ofstream f(file, std::ios::binary);
        const auto put = [&f](std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        f << "RIFF";
        put(36 + 2 * frames, 4);
        f << "WAVEfmt ";
        put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
        f << "data";
        put(2 * frames, 4);
        for (int i = 0; i < frames; ++i)
            put(static_cast<std::uint16_t>(std::lround(16383 * std::sin(2 * M_PI * 500 * i / 22050.0))), 2);
    }
    ASSERT_TRUE(m.engine->playWave(file.string()));
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    std::vector<float> heard = m.output->render(220 + 11); // the start's silence, then to the tone's first peak
    m.engine->playWave(file.string());
    const auto after = m.output->render(2000);
    heard.insert(heard.end(), after.begin(), after.end());
    const auto largestStep = [](const std::vector<float>& x, std::size_t from) {
        float most = 0;
        for (std::size_t i = from + 1; i < x.size(); ++i)
            most = std::max(most, std::fabs(x[i] - x[i - 1]));
        return most;
    };
    const float ownStep = largestStep(after, 500); // the new voice alone
    // Cut dead at its peak the old voice would jump by 0.5, seven times the tone's own largest step.
    EXPECT_LT(largestStep(heard, 0), 2 * ownStep) << "a click where the sound started again";
    std::filesystem::remove(file);
}

TEST(AudioEngine, SilenceClosesTheOutputAndTheNextSoundOpensItAgain)
{
    test::ManualEngine m;
    m.engine->playWave(tile());
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    m.output->render(22050); // the pop has played
    ASSERT_TRUE(eventually([&] { return !m.output->openNow(); })) << "still open after the silence";
    EXPECT_EQ(m.engine->probeOutput(), kAudioOk);
    EXPECT_EQ(m.output->openCount(), 1) << "a closed output worked: no new probe";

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
        m.engine->playWave(tile());
        ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
        EXPECT_EQ(m.output->openCount(), 2);
        EXPECT_GT(test::rms(m.output->render(2205)), 1e-3) << "the new output plays";
    }
}

TEST(AudioEngine, AFailedOpenIsRememberedUntilARetryAndSaidOnce)
{
    std::atomic<int> said = 0; // said on the engine's thread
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

// A sound asked for while the output opens, and the open fails: the failure is its answer too, so
// the output is not tried again at once, only after retry() or a while.
TEST(AudioEngine, ASoundAskedForWhileTheOpenFailsDoesNotTryAgainAtOnce)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry()" : "a while");
        auto options = test::quickEngineOptions();
        if (!retry)
            options.failedRetry = 200ms;
        test::ManualEngine m(options);
        const auto output = m.output;
        output->refuse = true;
        output->setHang(true);
        m.engine->playWave(tile());
        ASSERT_TRUE(eventually([&] {
            std::lock_guard lock(output->mutex);
            return output->hanging;
        }));
        m.engine->playWave(tile()); // arrives while the output opens
        output->setHang(false);

        // The worker turns to a file to decode only once it has no output to open: when this one's
        // failure is said, a second open would have been made.
        const auto broken = test::scratch("not-a-wave.wav");
        {
            std::ofstream(broken) << "RIFF....WAVEnot really";
        }
        std::atomic<bool> decoded = false;
        m.engine->playWave(broken.string(), [&] { decoded = true; });
        ASSERT_TRUE(eventually([&] { return decoded.load(); }));
        EXPECT_EQ(output->openCount(), 1) << "tried again at once";
        std::filesystem::remove(broken);

        if (retry)
            m.engine->retry();
        ASSERT_TRUE(eventually([&] {
            m.engine->playWave(tile());
            return output->openCount() == 2;
        }));
    }
}

// A sound server may ask for its first samples late (seen: nearly 2 s after the open). Until it
// does, the output is neither lost nor idle; after that, a pause in its pulls is a lost output.
TEST(AudioEngine, AServerThatAsksLateIsNotTakenAsLost)
{
    auto options = test::quickEngineOptions();
    options.stalled = 50ms;
    options.idleClose = 50ms;
    test::ManualEngine m(options);
    ASSERT_TRUE(m.engine->playWave(tile()));
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    std::this_thread::sleep_for(300ms); // six times either limit without a pull
    EXPECT_TRUE(m.output->openNow());
    EXPECT_GT(test::rms(m.output->render(2205)), 1e-3) << "the sound waited for the first pull";
    ASSERT_TRUE(eventually([&] { return !m.output->openNow(); })) << "no pull since: closed";
    EXPECT_EQ(m.output->openCount(), 1);

    // One that never asks is taken as lost after a while of its own.
    options.firstPull = 200ms;
    test::ManualEngine never(options);
    never.engine->playWave(tile());
    ASSERT_TRUE(eventually([&] { return never.output->openNow(); }));
    ASSERT_TRUE(eventually([&] { return !never.output->openNow(); }));
}

// A sound server that hangs (frozen, or a socket that never answers) holds the worker in the
// output's open. The engine's end leaves it behind instead of waiting for it.
TEST(AudioEngine, AWorkerStuckInOpenDoesNotHoldUpTheEnd)
{
    auto options = test::quickEngineOptions();
    options.exitWait = 100ms;
    test::ManualEngine m(options);
    const auto output = m.output;
    output->setHang(true);
    m.engine->playWave(tile());
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(output->mutex);
        return output->hanging;
    }));
    std::atomic<bool> ended = false, rescued = false;
    std::thread watchdog([&] { // a test that would hang fails instead
        for (int i = 0; i < 2000 && !ended; ++i)
            std::this_thread::sleep_for(10ms);
        if (!ended) {
            rescued = true;
            output->setHang(false);
        }
    });
    m.engine.reset();
    ended = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "the engine's end waited for the sound server";

    // The server wakes up: the thread left behind finishes and lets its output go.
    output->setHang(false);
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(output->mutex);
        return output->gone;
    }));
}

// "No sound output" is said when there has never been one in this run, not when a server that
// played restarts.
TEST(AudioEngine, NoOutputIsSaidOnlyWhenNoneHasOpened)
{
    std::atomic<int> said = 0; // said on the engine's thread
    auto options = test::quickEngineOptions();
    options.noOutput = [&] { ++said; };
    test::ManualEngine m(options);
    m.engine->playWave(tile());
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
    m.output->render(22050);
    ASSERT_TRUE(eventually([&] { return !m.output->openNow(); }));
    {
        std::lock_guard lock(m.output->mutex);
        m.output->refuse = true; // the server went away meanwhile
    }
    m.engine->playWave(tile());
    ASSERT_TRUE(eventually([&] { return m.engine->probeOutput() == kAudioNoOutput; }));
    EXPECT_EQ(m.output->openCount(), 2);
    EXPECT_EQ(said, 0);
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
    letLoad.set_value();
    ASSERT_TRUE(eventually([&] { return m.engine->synthState() == SynthState::Ready; }));
    ASSERT_TRUE(eventually([&] { return m.output->openNow(); })) << "no output for the tune";
    const auto start = m.output->render(22050);
    EXPECT_GT(test::rms(start), 1e-3) << "the tune plays once the synth is there";

    m.engine->stopTune();
    m.output->render(3 * 22050); // the room's echo of the tune dies away (see below)
    EXPECT_LT(test::rms(m.output->render(22050)), 1e-5) << "the dropped note never sounds";
    m.engine->prepareSynth();
    EXPECT_EQ(loads, 1);
}

// A SoundFont that failed to load is not tried again, retry() or not, until the file changes.
TEST_F(EngineSynth, AFailedLoadIsRememberedUntilTheSoundFontChanges)
{
    const auto font = test::scratch("font.sf2");
    std::filesystem::copy_file(soundFontPath(), font, std::filesystem::copy_options::overwrite_existing);
    const std::string saved = soundFontPath();
    setenv("KVADRIK_SOUNDFONT", font.c_str(), 1);
    std::atomic<int> loads = 0;
    auto options = test::quickEngineOptions();
    options.loadSynth = [&](Synth&) {
        ++loads;
        return kAudioNoSoundFont;
    };
    {
        test::ManualEngine m(options);
        m.engine->prepareSynth();
        ASSERT_TRUE(eventually([&] { return m.engine->synthState() == SynthState::Failed; }));
        EXPECT_EQ(m.engine->startTune(tune()), kAudioNoSoundFont);
        m.engine->prepareSynth();
        m.engine->retry();
        m.engine->prepareSynth();
        ASSERT_TRUE(eventually([&] { return m.engine->synthState() == SynthState::Failed; }));
        EXPECT_EQ(loads, 1) << "the same file again";

        std::ofstream(font, std::ios::app) << "x"; // a new version of the file
        m.engine->retry();
        m.engine->prepareSynth();
        ASSERT_TRUE(eventually([&] { return loads == 2; }));
    }
    setenv("KVADRIK_SOUNDFONT", saved.c_str(), 1);
    std::filesystem::remove(font);
}

int threadsOfThisProcess()
{
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A falling-blocks game opens its music at every new game, each open a new chance for the synth.
// Without a SoundFont that is one try in all, on one thread that ends; a SoundFont installed later
// is found at the next open.
TEST_F(EngineSynth, AMissingSoundFontIsTriedOnceUntilItTurnsUp)
{
    const auto font = test::scratch("later.sf2");
    std::filesystem::remove(font);
    const std::string saved = soundFontPath();
    setenv("KVADRIK_SOUNDFONT", font.c_str(), 1);
    std::atomic<int> loads = 0; // one a loader thread
    auto options = test::quickEngineOptions();
    options.loadSynth = [&](Synth& synth) {
        ++loads;
        return synth.open();
    };
    {
        test::ManualEngine m(options);
        const int threads = threadsOfThisProcess();
        int most = threads;
        for (int i = 0; i < 200; ++i) {
            m.engine->retry();
            m.engine->prepareSynth();
            m.engine->startTune(tune());
            most = std::max(most, threadsOfThisProcess());
        }
        ASSERT_TRUE(eventually([&] { return m.engine->synthState() == SynthState::Failed; }));
        m.engine->retry();
        EXPECT_EQ(m.engine->startTune(tune()), kAudioNoSoundFont) << "answered at once";
        EXPECT_EQ(loads, 1);
        EXPECT_LE(most, threads + 1) << "loader threads pile up";
        EXPECT_TRUE(eventually([&] { return threadsOfThisProcess() <= threads; })) << "the loader did not end";

        std::filesystem::create_symlink(saved, font);
        m.engine->retry();
        m.engine->prepareSynth();
        ASSERT_TRUE(eventually([&] { return m.engine->synthState() == SynthState::Ready; }));
        EXPECT_EQ(loads, 2);
        ASSERT_EQ(m.engine->startTune(tune()), kAudioOk);
        ASSERT_TRUE(eventually([&] { return m.output->openNow(); }));
        EXPECT_TRUE(eventually([&] { return test::rms(m.output->render(2205)) > 1e-3; })) << "the tune is not heard";
    }
    setenv("KVADRIK_SOUNDFONT", saved.c_str(), 1);
    std::filesystem::remove(font);
}

// The tune stopped and started again and again while the output renders without a pause: every
// change reaches the rendering through its queue, none races it (the sanitizer build watches this
// one), and once stopped the tune is silent.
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
    // From here on the rendering is this thread's alone. However loud the synth was when the tune
    // stopped, its echo dies away below 1e-5 within 1.75 s (every one of its 256 voices at full
    // level into the reverb, measured); three seconds leave room to spare.
    m.output->render(3 * 22050);
    EXPECT_LT(test::rms(m.output->render(22050)), 1e-5) << "silent once stopped";
}

} // namespace
} // namespace kv
