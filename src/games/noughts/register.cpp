/*
 * Adds a factory making a new Piskorky under Piskorky::kFormName.
 */
#include "games/noughts/register.h"

#include "games/noughts/piskorky.h"

namespace kv {

void registerNoughtsForms()
{
    forms().add(Piskorky::kFormName, [] { return std::make_unique<Piskorky>(); });
}

} // namespace kv
