/*
 * Adds a factory under form::Piskorky that makes a new Piskorky each time it is called.
 */
#include "games/noughts/forms/register.h"

#include "games/noughts/forms/piskorky.h"
#include "platform/form_names.h"

namespace kv::noughts {

void registerForms()
{
    forms().add(form::Piskorky, [] { return std::make_unique<Piskorky>(); });
}

} // namespace kv::noughts
