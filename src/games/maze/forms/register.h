#pragma once

namespace kv::maze {
// Adds the maze window to the form registry under the name kv::form::Bludisko.
void registerForms();
} // namespace kv::maze
