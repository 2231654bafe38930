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
