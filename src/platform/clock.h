#pragma once
// Time of day and a monotonic millisecond clock behind one interface, so tests can set the time.
#include <cstdint>

namespace kv {

struct TimeOfDay {
    int hour = 0;   // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..59
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimeOfDay timeOfDay() const = 0;
    // The time of day as seconds since midnight with the fraction (0 <= t < 86400).
    virtual double secondsSinceMidnight() const = 0;
    virtual std::int64_t monotonicMs() const = 0;
};

// The clock in use: the system clock unless a test installed another.
Clock& clock();

// Installs a clock (null: back to the system clock); returns the previous one.
Clock* setClock(Clock* c);

// A clock that moves only when told; installs itself while alive.
class ManualClock : public Clock {
public:
    ManualClock();
    ~ManualClock() override;
    TimeOfDay timeOfDay() const override { return time_; }
    double secondsSinceMidnight() const override { return time_.hour * 3600.0 + time_.minute * 60.0 + time_.second + fraction_; }
    std::int64_t monotonicMs() const override { return ms_; }
    void setTime(int h, int m, int s, double fraction = 0.0)
    {
        time_ = {h, m, s};
        fraction_ = fraction;
    }
    // Moves the monotonic clock only; the time of day stays where setTime() put it.
    void advanceMs(std::int64_t ms) { ms_ += ms; }

private:
    TimeOfDay time_;
    double fraction_ = 0.0;
    std::int64_t ms_ = 0;
    Clock* previous_ = nullptr;
};

} // namespace kv
