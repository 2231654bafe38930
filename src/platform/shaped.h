#pragma once
// Borderless windows shaped like their background picture, dragged by their background.
#include "outline.h"

#include <QRegion>

class QWidget;

namespace kv {

// The window region of an outline: the polygon of regionPoints(), even-odd fill.
QRegion MakeRegion(Outline outline, float scaleX, float scaleY, std::int16_t offX, std::int16_t offY,
                   int twipsPerPixel = 15);

// Gives the window its outline as its shape (MakeRegion(1, 1, 0, 0)).
void applyShape(QWidget* window, Outline outline);

// A press of any mouse button on the window's own background (not on a child control) moves the
// window: through the window system where it can, else by following the mouse.
void enableBackgroundDrag(QWidget* window);

} // namespace kv
