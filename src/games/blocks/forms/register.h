#pragma once

namespace kv::blocks {
// Adds the falling-blocks window and its options dialog to the form registry.
void registerForms();
} // namespace kv::blocks
