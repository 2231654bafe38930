#pragma once

namespace kv {
// Registers every form of the program, subsystem by subsystem.
void registerAppForms();
}
