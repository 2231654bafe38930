#pragma once
#include "exercises/forms/exercise_form.h"

#include <array>

namespace kv::exercises {

// Each exercise window: its name in the form registry and its configuration.
struct ExerciseEntry {
    const char* formName;
    ExerciseConfig (*config)();
};
const std::array<ExerciseEntry, 7>& exerciseEntries();

// Adds the seven exercise windows to the form registry.
void registerForms();

} // namespace kv::exercises
