/*
 * Tests the puzzle's best-time rule against MemoryBestTimes, a store that is a plain map of string
 * keys to string values. Each board size has a time key and a name key. checkHighScore decides
 * from the stored time whether a new time is a record. Only for a record does it write the time,
 * then ask for a name through a callback and store it. storedName shapes the answer before it is
 * stored.
 */
#include "games/puzzle/core/best_times.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using kv::puzzle::MemoryBestTimes;

TEST(PuzzleBestTimes, KeysAreTheSizeAndTheWordPlayerWithTheSize)
{
    // The time key is the size itself, so size 3 uses "3" and size 7 uses "Hráč7" for its name.
    EXPECT_EQ(kv::puzzle::timeKey(3), "3");
    EXPECT_EQ(kv::puzzle::nameKey(7), "Hráč7");
}

TEST(PuzzleBestTimes, RecordRule)
{
    struct Case {
        const char* what;
        std::optional<std::string> stored; // nothing: no key
        long long t;
        bool record;
    };
    // A time counts only above 0 and below the leading number of the stored value, read as a
    // fraction if it has one. A missing, empty, unreadable, zero, negative or below-one stored
    // value acts as a bound of 9999, so 9998 counts and 9999 does not.
    const Case cases[] = {
        {"t = 0 never counts", std::nullopt, 0, false},
        {"t = 0 against a stored time", "50", 0, false},
        {"equal is not better", "50", 50, false},
        {"one second less is", "50", 49, true},
        {"one second more is not", "50", 51, false},
        {"missing key: one second", std::nullopt, 1, true},
        {"missing key: just below 9999", std::nullopt, 9998, true},
        {"missing key: 9999 itself", std::nullopt, 9999, false},
        {"missing key: beyond 9999", std::nullopt, 12000, false},
        {"the leading number counts", " 42 s", 41, true},
        {"the leading number counts, not beaten", "42abc", 42, false},
        {"a fraction stays a fraction", "12.5", 12, true},
        {"unreadable counts as missing", "abc", 9998, true},
        {"unreadable: still not at 9999", "abc", 9999, false},
        {"zero counts as missing", "0", 300, true},
        {"below a second counts as missing", "0.4", 300, true},
        {"negative counts as missing", "-5", 300, true},
        {"empty counts as missing", "", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh store with at most the size-4 time key set.
        MemoryBestTimes store;
        if (c.stored)
            store.values["4"] = *c.stored;
        int asked = 0;
        // The callback counts how often the name is asked; it must be asked once exactly when the
        // time is a record.
        const bool record = kv::puzzle::checkHighScore(store, 4, c.t, [&]() -> std::optional<std::string> {
            ++asked;
            return std::string("Zuzka");
        });
        EXPECT_EQ(record, c.record);
        EXPECT_EQ(asked, c.record ? 1 : 0);
        if (c.record) {
            EXPECT_EQ(store.values["4"], std::to_string(c.t));
            EXPECT_EQ(store.values["Hráč4"], "Zuzka");
        } else {
            // Without a record the name key is never created, and the time key exists only if it
            // was stored before.
            EXPECT_EQ(store.values.count("Hráč4"), 0u);
            EXPECT_EQ(store.values.count("4"), c.stored ? 1u : 0u);
        }
    }
}

TEST(PuzzleBestTimes, OtherSizesAreLeftAlone)
{
    MemoryBestTimes store;
    store.values = {{"3", "20"}, {"Hráč3", "Anka"}};
    // A record for size 5 adds only the size-5 keys and leaves the size-3 entries as they were.
    EXPECT_TRUE(kv::puzzle::checkHighScore(store, 5, 30, [] { return std::optional<std::string>("Peter"); }));
    EXPECT_EQ(store.values, (std::map<std::string, std::string>{
                                {"3", "20"}, {"Hráč3", "Anka"}, {"5", "30"}, {"Hráč5", "Peter"}}));
}

TEST(PuzzleBestTimes, TheTimeIsWrittenBeforeTheNameIsAskedAndCancelStoresAnEmptyName)
{
    MemoryBestTimes store;
    store.values = {{"6", "100"}, {"Hráč6", "Jano"}};
    std::string timeWhileAsking;
    // Reading the time key inside the callback shows that the new time is already written.
    // Returning nullopt, as a cancel does, still stores a name key with an empty value.
    EXPECT_TRUE(kv::puzzle::checkHighScore(store, 6, 99, [&]() -> std::optional<std::string> {
        timeWhileAsking = store.values["6"];
        return std::nullopt; // Cancel
    }));
    EXPECT_EQ(timeWhileAsking, "99");
    EXPECT_EQ(store.values["6"], "99");
    ASSERT_EQ(store.values.count("Hráč6"), 1u);
    EXPECT_EQ(store.values["Hráč6"], "");
}

TEST(PuzzleBestTimes, NamesAreTrimmedAndCutToTwentyCharacters)
{
    struct Case {
        std::string answer, stored;
    };
    // Blanks and tabs are trimmed first, then the name is cut to 20 characters, not bytes.
    const Case cases[] = {
        {"  Zuzka  ", "Zuzka"},
        {"", ""},
        {"     ", ""},
        {"Anna Mária", "Anna Mária"},
        // 25 characters with blanks around them: the first 20 of the trimmed name.
        {"   ABCDEFGHIJKLMNOPQRSTUVWXY   ", "ABCDEFGHIJKLMNOPQRST"},
        // Cut after the trim: the inner blank counts, the outer ones do not.
        {"  Jožko Mrkvička zo Žiliny  ", "Jožko Mrkvička zo Ži"},
        // Twenty two-byte letters are kept whole; the 21st goes.
        {"ščťžýáíéúäôňľĺŕďóřěůš", "ščťžýáíéúäôňľĺŕďóřěů"},
        {"\tTab\t", "Tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(kv::puzzle::storedName(c.answer), c.stored);
    }
}

} // namespace
