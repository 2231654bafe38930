/*
 * Provides the system clock and a process-wide slot that tests can fill with another Clock;
 * clock() answers from the installed one, or else from the system clock. ManualClock installs
 * itself when made and puts back the previous clock when destroyed, so nested ones must end in
 * reverse order.
 */
#include "clock.h"

#include <chrono>
#include <ctime>

namespace kv {
namespace {

class SystemClock final : public Clock {
public:
    TimeOfDay timeOfDay() const override
    {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        return {local.tm_hour, local.tm_min, local.tm_sec};
    }
    double secondsSinceMidnight() const override
    {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        // The fraction comes from the same instant as the local time, so 12:00:05.250 gives
        // 43205.25.
        const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
        return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(micros) / 1e6;
    }
    std::int64_t monotonicMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

SystemClock systemClock;
Clock* current = nullptr;

} // namespace

Clock& clock() { return current ? *current : systemClock; }

Clock* setClock(Clock* c)
{
    Clock* previous = current;
    current = c;
    return previous;
}

ManualClock::ManualClock() : previous_(setClock(this)) {}
ManualClock::~ManualClock() { setClock(previous_); }

} // namespace kv
