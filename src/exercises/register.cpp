#include "register.h"

#include "forms/delenie.h"

#include <memory>

namespace kv {

void registerExerciseForms()
{
    forms().add("Delenie", [] { return std::make_unique<exercises::ExerciseForm>(exercises::delenieConfig()); });
}

} // namespace kv
