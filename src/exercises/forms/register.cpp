/*
 * Lists the seven exercise windows with their configuration functions and registers one factory
 * for each, which calls the function anew every time it builds an ExerciseForm.
 */
#include "exercises/forms/register.h"

#include "exercises/forms/delenie.h"
#include "exercises/forms/hadanka.h"
#include "exercises/forms/mala_velka.h"
#include "exercises/forms/nasobilka.h"
#include "exercises/forms/velkecisla.h"
#include "exercises/forms/zatvorky.h"
#include "platform/form_names.h"

#include <memory>

namespace kv::exercises {

const std::array<ExerciseEntry, 7>& exerciseEntries()
{
    // A function-local static: built on the first call, the same array returned after.
    static const std::array<ExerciseEntry, 7> entries{{
        {form::Delenie, delenieConfig},
        {form::Hadanka, hadankaConfig},
        {form::Nasobilka, nasobilkaConfig},
        {form::Mala, malaConfig},
        {form::Velka, velkaConfig},
        {form::Velkecisla, velkecislaConfig},
        {form::Zatvorky, zatvorkyConfig},
    }};
    return entries;
}

void registerForms()
{
    for (const ExerciseEntry& e : exerciseEntries()) {
        // The plain function pointer is captured by value, so the factory needs nothing from the
        // loop.
        ExerciseConfig (*config)() = e.config;
        forms().add(e.formName, [config] { return std::make_unique<ExerciseForm>(config()); });
    }
}

} // namespace kv::exercises
