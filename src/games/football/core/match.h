#pragma once
// The football match engine: the rules of play that both match windows share, without any window.
//
// Time is virtual (kv::Ticks): the window feeds it real elapsed time through a kv::TickDriver, a
// test plays a whole match with ticks().advance(91'000). From load on, one play tick runs every
// 10 ms; every fourth of them (every 40 ms) the ball moves first. The countdown runs on a tick of
// its own: 2000 ms to its first second, then 1000 ms.
//
// Order of one play instant:
//   1. the ball tick (every 40 ms): end lines, goals, touch lines, then the ball's step, followed
//      by the kick test;
//   2. the brain (see below);
//   3. the player tick: Blue, then Red, one step for each flag that is set;
//   4. the kick test: a player one step from the ball, in one of the eight directions, kicks it
//      away from himself; Red's tests run before Blue's, so when both touch the ball Blue's kick
//      counts.
// The kick test thus runs after every change of a position, which gives the same outcome as
// testing every millisecond; the brain sees the ball's step as that instant's kick left it.
//
// A computer opponent plugs in as the brain: setBrain(fn). fn(state) runs at every play instant
// just before the player tick, after that instant's ball tick and kick test; it reads the
// positions, BallDX/BallDY, Strategy, Opponent and TimeLeft of the state, writes Red's flags
// (state.RedFlags) and the text of state.lblDirection, and nothing else. It runs while the match
// is paused too (the player tick then moves nobody), never while the window is hidden. Without a
// brain Red's flags stay as the last new match left them: Red stands still.
//
//   football::Match match(football::Mode::OnePlayer);
//   match.setBrain([](football::MatchState& s) { /* set s.RedFlags */ });
//   match.load();
//   match.ticks().advance(91'000);
#include "games/football/core/match_state.h"
#include "platform/ticks.h"

#include <functional>

namespace kv::football {

enum class Mode {
    OnePlayer,  // the child (arrow keys) against the computer; Strategy drawn; Ctrl shows the view
    TwoPlayers, // W A S D for Red, the arrow keys for Blue
};

// What a key did.
enum class KeyAction {
    None, // not one of the match's keys
    Used, // a flag or the view changed
    Exit, // Esc: back to the start window
};

// Key codes as the match knows them (the codes of a US keyboard's virtual keys).
namespace vk {
inline constexpr int Ctrl = 17;
inline constexpr int Esc = 27;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int A = 65;
inline constexpr int D = 68;
inline constexpr int S = 83;
inline constexpr int W = 87;
} // namespace vk

class Match {
public:
    using Brain = std::function<void(MatchState&)>;

    explicit Match(Mode mode);
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    Mode mode() const { return mode_; }
    MatchState& state() { return state_; }
    const MatchState& state() const { return state_; }
    Ticks& ticks() { return ticks_; }

    void setBrain(Brain brain) { brain_ = std::move(brain); }
    // Called from inside the countdown tick that reached 0, with the match already paused and the
    // countdown stopped. Anything that blocks (the result box) must be deferred by the caller.
    void setOnOver(std::function<void()> onOver) { onOver_ = std::move(onOver); }

    // The window's load: kick-off, scores 0, 90 s, every flag down, the countdown started with its
    // first interval, the play tick running. Leaves the pause, Strategy and the generator alone.
    void load();
    // A new match: reseeds the generator and draws Strategy (one player only), kick-off, scores 0,
    // 90 s, the countdown restarted (2000 ms to its first second), every flag off, running.
    void newMatch();
    // The pause item: the first use pauses, the next goes on. A new match leaves the item as it is,
    // so after a new match during a pause the next use only turns the item back.
    void togglePause();
    bool pauseItemReadsPause() const { return pauseItemReadsPause_; }
    void setPaused(bool paused) { state_.paused = paused; }
    bool over() const { return over_; }

    KeyAction keyDown(int key);
    void keyUp(int key);

    // The single steps, for tests; the play tick and the countdown tick call them.
    void ballTick();
    void playerTick();
    void kickTest();
    void countdownTick();

private:
    void kickOff();
    void playInstant();
    static void movePlayer(Object& player, const Flags& flags);
    static void kick(const Object& player, MatchState& s);
    void goal(std::int16_t& goals);

    Mode mode_;
    MatchState state_;
    Ticks ticks_;
    Ticks::Id play_ = 0;
    Ticks::Id countdown_ = 0;
    unsigned instant_ = 0;
    bool pauseItemReadsPause_ = true;
    bool over_ = false;
    Brain brain_;
    std::function<void()> onOver_;
};

} // namespace kv::football
