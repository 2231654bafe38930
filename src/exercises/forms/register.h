#pragma once

namespace kv::exercises {
// Adds the seven exercise windows to the form registry.
void registerForms();
}
