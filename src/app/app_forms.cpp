#include "app_forms.h"

#include "frame/register_frame.h"
#ifdef KVADRIK_HAVE_CLOCK_REPORT
#include "frame/register_clock_report.h"
#endif
#ifdef KVADRIK_HAVE_EXERCISES
#include "exercises/register.h"
#endif
#ifdef KVADRIK_HAVE_NOUGHTS
#include "games/noughts/register.h"
#endif

namespace kv {

void registerAppForms()
{
    registerFrameForms();
#ifdef KVADRIK_HAVE_CLOCK_REPORT
    registerClockAndReportForms();
#endif
#ifdef KVADRIK_HAVE_EXERCISES
    registerExerciseForms();
#endif
#ifdef KVADRIK_HAVE_NOUGHTS
    registerNoughtsForms();
#endif
}

} // namespace kv
