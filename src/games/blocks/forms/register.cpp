/*
 * Adds factories for the falling-blocks window and its options dialog to the registry under their
 * form names.
 */
#include "games/blocks/forms/register.h"

#include "games/blocks/forms/frm_options.h"
#include "games/blocks/forms/frm_tumblix.h"
#include "platform/form_names.h"

#include <memory>

namespace kv::blocks {

void registerForms()
{
    forms().add(form::frmTumblix, [] { return std::make_unique<FrmTumblix>(); });
    forms().add(form::frmOptions, [] { return std::make_unique<FrmOptions>(); });
}

} // namespace kv::blocks
