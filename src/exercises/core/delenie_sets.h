#pragma once
// Division: three fixed sets of nine divisions n : d with whole quotients, and a set counter that
// belongs to the program rather than to the window, so it carries on across visits.
#include "exercises/core/exercise_rules.h"

#include <cstdint>
#include <optional>

namespace kv::exercises {

// The set counter: 0 at program start, one step per new round of the division window, 4 wraps to 0.
extern std::int16_t OpakujCount;

// Set 1, 2 or 3 (ShowStart, ShowStart1, ShowStart2).
Round delenieSet(int set);

// The problem step of a new round: steps the counter and gives its set; nothing on the step that
// wraps to 0, so that the last set is asked once more.
std::optional<Round> delenieNextRound();

// The division window's problem source: set 1 at every load, then the counter.
ProblemSource delenieProblems();

} // namespace kv::exercises
