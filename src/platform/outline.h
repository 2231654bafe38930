#pragma once
// Window outlines: polygons of design pixels that give a borderless window its shape.
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

struct Vertex {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

using Outline = std::span<const Vertex>;

// Vertex i of an outline; (0, 0) for an index outside the table.
Vertex vertexAt(Outline outline, int i);

// The polygon's points in screen pixels: each coordinate times the scale, times 15, divided by the
// screen's twips per pixel, plus the offset, rounded half to even.
std::vector<Point> regionPoints(Outline outline, float scaleX, float scaleY, std::int16_t offX,
                                std::int16_t offY, int twipsPerPixelX = 15, int twipsPerPixelY = 15);

// Even-odd test of a point against the polygon, for tests and hit checks.
bool polygonContains(const std::vector<Point>& polygon, double x, double y);

} // namespace kv
