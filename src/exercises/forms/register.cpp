#include "exercises/forms/register.h"

#include "exercises/forms/delenie.h"
#include "exercises/forms/hadanka.h"
#include "exercises/forms/mala_velka.h"
#include "exercises/forms/nasobilka.h"
#include "exercises/forms/velkecisla.h"
#include "exercises/forms/zatvorky.h"
#include "platform/form_names.h"

#include <memory>
#include <utility>

namespace kv::exercises {

void registerForms()
{
    const std::pair<const char*, ExerciseConfig (*)()> all[] = {
        {form::Delenie, delenieConfig},     {form::Hadanka, hadankaConfig}, {form::Nasobilka, nasobilkaConfig},
        {form::Mala, malaConfig},           {form::Velka, velkaConfig},     {form::Velkecisla, velkecislaConfig},
        {form::Zatvorky, zatvorkyConfig},
    };
    for (const auto& [name, config] : all)
        forms().add(name, [config] { return std::make_unique<ExerciseForm>(config()); });
}

} // namespace kv::exercises
