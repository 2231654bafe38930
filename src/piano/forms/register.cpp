/*
 * Registers a factory under form::Klavir that makes a new Klavir each time it is called.
 */
#include "piano/forms/register.h"

#include "piano/forms/klavir.h"
#include "platform/form_names.h"

#include <memory>

namespace kv::piano {

void registerForms()
{
    forms().add(form::Klavir, [] { return std::make_unique<Klavir>(); });
}

} // namespace kv::piano
