#pragma once

namespace kv::piano {
// Adds the piano window to the form registry.
void registerForms();
} // namespace kv::piano
