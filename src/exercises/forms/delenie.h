#pragma once
// The division exercise: the template with three fixed sets and the football reward.
#include "exercises/forms/exercise_form.h"

namespace kv::exercises {

ExerciseConfig delenieConfig();

} // namespace kv::exercises
