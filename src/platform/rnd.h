#pragma once
// The program's one shared pseudo-random generator. Games reseed it from the clock; the exercises
// never do, so a game played earlier changes the problems that follow.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

// Next draw, single precision, in [0, 1).
float Rnd();

// Reseeds from the time of day of kv::clock() (seconds since midnight with the fraction).
void Randomize();

// Reseeds from a given value (tests and tools). Like the time-of-day reseed, it mixes the seed into
// the generator's present state, so equal seeds give equal draws only from equal states.
void Randomize(double seed);

// The generator's whole state, to replay a run from the same start (tests and tools).
std::uint32_t RndState();
void SetRndState(std::uint32_t state);

// Test hook: while alive, Rnd() answers from the given list, in order, instead of the generator.
// A draw past the end answers 0 and is counted as an overdraw.
class ScriptedDraws {
public:
    explicit ScriptedDraws(std::vector<float> draws);
    ~ScriptedDraws();
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

    std::size_t remaining() const { return draws_.size() - next_; }
    std::size_t overdraws() const { return overdraws_; }
    bool usedUpExactly() const { return remaining() == 0 && overdraws_ == 0; }

private:
    friend float Rnd();
    float take();
    std::vector<float> draws_;
    std::size_t next_ = 0;
    std::size_t overdraws_ = 0;
    ScriptedDraws* previous_ = nullptr;
};

} // namespace kv
