/*
 * Registers a factory that makes a Bludisko with the default maze file under form::Bludisko.
 */
#include "games/maze/forms/register.h"

#include "games/maze/forms/bludisko.h"
#include "platform/form_names.h"

namespace kv::maze {

void registerForms()
{
    forms().add(form::Bludisko, [] { return std::make_unique<Bludisko>(); });
}

} // namespace kv::maze
