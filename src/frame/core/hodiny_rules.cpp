/*
 * Holds the floating clock's rules: the elapsed-time tick, hand angles and tip positions, polling
 * the time of day, and palette lookup of the stored hand colours. The window calls tick on its
 * counter timer and poll on each wake; poll recomputes the tips only when the second changes.
 */
#include "frame/core/hodiny_rules.h"

#include "platform/numtext.h"

#include <array>
#include <cmath>

namespace kv::frame {

ElapsedLabels ElapsedCounter::tick()
{
    ElapsedLabels labels;
    // An empty value counts as 0, so the first tick shows 1; after 59 the value is set to -1, so
    // the next tick shows 0 and adds a minute.
    const std::int16_t seconds = static_cast<std::int16_t>(CounterSeconds.value_or(0) + 1);
    CounterSeconds = seconds;
    labels.seconds = plain(seconds);
    if (*CounterSeconds == 0)
        CounterMinutes = static_cast<std::int16_t>(CounterMinutes.value_or(0) + 1);
    // -1, so the next tick shows 0 and carries into the minutes.
    if (*CounterSeconds > 58)
        CounterSeconds = std::int16_t(-1);
    // Both tests read the minutes before the reset, so minute 60 adds an hour and then becomes 0.
    if (CounterMinutes.value_or(0) == 60)
        ++CounterHours;
    if (CounterMinutes.value_or(0) == 60)
        CounterMinutes = std::int16_t(0);
    // Hours wrap at 60, not at 24.
    if (CounterHours == 60)
        CounterHours = 0;
    // Minutes stay blank while still empty, that is until the first carry.
    labels.minutes = CounterMinutes ? plain(*CounterMinutes) : std::string();
    labels.hours = plain(CounterHours);
    return labels;
}

namespace {
constexpr double TWO_PI = 6.28318530717958;
constexpr double HALF_PI = 1.570796326794895;

HandTip tip(double length, double angle)
{
    // y grows downwards, so a positive angle turns clockwise from three o'clock.
    return {static_cast<float>(length * std::cos(angle)), static_cast<float>(length * std::sin(angle))};
}
} // namespace

HandAngles handAngles(int hour, int minute, int second)
{
    // The hour is not reduced to 12: 15:00 is a full turn past 3:00, the same direction.
    HandAngles a;
    // Traced at 3:30:00: hour = 3.5·2π/12 − π/2 = π/12, just past three; minute = 30·2π/60 − π/2 =
    // π/2, straight down.
    a.hour = (minute / 60.0 + hour) * TWO_PI / 12 - HALF_PI;
    a.minute = (second / 60.0 + minute) * TWO_PI / 60 - HALF_PI;
    a.second = second * TWO_PI / 60 - HALF_PI;
    return a;
}

HandTips handTips(const HandAngles& angles)
{
    return {tip(HourHandLength, angles.hour), tip(MinuteHandLength, angles.minute),
            tip(SecondHandLength, angles.second)};
}

bool ClockHands::poll(const Clock& clock)
{
    const int now = clock.timeOfDay().second;
    // Only the second is compared; a first poll at second 0 returns false, because an empty
    // LastSecond counts as 0.
    if (now == LastSecond.value_or(0))
        return false;
    LastSecond = now;
    ClockHour = static_cast<std::int16_t>(clock.timeOfDay().hour);
    ClockMinute = static_cast<std::int16_t>(clock.timeOfDay().minute);
    ClockSecond = static_cast<std::int16_t>(clock.timeOfDay().second);
    tips_ = handTips(handAngles(ClockHour, ClockMinute, ClockSecond));
    return true;
}

Rgb paletteColor(int index)
{
    static constexpr std::array<Rgb, 16> palette{{
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    }};
    // Any index outside 0..15 gives black.
    if (index < 0 || index >= static_cast<int>(palette.size()))
        return {0, 0, 0};
    return palette[static_cast<std::size_t>(index)];
}

HandColor HandColor::fromText(std::string_view text) { return {roundEven(Val(text))}; }

std::string HandColor::text() const { return Str(value); }

std::optional<std::int16_t> HandColor::index() const
{
    // An empty result means the value does not fit 16 bits; that and a value outside 0..15 both
    // give no index.
    const std::optional<std::int16_t> i = CInt(value);
    if (!i || *i < 0 || *i > 15)
        return std::nullopt;
    return i;
}

// A value that is no index is drawn with palette entry 0, black.
Rgb HandColor::rgb() const { return paletteColor(index().value_or(0)); }

} // namespace kv::frame
