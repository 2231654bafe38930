/*
 * Calls each subsystem's form registration once, in a fixed order from the frame's forms to the
 * piano's, so every named form is known before main() shows the first one.
 */
#include "app_forms.h"

#include "exercises/forms/register.h"
#include "frame/forms/register.h"
#include "games/football/forms/register.h"
#include "games/blocks/forms/register.h"
#include "games/maze/forms/register.h"
#include "games/noughts/forms/register.h"
#include "games/puzzle/forms/register.h"
#include "piano/forms/register.h"

namespace kv {

void registerAppForms()
{
    frame::registerForms();
    exercises::registerForms();
    noughts::registerForms();
    football::registerForms();
    blocks::registerForms();
    maze::registerForms();
    puzzle::registerForms();
    piano::registerForms();
}

} // namespace kv
