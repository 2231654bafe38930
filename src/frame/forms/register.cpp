/*
 * Registers a factory for each of the four frame forms under its name from form_names.h. Each
 * lambda builds a new form instance whenever the registry calls it.
 */
#include "frame/forms/register.h"

#include "frame/forms/hodiny.h"
#include "frame/forms/launch.h"
#include "frame/forms/uvod.h"
#include "frame/forms/vysvedcenie.h"
#include "platform/form_names.h"

namespace kv::frame {

void registerForms()
{
    forms().add(form::frmLaunch, [] { return std::make_unique<FrmLaunch>(); });
    forms().add(form::Uvod, [] { return std::make_unique<Uvod>(); });
    forms().add(form::Vysvedcenie, [] { return std::make_unique<Vysvedcenie>(); });
    forms().add(form::Hodiny, [] { return std::make_unique<Hodiny>(); });
}

} // namespace kv::frame
