// The mixer under the program's one output: each play of an effect is a voice of its own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

namespace kv {
namespace {

// A constant level on both channels for `frames` frames.
std::shared_ptr<const Pcm> level(float value, int frames)
{
    auto pcm = std::make_shared<Pcm>();
    pcm->samples.assign(static_cast<std::size_t>(2 * frames), value);
    return pcm;
}

// A ramp 1, 2, 3 ... (in thousandths), so that a test sees where in the sound a voice is.
std::shared_ptr<const Pcm> ramp(int frames)
{
    auto pcm = std::make_shared<Pcm>();
    for (int i = 1; i <= frames; ++i)
        pcm->samples.insert(pcm->samples.end(), 2, 0.001f * static_cast<float>(i));
    return pcm;
}

std::vector<float> left(Mixer& mixer, int frames)
{
    std::vector<float> stereo(static_cast<std::size_t>(2 * frames));
    mixer.render(stereo.data(), frames);
    std::vector<float> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

TEST(Mixer, SilenceWithNothingToPlay)
{
    Mixer mixer;
    EXPECT_EQ(left(mixer, 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_FALSE(mixer.active());
}

TEST(Mixer, ASoundPlaysToItsEndThenTheVoiceIsGone)
{
    Mixer mixer;
    mixer.play("a", ramp(3));
    EXPECT_TRUE(mixer.active());
    EXPECT_EQ(left(mixer, 5), (std::vector<float>{0.001f, 0.002f, 0.003f, 0, 0}));
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_FALSE(mixer.active());
}

TEST(Mixer, TheSameSoundPlayedAgainStartsAgainFromItsBeginning)
{
    Mixer mixer;
    mixer.play("tile", ramp(6));
    EXPECT_EQ(left(mixer, 2), (std::vector<float>{0.001f, 0.002f}));
    mixer.play("tile", ramp(6));
    EXPECT_EQ(mixer.voiceCount(), 1);
    EXPECT_EQ(left(mixer, 3), (std::vector<float>{0.001f, 0.002f, 0.003f}));
}

TEST(Mixer, DifferentSoundsOverlapAndTheSumIsClipped)
{
    Mixer mixer;
    mixer.play("a", level(0.25f, 4));
    mixer.play("b", level(0.5f, 2));
    EXPECT_EQ(left(mixer, 4), (std::vector<float>{0.75f, 0.75f, 0.25f, 0.25f}));
    mixer.play("c", level(0.75f, 1));
    mixer.play("d", level(0.75f, 1));
    mixer.play("e", level(-0.75f, 2));
    EXPECT_EQ(left(mixer, 2), (std::vector<float>{0.75f, -0.75f}));
    mixer.play("c", level(0.9f, 1));
    mixer.play("d", level(0.9f, 1));
    EXPECT_EQ(left(mixer, 1), (std::vector<float>{1.0f}));
}

TEST(Mixer, ABurstOfSoundsKeepsTheNewestVoices)
{
    Mixer mixer;
    for (int i = 0; i < 40; ++i)
        mixer.play("sound " + std::to_string(i), level(0.01f, 100));
    EXPECT_EQ(mixer.voiceCount(), static_cast<int>(Mixer::kMaxVoices));
    mixer.stopWaves();
    EXPECT_EQ(left(mixer, 1), (std::vector<float>{0}));
}

} // namespace
} // namespace kv
