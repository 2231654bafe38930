#include "frame/core/hodiny_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CounterCase {
    int ticks;
    kv::frame::ElapsedLabels shown; // hours, minutes, seconds
};

TEST(ElapsedCounter, LabelsAfterSoManyTicks)
{
    const CounterCase cases[] = {
        {1, {"0", "", "1"}},
        {59, {"0", "", "59"}},   // minutes blank until the first minute
        {60, {"0", "1", "0"}},   // the minute goes up on the tick that shows 0
        {61, {"0", "1", "1"}},
        {3599, {"0", "59", "59"}},
        {3600, {"1", "0", "0"}}, // 60 minutes make an hour
        {3660, {"1", "1", "0"}},
        {216000, {"0", "0", "0"}}, // hours go back to 0 at 60, not 24
        {216001, {"0", "0", "1"}},
    };
    for (const CounterCase& c : cases) {
        kv::frame::ElapsedCounter counter;
        kv::frame::ElapsedLabels shown;
        for (int i = 0; i < c.ticks; ++i)
            shown = counter.tick();
        EXPECT_EQ(shown, c.shown) << c.ticks << " ticks: " << shown.hours << "/" << shown.minutes << "/"
                                  << shown.seconds;
    }
}

TEST(ElapsedCounter, StartsEmptyAndCarriesThroughMinusOne)
{
    kv::frame::ElapsedCounter counter;
    EXPECT_FALSE(counter.CounterSeconds.has_value());
    EXPECT_FALSE(counter.CounterMinutes.has_value());
    for (int i = 0; i < 59; ++i)
        counter.tick();
    EXPECT_EQ(counter.CounterSeconds, std::int16_t(-1));
    EXPECT_FALSE(counter.CounterMinutes.has_value());
}

constexpr double kEps = 1e-6;

TEST(ClockHands, HalfPastThreeInTheAfternoon)
{
    const kv::frame::HandTips t = kv::frame::handTips(kv::frame::handAngles(15, 30, 0));
    // Hour hand half-way between three and four: 15 degrees below three o'clock, half length.
    EXPECT_NEAR(t.hour.x, 0.5 * std::cos(M_PI / 12), kEps);
    EXPECT_NEAR(t.hour.y, 0.5 * std::sin(M_PI / 12), kEps);
    // Minute hand straight down, second hand straight up (y grows downwards).
    EXPECT_NEAR(t.minute.x, 0.0, kEps);
    EXPECT_NEAR(t.minute.y, 1.0, kEps);
    EXPECT_NEAR(t.second.x, 0.0, kEps);
    EXPECT_NEAR(t.second.y, -1.0, kEps);
}

TEST(ClockHands, AfternoonHourIsAFullTurnOnFromTheMorningOne)
{
    const kv::frame::HandAngles morning = kv::frame::handAngles(3, 0, 0);
    const kv::frame::HandAngles afternoon = kv::frame::handAngles(15, 0, 0);
    EXPECT_NEAR(morning.hour, 0.0, 1e-12);
    EXPECT_NEAR(afternoon.hour - morning.hour, 2 * M_PI, 1e-9);
    const kv::frame::HandTips a = kv::frame::handTips(morning);
    const kv::frame::HandTips b = kv::frame::handTips(afternoon);
    EXPECT_NEAR(a.hour.x, 0.5, kEps);
    EXPECT_NEAR(b.hour.x, 0.5, kEps);
    EXPECT_NEAR(a.hour.y, b.hour.y, kEps);
    // Minute and second hands both at twelve.
    EXPECT_NEAR(b.minute.y, -1.0, kEps);
    EXPECT_NEAR(b.second.y, -1.0, kEps);
}

TEST(ClockHands, RedrawOnlyWhenTheSecondChanges)
{
    kv::ManualClock clock;
    kv::frame::ClockHands hands;
    // A new clock counts its last second as 0: loaded at second 0 it waits for the next second.
    clock.setTime(10, 20, 0);
    EXPECT_FALSE(hands.poll(clock));
    clock.setTime(10, 20, 1);
    EXPECT_TRUE(hands.poll(clock));
    EXPECT_EQ(hands.LastSecond, 1);
    EXPECT_EQ(hands.ClockHour, 10);
    EXPECT_EQ(hands.ClockMinute, 20);
    EXPECT_EQ(hands.ClockSecond, 1);
    EXPECT_FALSE(hands.poll(clock)); // the same second: nothing
    clock.setTime(15, 30, 0);
    EXPECT_TRUE(hands.poll(clock));
    EXPECT_NEAR(hands.tips().minute.y, 1.0, kEps);
}

struct ColorCase {
    const char* stored;
    kv::frame::Rgb shown;
    const char* writtenBack;
};

TEST(HandColor, ReadShowAndWriteBack)
{
    const ColorCase cases[] = {
        {" 12", {255, 0, 0}, " 12"},
        {"4", {128, 0, 0}, " 4"},
        {"abc", {0, 0, 0}, " 0"},
        {"", {0, 0, 0}, " 0"}, // a missing key reads as empty text
        {"  7 blue", {192, 192, 192}, " 7"},
        {"12.5", {255, 0, 0}, " 12"}, // half to even
        {"13.5", {255, 255, 0}, " 14"},
        {"15", {255, 255, 255}, " 15"},
        // Not a palette index: drawn black, kept as it was.
        {"16", {0, 0, 0}, " 16"},
        {"-1", {0, 0, 0}, "-1"},
        {"70000", {0, 0, 0}, " 70000"},
        {"1e10", {0, 0, 0}, " 10000000000"},
    };
    for (const ColorCase& c : cases) {
        const kv::frame::HandColor color = kv::frame::HandColor::fromText(c.stored);
        EXPECT_EQ(color.rgb(), c.shown) << '"' << c.stored << '"';
        EXPECT_EQ(color.text(), c.writtenBack) << '"' << c.stored << '"';
        // What is written back reads as the same colour.
        EXPECT_EQ(kv::frame::HandColor::fromText(color.text()).rgb(), c.shown);
    }
}

} // namespace
