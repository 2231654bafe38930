#pragma once

namespace kv::puzzle {
// Adds the sliding puzzle window to the form registry (kv::form::frmPuzzle).
void registerForms();
}
