#pragma once
// The multiplication table: nine products a x b drawn each round; the reward is the sliding puzzle.
#include "exercises/forms/exercise_form.h"

namespace kv::exercises {

ExerciseConfig nasobilkaConfig();

} // namespace kv::exercises
