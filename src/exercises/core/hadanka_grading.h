#pragma once
// The riddles keep their percentage as a whole number, so their grade and reward follow the rounded
// value: 79.6 % already counts as 80.
#include <cstdint>
#include <optional>

namespace kv::exercises {

// right / answered × 100, rounded half to even (87.5 -> 88, 12.5 -> 12). Nothing before the first
// right answer (that grading only shows the encouragement message), nor for fewer answers than right ones.
std::optional<std::int16_t> hadankaPercent(std::int64_t right, std::int64_t answered);

// The reward shows from 80 and hides at 79 or less.
bool hadankaShowsReward(int percent);

} // namespace kv::exercises
