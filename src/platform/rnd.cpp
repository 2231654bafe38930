#include "rnd.h"

#include "clock.h"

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

std::uint32_t RndState() { return state; }
void SetRndState(std::uint32_t s) { state = s & kMask; }

void Randomize()
{
    // Seconds since midnight with the fraction, from the clock in use: under a test's manual clock
    // the same run draws the same numbers.
    Randomize(clock().secondsSinceMidnight());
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
