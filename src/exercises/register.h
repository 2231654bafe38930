#pragma once

namespace kv {
// Adds the exercise windows to the form registry.
void registerExerciseForms();
}
