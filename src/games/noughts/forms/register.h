#pragma once

namespace kv::noughts {
// Adds the noughts-and-crosses window to the form registry.
void registerForms();
}
