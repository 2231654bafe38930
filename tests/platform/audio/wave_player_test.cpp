// The wave player on the engine: the two answers to a missing file, and what the output plays.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/audio/engine_outputs.h"
#include "signal_analysis.h"
#include "support/engine_fixture.h"
#include "test_files.h"

namespace kv {
namespace {

class WavePlayerTest : public ::testing::Test {
protected:
    std::atomic<int> beeps = 0; // a file found not to decode beeps from the engine's thread
    test::ManualEngine m;
    EngineWavePlayer player{m.engine, [this] { ++beeps; }};
};

TEST_F(WavePlayerTest, AMissingFileIsSilentOrTheDefaultSoundAsAsked)
{
    struct Case {
        std::string path;
        WaveFallback fallback;
        int beeps;
    };
    const std::string missing = "/nonexistent/folder with blanks/Stavix9.wav";
    const std::string folder = std::filesystem::temp_directory_path().string();
    for (const Case& c : {Case{missing, WaveFallback::Silent, 0}, Case{missing, WaveFallback::Beep, 1},
                          Case{folder, WaveFallback::Silent, 0}, Case{folder, WaveFallback::Beep, 1}}) {
        SCOPED_TRACE(c.path);
        beeps = 0;
        player.play(c.path, c.fallback);
        EXPECT_EQ(beeps, c.beeps);
    }
    EXPECT_EQ(m.output->openCount(), 0) << "nothing to play, nothing opened";
}

TEST_F(WavePlayerTest, AFileThatDoesNotDecodeGivesTheDefaultSoundOnlyWhenAsked)
{
    const auto broken = test::scratch("broken.wav");
    {
        std::ofstream(broken) << "RIFF....WAVEnot really";
    }
    player.play(broken.string(), WaveFallback::Beep);
    ASSERT_TRUE(test::eventually([&] { return beeps == 1; })) << "found out once read";
    player.play(broken.string(), WaveFallback::Silent);
    player.play(broken.string(), WaveFallback::Beep);
    EXPECT_EQ(beeps, 2) << "known at once from then on";
    std::filesystem::remove(broken);
}

// The puzzle's pop played on every move, faster than it lasts: every play is heard from its start,
// never cut to nothing, and a good file never gives the default sound.
TEST_F(WavePlayerTest, ASoundPlayedOftenIsHeardEveryTime)
{
    const std::string pop = test::binFile("Zavid1.wav").string();
    for (int move = 0; move < 20; ++move) {
        SCOPED_TRACE(move);
        player.play(pop, WaveFallback::Beep);
        ASSERT_TRUE(test::eventually([&] { return m.output->openNow(); }));
        EXPECT_GT(test::rms(m.output->render(22050 / 50)), 1e-3); // its first 20 ms
    }
    EXPECT_EQ(beeps, 0);
}

} // namespace
} // namespace kv
