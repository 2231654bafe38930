/*
 * Registers the report card and the floating clock under literal names. Each factory builds a
 * fresh form per call.
 */
#include "register_clock_report.h"

#include "hodiny.h"
#include "vysvedcenie.h"

namespace kv {

void registerClockAndReportForms()
{
    forms().add("Vysvedcenie", [] { return std::make_unique<Vysvedcenie>(); });
    forms().add("Hodiny", [] { return std::make_unique<Hodiny>(); });
}

} // namespace kv
