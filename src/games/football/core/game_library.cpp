/*
 * Turns the rectangles of two objects into a compass code or a distance. Both work on coordinates
 * rounded halves to even: Direction rounds the differences between the centres, Distance rounds
 * the chosen points.
 */
#include "games/football/core/game_library.h"

#include "platform/numtext.h"

#include <cmath>

namespace kv::football {
namespace {

struct Point {
    double x;
    double y;
};

// The centre stays a double so that an odd width keeps its half twip: Left 100 and Width 5 give x
// 102.5.
Point centre(const Object& o)
{
    return {static_cast<double>(o.Left) + static_cast<double>(o.Width) / 2,
            static_cast<double>(o.Top) + static_cast<double>(o.Height) / 2};
}

Point point(const Object& o, std::int16_t which)
{
    const double l = o.Left, t = o.Top, w = o.Width, h = o.Height;
    switch (which) {
    case kTopLeft: return {l, t};
    case kTopRight: return {l + w, t};
    case kBottomRight: return {l + w, t + h};
    case kBottomLeft: return {l, t + h};
    default: return centre(o);
    }
}

} // namespace

std::int16_t Direction(const Object& from, const Object& to)
{
    const Point f = centre(from);
    const Point t = centre(to);
    if (t.y == f.y)
        return t.x == f.x ? 0 : t.x > f.x ? 5 : 13;
    // Only the diagonal choice uses these rounded differences: dx 2.5 and dy 2 both round to 2, so
    // the ball counts as on the diagonal.
    const double dx = roundEven(std::abs(f.x - t.x));
    const double dy = roundEven(std::abs(f.y - t.y));
    if (t.y < f.y) {
        if (t.x == f.x)
            return 1;
        if (t.x < f.x)
            return dx == dy ? 15 : dx > dy ? 14 : 16;
        return dx == dy ? 3 : dx > dy ? 4 : 2;
    }
    // Below the source, the sides are decided by Left alone: equal centres with Lefts 100 and 105
    // give 8, not 9.
    if (to.Left == from.Left)
        return 9;
    if (to.Left < from.Left)
        return dx == dy ? 11 : dx > dy ? 12 : 10;
    return dx == dy ? 7 : dx > dy ? 6 : 8;
}

float Distance(const Object& a, const Object& b, std::int16_t pointA, std::int16_t pointB)
{
    const Point p = point(a, pointA);
    const Point q = point(b, pointB);
    // Each point is rounded before the subtraction, not the difference after it.
    const double dx = std::abs(roundEven(p.x) - roundEven(q.x));
    const double dy = std::abs(roundEven(p.y) - roundEven(q.y));
    return static_cast<float>(std::sqrt(dy * dy + dx * dx));
}

} // namespace kv::football
