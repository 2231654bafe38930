// The Qt Multimedia wave player: the two answers to a missing file, and one effect per file.
// These machines may have no audio device; the player must cope with that too.
#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/qt_wave_player.h"
#include "test_files.h"

namespace kv {
namespace {

class WavePlayerTest : public ::testing::Test {
protected:
    int beeps = 0;
    QtWavePlayer player{[this] { ++beeps; }};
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
    EXPECT_EQ(player.effectCount(), 0) << "nothing is kept for a file that is not there";
}

TEST_F(WavePlayerTest, AFileThatDoesNotDecodeGivesTheDefaultSoundOnlyWhenAsked)
{
    const auto broken = test::scratch("broken.wav");
    { std::ofstream(broken) << "RIFF....WAVEnot really"; }
    player.play(broken.string(), WaveFallback::Beep);
    EXPECT_TRUE(QTest::qWaitFor([this] { return beeps == 1; }, 5000));
    player.play(broken.string(), WaveFallback::Silent);
    player.play(broken.string(), WaveFallback::Beep);
    EXPECT_TRUE(QTest::qWaitFor([this] { return beeps == 2; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(beeps, 2);
    std::filesystem::remove(broken);
}

TEST_F(WavePlayerTest, ASoundPlayedOftenReusesOneEffect)
{
    for (int i = 0; i < 50; ++i) {
        player.play(test::binFile("Stavix3.wav").string(), WaveFallback::Beep);
        player.play(test::binFile("Stavix2.wav").string(), WaveFallback::Beep);
    }
    QTest::qWait(100); // let the effects load (or fail for want of a device) while we watch
    player.play(test::binFile("Stavix1.wav").string(), WaveFallback::Silent);
    EXPECT_EQ(player.effectCount(), 3);
    EXPECT_EQ(beeps, 0) << "a good file never gives the default sound";
}

} // namespace
} // namespace kv
