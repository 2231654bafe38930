#pragma once

namespace kv::frame {
// Adds the start-up form, the main menu, the report card and the floating clock to the form registry.
void registerForms();
}
