#pragma once

namespace kv {
// Registers every form this build has.
void registerAppForms();
}
