#pragma once
// The football game's two geometry functions. Both are pure: they read the objects they are given
// and change nothing.
#include "games/football/core/match_state.h"

#include <cstdint>

namespace kv::football {

// In which of sixteen compass sectors the centre of `to` lies, seen from the centre of `from`:
// 0 on the same point, 1 straight up, then clockwise (2 up-right more up than right, 3 on the
// up-right diagonal, 4 up-right more right than up, 5 straight right, ... 13 straight left,
// 14 up-left more left than up, 15 on the diagonal, 16 up-left more up than left). The straight
// and diagonal codes hold only for exact equality; the diagonals compare the distances between
// the centres rounded to whole twips (halves to even). Below the source, straight down and the
// choice of side go by the objects' Left, not by their centres.
std::int16_t Direction(const Object& from, const Object& to);

// Points of an object for Distance(): 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left
// corner; any other value the centre.
enum : std::int16_t { kCentre = 0, kTopLeft = 1, kTopRight = 2, kBottomRight = 3, kBottomLeft = 4 };

// The straight-line distance in twips between point `pointA` of `a` and point `pointB` of `b`,
// each point first rounded to whole twips (halves to even).
float Distance(const Object& a, const Object& b, std::int16_t pointA, std::int16_t pointB);

} // namespace kv::football
