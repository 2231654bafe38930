// The mixer under the program's one output: each play of an effect is a voice of its own, a fresh
// output starts with silence, and nothing ends in a click.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

namespace kv {
namespace {

using Kind = MixerCommand::Kind;
constexpr int kRate = 48000;

// A constant level on both channels for `frames` frames.
Pcm level(float value, int frames)
{
    Pcm pcm;
    pcm.samples.assign(static_cast<std::size_t>(2 * frames), value);
    return pcm;
}

// A ramp 1, 2, 3 ... (in thousandths), so that a test sees where in the sound a voice is.
Pcm ramp(int frames)
{
    Pcm pcm;
    for (int i = 1; i <= frames; ++i)
        pcm.samples.insert(pcm.samples.end(), 2, 0.001f * static_cast<float>(i));
    return pcm;
}

// A 1 kHz tone of amplitude 0.5, starting from silence as our wave files do.
Pcm tone(int frames)
{
    Pcm pcm;
    for (int i = 0; i < frames; ++i)
        pcm.samples.insert(pcm.samples.end(), 2, 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / kRate)));
    return pcm;
}

std::vector<float> left(Mixer& mixer, int frames, MixerCommands* commands = nullptr)
{
    std::vector<float> stereo(static_cast<std::size_t>(2 * frames));
    mixer.render(stereo.data(), frames, commands);
    std::vector<float> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

// The largest change from one sample to the next: a click stands out far above a sound's own.
float largestStep(const std::vector<float>& x)
{
    float step = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        step = std::max(step, std::fabs(x[i] - x[i - 1]));
    return step;
}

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

TEST(Mixer, SilenceWithNothingToPlay)
{
    Mixer mixer(kRate);
    EXPECT_EQ(left(mixer, 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_FALSE(mixer.active());
}

TEST(Mixer, ASoundPlaysToItsEndThenTheVoiceIsGone)
{
    Mixer mixer(kRate);
    const Pcm a = ramp(3);
    mixer.apply(MixerCommand::playWave(1, &a));
    EXPECT_TRUE(mixer.active());
    EXPECT_EQ(left(mixer, 5), (std::vector<float>{0.001f, 0.002f, 0.003f, 0, 0}));
    EXPECT_FALSE(mixer.active());
}

TEST(Mixer, DifferentSoundsOverlapAndTheSumIsClipped)
{
    Mixer mixer(kRate);
    const Pcm a = level(0.25f, 4), b = level(0.5f, 2), c = level(0.75f, 1), e = level(-0.75f, 2), d = level(0.9f, 1);
    mixer.apply(MixerCommand::playWave(1, &a));
    mixer.apply(MixerCommand::playWave(2, &b));
    EXPECT_EQ(left(mixer, 4), (std::vector<float>{0.75f, 0.75f, 0.25f, 0.25f}));
    mixer.apply(MixerCommand::playWave(3, &c));
    mixer.apply(MixerCommand::playWave(4, &c));
    mixer.apply(MixerCommand::playWave(5, &e));
    EXPECT_EQ(left(mixer, 2), (std::vector<float>{0.75f, -0.75f}));
    mixer.apply(MixerCommand::playWave(3, &d));
    mixer.apply(MixerCommand::playWave(4, &d));
    EXPECT_EQ(left(mixer, 1), (std::vector<float>{1.0f}));
}

// The puzzle's pop played again while it sounds: the new one is heard from its start, the old one
// makes way over 2 ms instead of stopping dead in the middle of a wave.
TEST(Mixer, TheSameSoundStartedAgainFadesTheOldOneOutWithoutAClick)
{
    const Pcm pop = tone(4800);
    Mixer mixer(kRate);
    Queue queue;
    mixer.apply(MixerCommand::playWave(7, &pop));
    std::vector<float> heard = left(mixer, 12); // a quarter period in: the tone at its peak
    queue.commands.push_back(MixerCommand::playWave(7, &pop));
    const auto after = left(mixer, 2000, &queue);
    heard.insert(heard.end(), after.begin(), after.end());
    const float ownStep = largestStep(left(mixer, 400)); // the tone alone, from the new voice
    // Cut dead at its peak the old voice would jump by 0.5, eight times the tone's own largest
    // step; faded, the two voices together move at most 1.5 times as fast as one.
    EXPECT_LT(largestStep(heard), 2 * ownStep) << "a click where the sound started again";
    EXPECT_EQ(after[200], pop.samples[400]) << "the new voice plays from its start";
}

TEST(Mixer, ABurstOfSoundsKeepsTheNewestVoicesAndFadesTheRest)
{
    Mixer mixer(kRate);
    std::vector<Pcm> sounds;
    for (int i = 0; i < 40; ++i)
        sounds.push_back(level(0.01f, 1000));
    for (int i = 0; i < 40; ++i)
        mixer.apply(MixerCommand::playWave(i, &sounds[static_cast<std::size_t>(i)]));
    // Played while the output renders: the voices pushed out fade over 2 ms.
    Mixer live(kRate);
    Queue queue;
    for (int i = 0; i < 40; ++i)
        queue.commands.push_back(MixerCommand::playWave(i, &sounds[static_cast<std::size_t>(i)]));
    const auto burst = left(live, 200, &queue);
    for (Mixer* m : {&mixer, &live}) {
        const auto steady = left(*m, 10);
        EXPECT_NEAR(steady.back(), 0.01f * Mixer::kMaxVoices, 1e-5f);
    }
    EXPECT_GT(burst[0], 0.01f * Mixer::kMaxVoices) << "the voices pushed out fade, they do not vanish";
    mixer.apply(MixerCommand::of(Kind::StopWaves));
    EXPECT_EQ(left(mixer, 1), (std::vector<float>{0}));
}

TEST(Mixer, AFreshOutputStartsWithSilenceAndThenTheWholeSound)
{
    Mixer mixer(kRate);
    const Pcm a = ramp(3);
    mixer.start(4);
    mixer.apply(MixerCommand::playWave(1, &a));
    EXPECT_TRUE(mixer.active());
    EXPECT_EQ(left(mixer, 2), (std::vector<float>{0, 0}));
    EXPECT_EQ(left(mixer, 6), (std::vector<float>{0, 0, 0.001f, 0.002f, 0.003f, 0}));
}

} // namespace
} // namespace kv
