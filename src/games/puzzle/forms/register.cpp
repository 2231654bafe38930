/*
 * Puts the puzzle window in the form registry; each factory call builds a new frmPuzzle.
 */
#include "games/puzzle/forms/register.h"

#include "games/puzzle/forms/frm_puzzle.h"
#include "platform/form_names.h"

namespace kv::puzzle {

void registerForms()
{
    forms().add(form::frmPuzzle, [] { return std::make_unique<frmPuzzle>(); });
}

} // namespace kv::puzzle
