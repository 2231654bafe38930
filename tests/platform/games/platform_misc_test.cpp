// Number test, reseeding under a manual clock, and the atomic file replacement.
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/numtext.h"
#include "platform/rnd.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

TEST(IsNumeric, OnlyAWholeNumberTextCounts)
{
    struct Case {
        const char* text;
        bool numeric;
    };
    const Case cases[] = {
        {"12", true},     {" 12 ", true},   {"-7", true},     {"+7", true},   {"59.5", true},
        {".5", true},     {"5.", true},     {"1e3", true},    {"1E-2", true}, {"", false},
        {" ", false},     {".", false},     {"-", false},     {"12abc", false}, {"abc", false},
        {"1,5", false},   {"1 2", false},   {"1e", false},    {"0x10", false}, {"1.2.3", false},
    };
    // The cases pin down what IsNumeric accepts: optional spaces around the text, a sign, digits
    // with an optional point on either side, and an exponent with its own sign. It rejects
    // trailing letters, a comma, an inner space, a hex prefix, a second point, empty or blank
    // text, and a lone point or sign. The quoted text names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(kv::IsNumeric(c.text), c.numeric) << '"' << c.text << '"';
}

TEST(Randomize, UnderAManualClockARunReplaysDrawForDraw)
{
    kv::ManualClock clock;
    clock.setTime(10, 15, 30, 0.25);
    const std::uint32_t start = kv::RndState();
    // Each run restores the same generator state before Randomize, so the clock is the only input
    // that can differ between runs. Two runs at one frozen time must draw alike.
    auto draws = [start] {
        kv::SetRndState(start);
        kv::Randomize();
        std::vector<float> v;
        for (int i = 0; i < 5; ++i)
            v.push_back(kv::Rnd());
        return v;
    };
    const auto first = draws();
    const auto second = draws();
    EXPECT_EQ(first, second);
    // Moving only the fraction of the second, 0.25 to 0.5, must change the draws, so the reseed
    // depends on sub-second time.
    clock.setTime(10, 15, 30, 0.5);
    EXPECT_NE(draws(), first);
    // 10·3600 + 15·60 + 30.5 = 36930.5, which shows the fourth argument of setTime is added to the
    // seconds.
    EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 10 * 3600 + 15 * 60 + 30.5);
}

class Files : public ::testing::Test {
protected:
    // Each test gets its own new folder from mkdtemp, so no test sees another's files.
    void SetUp() override
    {
        char tmpl[] = "/tmp/kvfilesXXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    // Write permission is put back before removal so that a folder left read-only cannot stop the
    // cleanup.
    void TearDown() override { std::system(("chmod -R u+w " + dir_ + " && rm -rf " + dir_).c_str()); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // A path that is not a readable regular file fails the current test and still returns the
    // string as readRegularFile left it.
    static std::string read(const std::string& p)
    {
        std::string s;
        EXPECT_TRUE(kv::readRegularFile(p, s));
        return s;
    }
    std::string dir_;
};

TEST_F(Files, ReplacesWholeAndLeavesNoTemporaryBehind)
{
    const std::string p = path("a.ini");
    ASSERT_TRUE(kv::writeFileAtomically(p, "one\n"));
    ASSERT_TRUE(kv::writeFileAtomically(p, "two\r\n"));
    EXPECT_EQ(read(p), "two\r\n");
    // The shell check passes only when a.ini is the folder's only entry, so neither save may leave
    // a temporary behind.
    EXPECT_EQ(std::system(("test -z \"$(ls -A " + dir_ + " | grep -v '^a.ini$')\"").c_str()), 0);
}

TEST_F(Files, SomethingElseInThePlaceIsLeftAlone)
{
    const std::string fifo = path("fifo.ini");
    // Reading the FIFO must refuse at once without blocking, and writing must fail and leave the
    // FIFO in place rather than replace it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes;
    EXPECT_FALSE(kv::readRegularFile(fifo, bytes)); // returns at once, no writer needed
    EXPECT_FALSE(kv::writeFileAtomically(fifo, "x"));
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string folder = path("dir.ini");
    // A directory under the target name is likewise neither read nor replaced.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_FALSE(kv::writeFileAtomically(folder, "x"));
    EXPECT_FALSE(kv::readRegularFile(folder, bytes));
}

TEST_F(Files, ALinkToAFileKeepsTheLink)
{
    const std::string target = path("real.ini"), link = path("link.ini");
    ASSERT_TRUE(kv::writeFileAtomically(target, "old"));
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // Saving through the link must change the target's contents and leave the link itself a link
    // rather than turn it into a plain file.
    ASSERT_TRUE(kv::writeFileAtomically(link, "new"));
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read(target), "new");
}

TEST_F(Files, AnUnwritableFolderFailsWithoutHarm)
{
    const std::string file = path("plain");
    ASSERT_TRUE(kv::writeFileAtomically(file, "kept"));
    // This path uses a regular file as its folder, so no temporary can be made there, and the file
    // keeps its contents.
    EXPECT_FALSE(kv::writeFileAtomically(file + "/below.ini", "x")); // its folder is a file
    EXPECT_EQ(read(file), "kept");
}

TEST_F(Files, AReadOnlyFolderFailsWithTheOldFileWhole)
{
    // Root ignores folder permissions, so this failure cannot be produced.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string p = path("a.ini");
    ASSERT_TRUE(kv::writeFileAtomically(p, "kept"));
    // With mode 0500 the folder can be entered but not written, so no temporary can be created
    // beside the file.
    chmod(dir_.c_str(), 0500);
    EXPECT_FALSE(kv::writeFileAtomically(p, "lost"));
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(read(p), "kept");
}

TEST_F(Files, StaleTemporariesOfAKilledSaveAreCleanedYoungOnesKept)
{
    const std::string p = path("a.ini");
    // Temporaries sit in the target's folder, named with a leading point, the file name, ".kvtmp-"
    // and a suffix.
    const std::string stale = path(".a.ini.kvtmp-OLD123"), young = path(".a.ini.kvtmp-NEW123");
    std::ofstream(stale) << "half";
    std::ofstream(young) << "being written";
    // Backdating both times by an hour makes only the first file look abandoned. The second keeps
    // the current time and could belong to a save still running.
    struct timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimes(stale.c_str(), old), 0);
    ASSERT_TRUE(kv::writeFileAtomically(p, "x"));
    EXPECT_NE(access(stale.c_str(), F_OK), 0);
    EXPECT_EQ(access(young.c_str(), F_OK), 0);
}
