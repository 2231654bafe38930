#pragma once
// Rules of the floating clock: the elapsed-time counter, the hands and the stored hand colours.
// The window only forwards its timer ticks here and draws what comes back.
#include "platform/clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::frame {

// ---- Elapsed time -------------------------------------------------------------------------------

struct ElapsedLabels {
    std::string hours;
    std::string minutes; // blank until the first minute has passed
    std::string seconds;
    bool operator==(const ElapsedLabels&) const = default;
};

// Counts the ticks of the one-second timer while the clock is loaded. The seconds read
// 1 .. 59, 0, 1 ..; the minutes go up on the tick that shows 0 and wrap after 59 with an hour
// added; the hours go back to 0 at 60.
class ElapsedCounter {
public:
    ElapsedLabels tick();

    // Empty until first set; an empty value counts as 0.
    std::optional<std::int16_t> CounterSeconds;
    std::optional<std::int16_t> CounterMinutes;
    std::int32_t CounterHours = 0;
};

// ---- Hands --------------------------------------------------------------------------------------

// Lengths in the face's scale, where +-2 lies on the picture's edges.
constexpr float HourHandLength = 0.5f;
constexpr float MinuteHandLength = 1.0f;
constexpr float SecondHandLength = 1.0f;

// Radians; 0 points at three o'clock and angles grow clockwise (y grows downwards).
struct HandAngles {
    double hour = 0;
    double minute = 0;
    double second = 0;
};
HandAngles handAngles(int hour, int minute, int second);

struct HandTip {
    float x = 0;
    float y = 0;
};
struct HandTips {
    HandTip hour;
    HandTip minute;
    HandTip second;
};
HandTips handTips(const HandAngles& angles);

// The 100 ms poll of the hands: the tips change only when the second of the time of day does.
class ClockHands {
public:
    // True when the second changed since the last redraw: ClockHour..ClockSecond and tips() are
    // then the new time's. An instance that has never drawn counts its last second as 0.
    bool poll(const Clock& clock);

    const HandTips& tips() const { return tips_; }

    std::optional<int> LastSecond;
    std::int16_t ClockHour = 0;
    std::int16_t ClockMinute = 0;
    std::int16_t ClockSecond = 0;

private:
    HandTips tips_;
};

// ---- Hand colours -------------------------------------------------------------------------------

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

// The standard 16-colour palette, 0 (black) .. 15 (white); black outside it.
Rgb paletteColor(int index);

// A hand's colour as stored between runs: the palette index, read as the text's leading number
// rounded half to even. A stored number that is no palette index (outside 0..15, or too large even
// for 16 bits) is kept as it was, so it is written back unchanged, and the hand is drawn black.
struct HandColor {
    double value = 0;

    static HandColor fromText(std::string_view text);
    // With a leading blank for a non-negative value: " 0", " 12".
    std::string text() const;
    // The palette index, when the value is one.
    std::optional<std::int16_t> index() const;
    Rgb rgb() const;
};

} // namespace kv::frame
