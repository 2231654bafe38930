#pragma once
// Chained sums A op B op C op D + E in one label per row, the two "Kalkulačka" buttons that jump
// away from the pointer, and the falling-blocks reward, which the back button closes as well.
#include "exercises/forms/exercise_form.h"

namespace kv::exercises {

ExerciseConfig velkecislaConfig();

} // namespace kv::exercises
