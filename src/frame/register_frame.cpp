/*
 * Registers the start-up form and the main menu under literal names, building a new form on each
 * call.
 */
#include "register_frame.h"

#include "launch.h"
#include "uvod.h"

namespace kv {

void registerFrameForms()
{
    forms().add("frmLaunch", [] { return std::make_unique<FrmLaunch>(); });
    forms().add("Uvod", [] { return std::make_unique<Uvod>(); });
}

} // namespace kv
