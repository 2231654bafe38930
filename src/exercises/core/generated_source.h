#pragma once
// Forms without fixed sets draw every round afresh from their generator, at load and at each new
// round alike.
#include "exercise_rules.h"
#include "exercises/generators/generators.h"

#include <functional>

namespace kv::exercises {

// One generated round as the window's rows.
Round toRound(const kv::generators::Round& generated);

// A problem source that calls the generator for the first round and for every further one.
ProblemSource generatedEachRound(std::function<kv::generators::Round()> generate);

} // namespace kv::exercises
