#pragma once

namespace kv {
// Adds the report card "Vysvedcenie" and the floating clock "Hodiny" to the form registry.
void registerClockAndReportForms();
}
