/*
 * Keeps ticks on a virtual clock and fires them only inside advance(), which keeps asking
 * nextDue() for the earliest running tick due by the target, moves now_ to that instant,
 * reschedules or stops the tick and then calls its handler. start(), setInterval() and resume()
 * set due times from now_ and tell the listener; pause() and resume() carry the phase in
 * remaining.
 */
#include "ticks.h"

#include <cassert>
#include <utility>

namespace kv {

Ticks::Id Ticks::add(std::string name, std::int64_t intervalMs, Handler handler, Kind kind)
{
    Tick t;
    t.name = std::move(name);
    t.interval = intervalMs;
    t.handler = std::move(handler);
    t.kind = kind;
    ticks_.push_back(std::move(t));
    // An id is a position in ticks_, and no method here removes entries, so an id stays valid for
    // the scheduler's whole life.
    return ticks_.size() - 1;
}

void Ticks::start(Id id)
{
    Tick& t = ticks_.at(id);
    t.running = true;
    t.paused = false;
    t.due = now_ + t.interval;
    scheduleChanged();
}

void Ticks::stop(Id id)
{
    Tick& t = ticks_.at(id);
    t.running = false;
    t.paused = false;
}

bool Ticks::running(Id id) const { return ticks_.at(id).running; }

void Ticks::setInterval(Id id, std::int64_t intervalMs)
{
    Tick& t = ticks_.at(id);
    t.interval = intervalMs;
    if (t.running) {
        if (t.paused)
            t.remaining = intervalMs;
        else
            t.due = now_ + intervalMs;
        scheduleChanged();
    }
}

std::int64_t Ticks::interval(Id id) const { return ticks_.at(id).interval; }

void Ticks::pause(Id id)
{
    Tick& t = ticks_.at(id);
    if (!t.running || t.paused)
        return;
    t.paused = true;
    // For example, interval 100 started at 0 and paused at 30 keeps 70; resumed at 500, it falls
    // due at 570.
    t.remaining = t.due - now_;
}

void Ticks::resume(Id id)
{
    Tick& t = ticks_.at(id);
    if (!t.running || !t.paused)
        return;
    t.paused = false;
    t.due = now_ + t.remaining;
    scheduleChanged();
}

bool Ticks::paused(Id id) const { return ticks_.at(id).paused; }

const std::string& Ticks::name(Id id) const { return ticks_.at(id).name; }

std::optional<Ticks::Id> Ticks::nextDue(std::int64_t limit) const
{
    std::optional<Id> best;
    for (Id i = 0; i < ticks_.size(); ++i) {
        const Tick& t = ticks_[i];
        if (!t.running || t.paused || t.interval <= 0 || t.due > limit)
            continue;
        // Strict less-than keeps the first index found, so among equal due times the earliest
        // registered tick wins.
        if (!best || t.due < ticks_[*best].due)
            best = i;
    }
    return best;
}

void Ticks::advance(std::int64_t ms)
{
    // The flag makes an advance() called from a handler return at once, and a negative step is
    // ignored.
    if (advancing_ || ms < 0)
        return;
    advancing_ = true;
    const std::int64_t target = now_ + ms;
    while (auto id = nextDue(target)) {
        Tick& t = ticks_[*id];
        // Time moves to the tick's own instant before its handler runs, so now() inside the
        // handler reads that instant.
        now_ = t.due;
        // The tick is stopped or rescheduled before its handler runs, so a start() or
        // setInterval() in the handler overrides it. With ticks of 10 and 15 ms started at 0,
        // advance(30) fires at 10, 15, 20, 30 and 30, the 10 ms tick first at 30.
        if (t.kind == Kind::OneShot)
            t.running = false;
        else
            t.due += t.interval;
        t.handler();
    }
    now_ = target;
    advancing_ = false;
}

std::optional<std::int64_t> Ticks::untilNext() const
{
    std::optional<std::int64_t> best;
    for (const Tick& t : ticks_) {
        if (!t.running || t.paused || t.interval <= 0)
            continue;
        // An overdue tick counts as a wait of 0, never a negative one.
        const std::int64_t wait = t.due > now_ ? t.due - now_ : 0;
        if (!best || wait < *best)
            best = wait;
    }
    return best;
}

void Ticks::defer(std::function<void()> action)
{
    deferred_.push_back(std::move(action));
    if (!advancing_ && !runningDeferred_)
        runDeferred();
}

void Ticks::runDeferred()
{
    if (runningDeferred_ || advancing_)
        return;
    runningDeferred_ = true;
    while (!deferred_.empty()) {
        // The action is moved out and erased before it runs, so actions it defers join the back of
        // the queue and this loop runs them too.
        auto action = std::move(deferred_.front());
        deferred_.erase(deferred_.begin());
        action();
    }
    runningDeferred_ = false;
}

void Ticks::scheduleChanged()
{
    // Inside advance() the loop asks nextDue() again after each handler, so new due times are
    // picked up without the listener.
    if (!advancing_ && listener_)
        listener_();
}

} // namespace kv
