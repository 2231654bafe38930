#pragma once

namespace kv {
// Adds the start-up form and the main menu to the form registry.
void registerFrameForms();
}
