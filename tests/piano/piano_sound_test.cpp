// The piano on the built-in synth, rendered offline: what the child hears.
#include <gtest/gtest.h>

#include <filesystem>

#include "piano/core/piano.h"
#include "platform/audio/engine_outputs.h"
#include "platform/audio/midi_out.h"
#include "platform/audio/synth.h"
#include "signal_analysis.h"
#include "support/engine_fixture.h"

namespace kv::piano {
namespace {

// One second of audio in frames at the engine rate that at44100 sets; the tests use it as a frame
// count for render and for trimming.
constexpr int kSecond = 44100;

// Each test gets a manually driven engine at 44100 Hz, the global MIDI output pointed at that
// engine, and a loaded piano whose synth has reached Ready.
class PianoSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops the test body from running, so machines without the
        // SoundFont fail here with the path instead of giving a silent render.
        ASSERT_TRUE(std::filesystem::exists(soundFontPath())) << "no General MIDI SoundFont at " << soundFontPath();
        // The piano sends through whatever setMidiOut installed, so this output goes in before
        // load; the previous one is kept for TearDown.
        previous_ = setMidiOut(&out);
        ASSERT_TRUE(piano.load());
        // Rendering before the synth is Ready would measure silence, so this polls until the
        // engine reports it.
        ASSERT_TRUE(test::eventually([&] { return m.engine->synthState() == AudioEngine::SynthState::Ready; }));
    }
    void TearDown() override
    {
        // Unloaded before the old output is restored, so its note-offs and close reach this engine
        // rather than the previous output.
        piano.unload();
        setMidiOut(previous_);
    }

    static AudioEngine::Options at44100()
    {
        auto options = test::quickEngineOptions();
        options.rate = kSecond;
        // Keeps the engine from closing itself while a test waits between notes and renders.
        options.idleClose = std::chrono::hours(1); // the test takes its time between notes
        return options;
    }
    // What the piano plays next, as the program's output would hear it.
    std::vector<float> render(int frames) { return m.output->render(frames); }

    // Declared before out because out is built from m.engine, and members are initialised in
    // declaration order.
    test::ManualEngine m{at44100()};
    EngineMidiOut out{m.engine};
    Piano piano;

private:
    MidiOut* previous_ = nullptr;
};

TEST_F(PianoSoundTest, ZSoundsMiddleC)
{
    piano.keyDown('Z');
    const auto sound = render(kSecond);
    // Drops the first and last tenth of a second (4410 frames each) around the attack and the
    // render's end, leaving 35280 steady frames.
    const std::vector<float> steady(sound.begin() + kSecond / 10, sound.end() - kSecond / 10);
    EXPECT_GT(test::rms(steady), 1e-3);
    // The 2% tolerance is about ±5.2 Hz here, narrower than the roughly 6% gap to the neighbouring
    // semitones.
    EXPECT_NEAR(test::harmonicSumPitch(steady, 44100), 261.63, 261.63 * 0.02);
}

TEST_F(PianoSoundTest, SlashSoundsTheEAboveTheNextC)
{
    // '/' is the seventeenth key, index 16, so with the default base of 60 it plays note 76, whose
    // pitch is 659.26 Hz.
    piano.keyDown('/');
    const auto sound = render(kSecond);
    const std::vector<float> steady(sound.begin() + kSecond / 10, sound.end() - kSecond / 10);
    EXPECT_NEAR(test::harmonicSumPitch(steady, 44100), 659.26, 659.26 * 0.02);
}

TEST_F(PianoSoundTest, ReleasedAndSilentNotesFallQuiet)
{
    piano.keyDown('Z');
    const auto held = render(kSecond / 2);
    piano.keyUp('Z');
    const auto after = render(2 * kSecond);
    EXPECT_GT(test::rms(held, held.size() / 2), 1e-3);
    // The release must fall at least a hundred times below the level the held note reaches.
    EXPECT_LT(test::rms(after, after.size() - kSecond / 2), 1e-5);

    // The loudness bar at its right end plays nothing at all.
    piano.vol_Change(0);
    // With loudness 0 the note-on carries velocity 0, which the synth treats as no sound.
    piano.keyDown('X');
    EXPECT_LT(test::rms(render(kSecond / 2)), 1e-5);
}

} // namespace
} // namespace kv::piano
