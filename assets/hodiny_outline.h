#pragma once
// The clock window's shape: the silhouette of the clock picture (hodiny_face.svg, 239 x 190),
// in that picture's pixels, clockwise on the screen, filled even-odd. The table is generated from
// the picture at build time, so the two cannot drift apart.
#include "platform/outline.h"

namespace kv {

Outline hodinyOutline();

} // namespace kv
