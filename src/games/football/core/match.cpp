#include "games/football/core/match.h"

#include "platform/rnd.h"

#include <limits>

namespace kv::football {
namespace {

constexpr std::int64_t kPlayMs = 10;
constexpr unsigned kPlayInstantsPerBallTick = 4; // the ball moves every 40 ms
constexpr std::int64_t kFirstSecondMs = 2000;
constexpr std::int64_t kSecondMs = 1000;

bool isStep(float d) { return d == -kStep || d == 0 || d == kStep; }

void addGoal(std::int16_t& goals)
{
    if (goals < std::numeric_limits<std::int16_t>::max())
        ++goals;
}

} // namespace

Match::Match(Mode mode) : mode_(mode)
{
    // Registration order breaks ties: at an instant where both fall due, play comes first.
    play_ = ticks_.add("play", kPlayMs, [this] { playInstant(); });
    countdown_ = ticks_.add("countdown", kFirstSecondMs, [this] { countdownTick(); });
}

void Match::kickOff()
{
    state_.Red = kRedKickOff;
    state_.Blue = kBlueKickOff;
    state_.Ball = kBallKickOff;
    state_.BallDX = kKickOffDX;
    state_.BallDY = kKickOffDY;
}

void Match::load()
{
    kickOff();
    state_.RedGoals = 0;
    state_.BlueGoals = 0;
    state_.TimeLeft = kMatchSeconds;
    state_.RedFlags = {};
    state_.BlueFlags = {};
    over_ = false;
    ticks_.setInterval(countdown_, kFirstSecondMs);
    ticks_.start(countdown_);
    instant_ = 0;
    ticks_.start(play_);
}

void Match::newMatch()
{
    if (mode_ == Mode::OnePlayer)
        Randomize();
    kickOff();
    state_.RedGoals = 0;
    state_.BlueGoals = 0;
    state_.TimeLeft = kMatchSeconds;
    ticks_.stop(countdown_);
    ticks_.setInterval(countdown_, kFirstSecondMs);
    ticks_.start(countdown_);
    state_.RedFlags = {};
    state_.BlueFlags = {};
    state_.paused = false;
    over_ = false;
    if (mode_ == Mode::OnePlayer)
        state_.Strategy = static_cast<std::int16_t>(static_cast<int>(Rnd() * 3) + 1);
}

void Match::togglePause()
{
    pauseItemReadsPause_ = !pauseItemReadsPause_;
    state_.paused = !pauseItemReadsPause_;
}

KeyAction Match::keyDown(int key)
{
    if (key == vk::Esc)
        return KeyAction::Exit;
    Flags& blue = state_.BlueFlags;
    switch (key) {
    case vk::Left: blue.Left = true; return KeyAction::Used;
    case vk::Right: blue.Right = true; return KeyAction::Used;
    case vk::Up: blue.Up = true; return KeyAction::Used;
    case vk::Down: blue.Down = true; return KeyAction::Used;
    default: break;
    }
    if (mode_ == Mode::OnePlayer) {
        if (key == vk::Ctrl) {
            state_.lblDirectionVisible = true;
            return KeyAction::Used;
        }
        return KeyAction::None;
    }
    Flags& red = state_.RedFlags;
    switch (key) {
    case vk::W: red.Up = true; return KeyAction::Used;
    case vk::S: red.Down = true; return KeyAction::Used;
    case vk::A: red.Left = true; return KeyAction::Used;
    case vk::D: red.Right = true; return KeyAction::Used;
    default: return KeyAction::None;
    }
}

void Match::keyUp(int key)
{
    Flags& blue = state_.BlueFlags;
    switch (key) {
    case vk::Left: blue.Left = false; return;
    case vk::Right: blue.Right = false; return;
    case vk::Up: blue.Up = false; return;
    case vk::Down: blue.Down = false; return;
    default: break;
    }
    if (mode_ == Mode::OnePlayer) {
        if (key == vk::Ctrl)
            state_.lblDirectionVisible = false;
        return;
    }
    Flags& red = state_.RedFlags;
    switch (key) {
    case vk::W: red.Up = false; return;
    case vk::S: red.Down = false; return;
    case vk::A: red.Left = false; return;
    case vk::D: red.Right = false; return;
    default: return;
    }
}

void Match::playInstant()
{
    // The kick test follows every change of a position: the ball's step, then the players'.
    if (++instant_ % kPlayInstantsPerBallTick == 0) {
        ballTick();
        kickTest();
    }
    if (brain_)
        brain_(state_);
    playerTick();
    kickTest();
}

void Match::movePlayer(Object& p, const Flags& f)
{
    // Each test reads what the steps before it left: at the top and left limits the blocked move
    // lets the opposite one through, at the bottom and right ones the player steps in and back out.
    if (p.Top != kPlayerMinTop && f.Up)
        p.Top -= kStep;
    if (p.Top != kPlayerMaxTop && f.Down)
        p.Top += kStep;
    if (p.Left != kPlayerMinLeft && f.Left)
        p.Left -= kStep;
    if (p.Left != kPlayerMaxLeft && f.Right)
        p.Left += kStep;
}

void Match::playerTick()
{
    if (state_.paused)
        return;
    movePlayer(state_.Blue, state_.BlueFlags);
    movePlayer(state_.Red, state_.RedFlags);
}

void Match::kick(const Object& player, MatchState& s)
{
    const float dx = s.Ball.Left - player.Left;
    const float dy = s.Ball.Top - player.Top;
    if (isStep(dx) && isStep(dy) && !(dx == 0 && dy == 0)) {
        s.BallDX = static_cast<std::int16_t>(dx);
        s.BallDY = static_cast<std::int16_t>(dy);
    }
}

void Match::kickTest()
{
    // A kick changes the ball's step even during a pause; Red first, so Blue's kick wins a tie.
    kick(state_.Red, state_);
    kick(state_.Blue, state_);
}

void Match::goal(std::int16_t& goals)
{
    addGoal(goals);
    kickOff();
    if (mode_ == Mode::OnePlayer)
        state_.Strategy = static_cast<std::int16_t>(static_cast<int>(Rnd() * 2) + 1);
}

void Match::ballTick()
{
    // A paused match keeps the ball where it is and its step as it is: a ball lying on a line is
    // not turned back and forth until the pause ends.
    if (state_.paused)
        return;
    MatchState& s = state_;
    const auto inGoalMouth = [&s] { return s.Ball.Top >= kGoalMouthTop && s.Ball.Top < kGoalMouthBottom; };
    if (s.Ball.Left <= kLeftEnd) {
        if (inGoalMouth())
            goal(s.BlueGoals);
        else
            s.BallDX = static_cast<std::int16_t>(-s.BallDX);
    }
    if (s.Ball.Left >= kRightEnd) {
        if (inGoalMouth())
            goal(s.RedGoals);
        else
            s.BallDX = static_cast<std::int16_t>(-s.BallDX);
    }
    if (s.Ball.Top <= kTopTouch)
        s.BallDY = static_cast<std::int16_t>(-s.BallDY);
    if (s.Ball.Top >= kBottomTouch)
        s.BallDY = static_cast<std::int16_t>(-s.BallDY);
    // After a goal this still moves the ball one step down from the centre spot.
    s.Ball.Left += s.BallDX;
    s.Ball.Top += s.BallDY;
}

void Match::countdownTick()
{
    // A second that falls into a pause is skipped, not made up; the countdown's phase runs on.
    if (state_.paused || over_)
        return;
    --state_.TimeLeft;
    ticks_.setInterval(countdown_, kSecondMs);
    if (state_.TimeLeft > 0)
        return;
    // Nothing moves while the result is shown; the window starts a new match after it.
    state_.paused = true;
    ticks_.stop(countdown_);
    over_ = true;
    if (onOver_)
        onOver_();
}

} // namespace kv::football
