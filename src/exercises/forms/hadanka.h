#pragma once
// The riddles: one operand of each sum or difference hidden, the answer box in its place. The form
// keeps its counts over every visit of a run, and its reward is noughts and crosses.
#include "exercises/forms/exercise_form.h"

namespace kv::exercises {

ExerciseConfig hadankaConfig();

// The riddles' page: operands, operator, the box in place of the hidden operand (the first one in
// rows 2, 4 and 5, the second elsewhere), the equals sign and the right-hand side.
std::array<RowLayout, kRows> hadankaRows();

} // namespace kv::exercises
