/*
 * Turns vertex tables into screen-pixel polygons by scaling, twips conversion and offset, and
 * tests points against such polygons by even-odd crossing.
 */
#include "outline.h"

#include "numtext.h"

namespace kv {

Vertex vertexAt(Outline outline, int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= outline.size())
        return {};
    return outline[static_cast<std::size_t>(i)];
}

std::vector<Point> regionPoints(Outline outline, float scaleX, float scaleY, std::int16_t offX,
                                std::int16_t offY, int twipsPerPixelX, int twipsPerPixelY)
{
    std::vector<Point> points;
    points.reserve(outline.size());
    for (int i = 0; i < static_cast<int>(outline.size()); ++i) {
        const Vertex v = vertexAt(outline, i);
        // At 12 twips per pixel, x 100 at scale 1 with offset 0 gives 100 * 15 / 12 = 125; a
        // result out of range becomes 0.
        const double x = double(v.x) * scaleX * 15.0 / twipsPerPixelX + offX;
        const double y = double(v.y) * scaleY * 15.0 / twipsPerPixelY + offY;
        points.push_back({CLng(x).value_or(0), CLng(y).value_or(0)});
    }
    return points;
}

bool polygonContains(const std::vector<Point>& polygon, double x, double y)
{
    bool inside = false;
    const std::size_t n = polygon.size();
    // j trails i, so each pass takes one edge, the first closing the polygon; an empty polygon
    // runs no pass and contains nothing.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        // Only edges that straddle y count, which also keeps b.y - a.y from being zero.
        if ((a.y > y) != (b.y > y)) {
            const double cross = (b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x;
            if (x < cross)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace kv
