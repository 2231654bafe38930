/*
 * Flips the visible page away from whichever page the pointer reached.
 */
#include "kalkulacka_pair.h"

namespace kv::generators {

void KalkulackaPair::pointerOver(Page page) { visible_ = page == Page::Left ? Page::Right : Page::Left; }

} // namespace kv::generators
