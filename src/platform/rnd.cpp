#include "rnd.h"

#include <chrono>
#include <cstring>
#include <ctime>

namespace kv {
namespace {

// 24-bit linear congruential generator: small state, every value an exact multiple of 2^-24 below 1.
std::uint32_t state = 0x50000;
ScriptedDraws* script = nullptr;

constexpr std::uint32_t kMask = 0xFFFFFF;

} // namespace

float Rnd()
{
    if (script)
        return script->take();
    state = (state * 1140671485u + 12820163u) & kMask;
    return static_cast<float>(state) / 16777216.0f;
}

void Randomize(double seed)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    const std::uint32_t mixed = static_cast<std::uint32_t>(bits ^ (bits >> 24) ^ (bits >> 48));
    state = (state ^ mixed) & kMask;
}

void Randomize()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    // Seconds since midnight with the fraction, as a time-of-day seed.
    Randomize(local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + micros / 1e6);
}

ScriptedDraws::ScriptedDraws(std::vector<float> draws) : draws_(std::move(draws)), previous_(script)
{
    script = this;
}

ScriptedDraws::~ScriptedDraws() { script = previous_; }

float ScriptedDraws::take()
{
    if (next_ < draws_.size())
        return draws_[next_++];
    ++overdraws_;
    return 0.0f;
}

} // namespace kv
