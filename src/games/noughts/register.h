#pragma once

namespace kv {
// Adds the noughts-and-crosses window to the form registry under the name "Piskorky".
void registerNoughtsForms();
}
