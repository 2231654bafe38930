/*
 * Adds the four football windows to the form registry under their names from form_names.h; each
 * entry is a factory that builds a new form of that window's class.
 */
#include "games/football/forms/register.h"

#include "games/football/forms/frm_player.h"
#include "games/football/forms/frm_select_player.h"
#include "games/football/forms/frm_start_up.h"
#include "platform/form_names.h"

namespace kv::football {

void registerForms()
{
    forms().add(form::frmStartUp, [] { return std::make_unique<FrmStartUp>(); });
    forms().add(form::frmSelectPlayer, [] { return std::make_unique<FrmSelectPlayer>(); });
    forms().add(form::frmPlayer1, [] { return std::make_unique<FrmPlayer1>(); });
    forms().add(form::frmPlayer2, [] { return std::make_unique<FrmPlayer2>(); });
}

} // namespace kv::football
