#pragma once
// The computer opponent of the one-player match: five levels of play that steer Red only through
// its four direction flags, which the player tick then applies exactly as it applies the arrow
// keys to Blue.
//
//   match.setBrain(football::ComputerBrain);   // the one-player window, once at load
//
// ComputerBrain is the brain tick: it clears Red's flags, writes the computer's view of the ball
// (its compass code) to lblDirection and runs Intelligence1 .. Intelligence5 by state.Opponent;
// any other Opponent leaves Red standing. The levels keep nothing between ticks: each reads the
// state afresh, and the flags written last before a player tick decide Red's next step. Levels 4
// and 5 reseed the shared generator from the clock on every tick (after taking the ball's compass
// code), so under a manual clock a match replays draw for draw.
//
// What each level does is data: a row per compass code, and for levels 3 to 5 a few situations of
// play (kick-off, the ball in a corner, the ball at Red's end line, the ball moving across) that
// are tried first, in order; the first that applies decides the tick, even when it does nothing.
#include "games/football/core/match_state.h"

#include <cstdint>

namespace kv::football {

// The brain tick.
void ComputerBrain(MatchState& s);

void Intelligence1(MatchState& s);
void Intelligence2(MatchState& s);
void Intelligence3(MatchState& s);
void Intelligence4(MatchState& s);
void Intelligence5(MatchState& s);

// Sets Red's flags for a direction number: 1 up, 2 up-right, 3 right, 4 down-right, 5 down,
// 6 down-left, 7 left, 8 up-left; any other number sets none. Only ever Red's flags.
void SetPlayerDirection2(MatchState& s, std::int16_t direction);
// Steers Red towards the ball / towards any object, by the compass sector it lies in.
void MovePlayerTowardsBall(MatchState& s);
void MoveRedTowardsX(MatchState& s, const Object& x);

// The band of an object's Top: 1 above the goal mouths' rows (Top <= 2760), 2 in line with them
// (up to 5040), 3 below.
std::int16_t Section(const Object& o);

} // namespace kv::football
