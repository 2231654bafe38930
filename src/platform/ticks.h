#pragma once
// Virtual-time ticks for games: the timers of a game window as plain C++.
//
// A game registers its ticks once (player steps, ball, countdown, a wait) and never reads a clock
// of its own. Time moves only through advance(ms): every tick that falls due within those
// milliseconds fires at its own instant, in order of due time; ticks due at the same instant fire
// in the order in which they were added. A test plays a 90-second match with advance(90'000) in
// milliseconds of real time; the window feeds real elapsed time through a TickDriver
// (tick_driver.h).
//
//   kv::Ticks ticks;
//   auto move = ticks.add("players", 10, [&] { engine.movePlayers(); });
//   auto count = ticks.add("countdown", 2000, [&] { engine.countdown(); }, kv::Ticks::Kind::Periodic);
//   ticks.start(move);
//   ticks.advance(90'000);
//
// A handler never waits and never re-enters advance(). Something that must block (a message box)
// is handed to defer(): it runs after the current advance() has returned (the driver does that;
// a test calls runDeferred()).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <deque>
#include <vector>

namespace kv {

class Ticks {
public:
    using Id = std::size_t;
    using Handler = std::function<void()>;
    enum class Kind {
        Periodic, // fires every interval while running
        OneShot,  // fires once, interval after start(), then stops by itself
    };

    // Registers a tick, stopped. The order of registration breaks ties between ticks due at the
    // same instant: the earlier registered fires first.
    Id add(std::string name, std::int64_t intervalMs, Handler handler, Kind kind = Kind::Periodic);

    // Starts the tick, or restarts it when it runs: the next firing is one interval from now.
    // Clears a pause.
    void start(Id id);
    // Stops the tick; a stopped tick never fires, not even when it is due within the current advance.
    void stop(Id id);
    bool running(Id id) const;

    // A new interval. A running tick restarts its phase from now (as a timer does when its interval
    // is set); a stopped one keeps the interval for its next start(). An interval of 0 or less
    // never fires.
    void setInterval(Id id, std::int64_t intervalMs);
    std::int64_t interval(Id id) const;

    // Pause keeping the phase: a running tick stops firing, and resume() lets it fire after the
    // time that was left when it was paused. Nothing for a stopped or already paused tick.
    void pause(Id id);
    void resume(Id id);
    bool paused(Id id) const;

    const std::string& name(Id id) const;

    // Virtual milliseconds since the scheduler was made.
    std::int64_t now() const { return now_; }

    // Moves time on by `ms`, firing every due tick at its own instant. Called from a handler, it
    // does nothing (a handler must not wait).
    void advance(std::int64_t ms);
    bool advancing() const { return advancing_; }

    // Milliseconds until the next tick falls due (0 when one is due now); nothing when no tick runs.
    std::optional<std::int64_t> untilNext() const;

    // Runs `action` after the current advance() returns, or at once when called outside advance()
    // and runDeferred() is not already running.
    void defer(std::function<void()> action);
    bool hasDeferred() const { return !deferred_.empty(); }
    // Runs the deferred actions in the order they were handed over, including any that they defer
    // in turn. Does nothing when called from inside a deferred action (it goes on after that one).
    void runDeferred();
    bool runningDeferred() const { return runningDeferred_; }

    // Called whenever start(), setInterval() or resume() outside advance() may have brought the next
    // due time closer, so that a driver can wake earlier. One listener.
    void setScheduleListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    struct Tick {
        std::string name;
        std::int64_t interval = 0;
        Handler handler;
        Kind kind = Kind::Periodic;
        bool running = false;
        bool paused = false;
        std::int64_t due = 0;       // while running and not paused
        std::int64_t remaining = 0; // while paused
    };
    void scheduleChanged();
    // The running tick due first at or before `limit` (ties by registration order).
    std::optional<Id> nextDue(std::int64_t limit) const;

    std::deque<Tick> ticks_; // stable references while a handler adds ticks
    std::int64_t now_ = 0;
    bool advancing_ = false;
    bool runningDeferred_ = false;
    std::vector<std::function<void()>> deferred_;
    std::function<void()> listener_;
};

} // namespace kv
