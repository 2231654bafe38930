/*
 * Moves the visible button to the other page when the pointer reaches it.
 */
#include "exercises/core/kalkulacka_pair.h"

namespace kv::exercises {

void KalkulackaPair::pointerOver(Page page) { visible_ = page == Page::Left ? Page::Right : Page::Left; }

} // namespace kv::exercises
