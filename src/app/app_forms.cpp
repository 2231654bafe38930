#include "app_forms.h"

#include "exercises/register.h"
#include "frame/register_clock_report.h"
#include "frame/register_frame.h"
#include "games/blocks/forms/register.h"
#include "games/football/forms/register.h"
#include "games/maze/forms/register.h"
#include "games/noughts/register.h"
#include "games/puzzle/forms/register.h"

namespace kv {

void registerAppForms()
{
    registerFrameForms();
    registerClockAndReportForms();
    registerExerciseForms();
    registerNoughtsForms();
    football::registerForms();
    blocks::registerForms();
    maze::registerForms();
    puzzle::registerForms();
}

} // namespace kv
