#pragma once
// Outlines of the borderless windows, in design pixels from the window's top-left corner.
// The clock's outline is traced from its picture and kept with the pictures.
#include "platform/outline.h"

namespace kv::frame {

// Main menu: its picture's rectangle with a small notch at the bottom-left.
Outline uvodOutline();
// Report card: the rectangle (6, 3)-(357, 458).
Outline vysvedcenieOutline();
// Every exercise window: an open book.
Outline knihaOutline();

} // namespace kv::frame
