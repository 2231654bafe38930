/*
 * Registers the seven exercise windows under literal names, each with a factory that builds an
 * ExerciseForm from a fresh call of its configuration function.
 */
#include "register.h"

#include "forms/delenie.h"
#include "forms/hadanka.h"
#include "forms/mala_velka.h"
#include "forms/nasobilka.h"
#include "forms/velkecisla.h"
#include "forms/zatvorky.h"

#include <memory>
#include <utility>

namespace kv {

void registerExerciseForms()
{
    using exercises::ExerciseConfig;
    using exercises::ExerciseForm;
    const std::pair<const char*, ExerciseConfig (*)()> all[] = {
        {"Delenie", exercises::delenieConfig},       {"Hadanka", exercises::hadankaConfig},
        {"Nasobilka", exercises::nasobilkaConfig},   {"Mala", exercises::malaConfig},
        {"Velka", exercises::velkaConfig},           {"Velkecisla", exercises::velkecislaConfig},
        {"Zatvorky", exercises::zatvorkyConfig},
    };
    // Each lambda copies its function pointer, so the local array may go once registration ends.
    for (const auto& [name, config] : all)
        forms().add(name, [config] { return std::make_unique<ExerciseForm>(config()); });
}

} // namespace kv
