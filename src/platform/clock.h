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
    std::int64_t monotonicMs() const override { return ms_; }
    void setTime(int h, int m, int s) { time_ = {h, m, s}; }
    void advanceMs(std::int64_t ms) { ms_ += ms; }

private:
    TimeOfDay time_;
    std::int64_t ms_ = 0;
    Clock* previous_ = nullptr;
};

} // namespace kv
