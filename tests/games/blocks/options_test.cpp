// The options: the level check of the dialog and the option file, byte for byte.
#include "games/blocks/core/tumblix.h"
#include "platform/files.h"

#include <gtest/gtest.h>

namespace kv::blocks {
namespace {

TEST(Options, TheLevelBoxTakesANumberFromZeroToNine)
{
    struct Case {
        const char* text;
        LevelCheck check;
    };
    // Text that does not parse, even a lone sign or dot, gives NotANumber, while "10" and "-1"
    // parse but fall outside 0 to 9 and give OutOfRange.
    for (const Case& c : {Case{"0", LevelCheck::Ok}, {"3", LevelCheck::Ok}, {"9", LevelCheck::Ok},
                          {"", LevelCheck::NotANumber}, {"a", LevelCheck::NotANumber},
                          {"-", LevelCheck::NotANumber}, {".", LevelCheck::NotANumber},
                          {"10", LevelCheck::OutOfRange}, {"-1", LevelCheck::OutOfRange}})
        EXPECT_EQ(checkStartingLevel(c.text), c.check) << '"' << c.text << '"';
}

TEST(Options, TheFileHoldsTheFourKeysInOrder)
{
    // The section header comes first, then each key on its own line ending in CRLF, booleans
    // spelled True or False, and Hide Splash written with an empty value.
    EXPECT_EQ(optionsFileBytes(3, true, true),
              "[Tumblix32]\r\nStarting Level=3\r\nFill Lines=True\r\nPlay Sounds=True\r\nHide Splash=\r\n");
    EXPECT_EQ(optionsFileBytes(0, false, true),
              "[Tumblix32]\r\nStarting Level=0\r\nFill Lines=False\r\nPlay Sounds=True\r\nHide Splash=\r\n");
}

TEST(Options, SaveSettingsReplacesTheFileInTheConfigurationFolder)
{
    Tumblix t;
    t.StartingLevel = 3;
    t.FillLines = true;
    t.PlaySounds = true;
    ASSERT_TRUE(SaveSettings(t));
    std::string bytes;
    ASSERT_TRUE(readRegularFile(configFolder() + "/Tumblix32.ini", bytes));
    EXPECT_EQ(bytes, "[Tumblix32]\r\nStarting Level=3\r\nFill Lines=True\r\nPlay Sounds=True\r\nHide Splash=\r\n");

    // The second save must replace the earlier bytes, not append to them, so the file read back
    // equals the new content exactly; Play Sounds keeps its True.
    t.StartingLevel = 7;
    t.FillLines = false;
    ASSERT_TRUE(SaveSettings(t));
    ASSERT_TRUE(readRegularFile(configFolder() + "/Tumblix32.ini", bytes));
    EXPECT_EQ(bytes, "[Tumblix32]\r\nStarting Level=7\r\nFill Lines=False\r\nPlay Sounds=True\r\nHide Splash=\r\n");
}

} // namespace
} // namespace kv::blocks
