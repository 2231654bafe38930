#pragma once
// Plain sums and differences: numbers below 10 in the small window (reward: the maze), below 100
// in the large one (reward: the piano).
#include "exercises/forms/exercise_form.h"

namespace kv::exercises {

ExerciseConfig malaConfig();
ExerciseConfig velkaConfig();

} // namespace kv::exercises
