#pragma once
// Everything a football match is at one instant, in one plain struct: what the windows draw, what
// the tests compare, and what a computer opponent reads before each player step.
//
// Positions are twips of the match window's client area (x right, y down), the top-left corner of
// each object. Every move is a step of 240 twips and every start position lies at 120 modulo 240,
// so positions stay on one lattice and are compared for exact equality. They are single precision
// because the geometry works on half twips (a 495-twip circle has its centre 247.5 twips in).
#include <cstdint>
#include <string>

namespace kv::football {

// Anything placed on the pitch: a player, the ball, the home mark in front of Red's goal.
struct Object {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
};

// A player's four direction flags: true while the player is to move that way.
struct Flags {
    bool Up = false;
    bool Down = false;
    bool Left = false;
    bool Right = false;
};

// Sizes and places, in twips.
inline constexpr float kPlayerSize = 495;
inline constexpr float kBallSize = 480;
inline constexpr float kStep = 240;

inline constexpr Object kRedKickOff{360, 3960, kPlayerSize, kPlayerSize};
inline constexpr Object kBlueKickOff{10920, 3960, kPlayerSize, kPlayerSize};
inline constexpr Object kBallKickOff{5640, 3960, kBallSize, kBallSize};
inline constexpr std::int16_t kKickOffDX = 0;
inline constexpr std::int16_t kKickOffDY = 240;

// Red's home mark, a hidden marker in front of its goal that the computer walks back to.
inline constexpr Object RedGoalLine{240, 3840, 60, 732};
// The one-player window's outer width (its 11910-twip client area and a 45-twip border each side);
// the computer compares Red's Left with a third of it.
inline constexpr float kWindowWidth = 12000;

// Players stay within these Left and Top values.
inline constexpr float kPlayerMinLeft = 360;
inline constexpr float kPlayerMaxLeft = 10920;
inline constexpr float kPlayerMinTop = 360;
inline constexpr float kPlayerMaxTop = 7560;

// The ball meets the end lines at these Left values and the touch lines at these Top values; a
// ball at an end with its Top in [kGoalMouthTop, kGoalMouthBottom) is a goal.
inline constexpr float kLeftEnd = 120;
inline constexpr float kRightEnd = 11160;
inline constexpr float kTopTouch = 240;
inline constexpr float kBottomTouch = 7560;
inline constexpr float kGoalMouthTop = 3000;
inline constexpr float kGoalMouthBottom = 5160;

inline constexpr std::int16_t kMatchSeconds = 90;

struct MatchState {
    Object Red = kRedKickOff;   // the computer (one player) or the W A S D player (two players)
    Object Blue = kBlueKickOff; // the child at the arrow keys
    Object Ball = kBallKickOff;
    // The ball's step per ball tick across and down: -240, 0 or 240 each.
    std::int16_t BallDX = kKickOffDX;
    std::int16_t BallDY = kKickOffDY;

    Flags RedFlags;  // written by a computer opponent (one player) or by W A S D (two players)
    Flags BlueFlags; // the arrow keys

    std::int16_t RedGoals = 0;
    std::int16_t BlueGoals = 0;
    // Seconds left in this match; each match window has its own.
    std::int16_t TimeLeft = kMatchSeconds;

    // The computer's serve plan: 1..3 drawn at each new match, 1..2 after each goal; 0 until the
    // first new match. Only the one-player match draws it.
    std::int16_t Strategy = 0;
    // The chosen opponent, 1..5 (0: none chosen, Red stands still).
    std::int16_t Opponent = 0;

    // The computer's view of the ball, shown while Ctrl is held.
    std::string lblDirection = "1";
    bool lblDirectionVisible = false;

    // True while the match stands still (the pause item, the result box, a hidden window).
    bool paused = false;
};

} // namespace kv::football
