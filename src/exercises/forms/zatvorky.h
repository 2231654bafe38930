#pragma once
// Bracketed sums (A op B) op (C op D) + E in one label per row; the reward is the football game.
#include "exercises/forms/exercise_form.h"

namespace kv::exercises {

ExerciseConfig zatvorkyConfig();

} // namespace kv::exercises
