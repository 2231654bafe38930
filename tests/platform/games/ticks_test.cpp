// Virtual-time ticks: order of firing, phases through pauses and interval changes, deferral of
// anything that blocks.
#include "platform/ticks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kv::Ticks;

namespace {

// Logs each firing as "name@time", reading the time from the Ticks it points to, which must be set
// before any handler fires.
struct Log {
    std::vector<std::string> events;
    Ticks* ticks = nullptr;
    std::function<void()> record(const std::string& what)
    {
        return [this, what] { events.push_back(what + "@" + std::to_string(ticks->now())); };
    }
};

} // namespace

TEST(Ticks, DueTicksFireAtTheirOwnInstantTiesInRegistrationOrder)
{
    Ticks t;
    Log log;
    log.ticks = &t;
    // Registered slowest first: at 40 ms all three are due and fire in registration order.
    auto ball = t.add("ball", 40, log.record("ball"));
    auto players = t.add("players", 20, log.record("players"));
    auto tap = t.add("tap", 10, log.record("tap"));
    t.start(ball);
    t.start(players);
    t.start(tap);
    t.advance(40);
    // Each tick fires at its own due time as advance walks forward, so tap@10 comes first. At 20,
    // players comes before tap because it was added earlier.
    const std::vector<std::string> expected{"tap@10",  "players@20", "tap@20", "tap@30",
                                            "ball@40", "players@40", "tap@40"};
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(t.now(), 40);
}

TEST(Ticks, AdvanceInPiecesFiresTheSameAsAtOnce)
{
    // Each run builds a new Ticks. Steps 1 to 8 sum to 36, and 36 + 14 makes the same 50 ms as a
    // single step or fifty 1 ms steps.
    auto run = [](const std::vector<int>& steps) {
        Ticks t;
        Log log;
        log.ticks = &t;
        t.start(t.add("a", 7, log.record("a")));
        t.start(t.add("b", 3, log.record("b")));
        for (int s : steps)
            t.advance(s);
        return log.events;
    };
    EXPECT_EQ(run({50}), run({1, 2, 3, 4, 5, 6, 7, 8, 14}));
    EXPECT_EQ(run({50}), run(std::vector<int>(50, 1)));
}

TEST(Ticks, PauseKeepsThePhaseStopAndStartDoNot)
{
    Ticks t;
    Log log;
    log.ticks = &t;
    auto count = t.add("count", 100, log.record("count"));
    t.start(count);
    t.advance(30);
    // Paused at 30 with 70 ms left. The pause lasts 500 ms, and resuming at 530 makes it due at
    // 600, so 69 ms falls one short.
    t.pause(count);
    t.advance(500);
    EXPECT_TRUE(log.events.empty());
    t.resume(count);
    t.advance(69);
    EXPECT_TRUE(log.events.empty());
    t.advance(1);
    EXPECT_EQ(log.events, std::vector<std::string>{"count@600"});

    t.stop(count);
    t.advance(1000);
    // Started again at 1600, it fires one full interval later, at 1700.
    t.start(count); // a fresh phase from now
    t.advance(100);
    EXPECT_EQ(log.events.back(), "count@1700");
}

TEST(Ticks, IntervalChangedInsideItsHandlerRestartsThePhase)
{
    // A countdown whose first tick comes after 2000 ms and every further one after 1000 ms.
    Ticks t;
    std::vector<std::int64_t> at;
    // The handler captures countdown by reference, so it sees the id assigned after add returns.
    Ticks::Id countdown = 0;
    countdown = t.add("countdown", 2000, [&] {
        at.push_back(t.now());
        t.setInterval(countdown, 1000);
    });
    t.start(countdown);
    t.advance(4500);
    // The first firing at 2000 sets 1000 ms and restarts the phase from there, giving 3000 and
    // 4000. The next would be 5000, beyond 4500.
    EXPECT_EQ(at, (std::vector<std::int64_t>{2000, 3000, 4000}));
}

TEST(Ticks, HandlerStoppingAnotherTickDueAtTheSameInstantWins)
{
    Ticks t;
    Log log;
    log.ticks = &t;
    Ticks::Id second = 0;
    auto first = t.add("first", 10, [&] {
        log.events.push_back("first@" + std::to_string(t.now()));
        // Both are due at 10. first was added first, so it runs first, and its stop keeps second
        // from firing at that same instant.
        t.stop(second);
    });
    second = t.add("second", 10, log.record("second"));
    t.start(first);
    t.start(second);
    t.advance(10);
    EXPECT_EQ(log.events, std::vector<std::string>{"first@10"});
}

TEST(Ticks, OneShotFiresOnceAndZeroIntervalNever)
{
    Ticks t;
    int once = 0, never = 0;
    auto wait = t.add("wait", 100, [&] { ++once; }, Ticks::Kind::OneShot);
    auto idle = t.add("idle", 0, [&] { ++never; });
    t.start(wait);
    t.start(idle);
    // The zero-interval tick never comes due, so only the one-shot counts. Once it has fired,
    // nothing is pending and untilNext is empty.
    EXPECT_EQ(t.untilNext(), 100);
    t.advance(1000);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(never, 0);
    EXPECT_FALSE(t.running(wait));
    EXPECT_FALSE(t.untilNext().has_value());
}

TEST(Ticks, ABoxOpenedByAHandlerWaitsUntilAdvanceReturns)
{
    Ticks t;
    std::vector<std::string> order;
    auto end = t.add("end", 10, [&] {
        order.push_back("tick");
        // While advance runs, defer queues the callback instead of running it.
        t.defer([&] {
            // The "box": by now advance() has returned, so time can move again from here.
            order.push_back(t.advancing() ? "box inside advance" : "box");
            t.advance(5);
        });
        t.advance(1000); // a handler cannot move time
        order.push_back("after tick");
    }, Ticks::Kind::OneShot);
    t.start(end);
    t.advance(10);
    EXPECT_EQ(order, (std::vector<std::string>{"tick", "after tick"}));
    // runDeferred runs the queued callback after advance has returned, where advancing() is false
    // and advance(5) takes time from 10 to 15.
    EXPECT_TRUE(t.hasDeferred());
    EXPECT_EQ(t.now(), 10);
    t.runDeferred();
    EXPECT_EQ(order, (std::vector<std::string>{"tick", "after tick", "box"}));
    EXPECT_EQ(t.now(), 15);
    // Outside advance(), deferring runs at once.
    t.defer([&] { order.push_back("now"); });
    EXPECT_EQ(order.back(), "now");
}

TEST(Ticks, NinetySecondsOfAMatchInOneCall)
{
    Ticks t;
    long tap = 0, players = 0, ball = 0;
    t.start(t.add("tap", 1, [&] { ++tap; }));
    t.start(t.add("players", 10, [&] { ++players; }));
    t.start(t.add("ball", 40, [&] { ++ball; }));
    // 90000 ms gives 90000/1, 90000/10 and 90000/40 = 2250 firings, one on each multiple of each
    // interval.
    t.advance(90'000);
    EXPECT_EQ(tap, 90'000);
    EXPECT_EQ(players, 9'000);
    EXPECT_EQ(ball, 2'250);
}

TEST(Ticks, ScheduleListenerHearsOfStartsOutsideAdvanceOnly)
{
    Ticks t;
    int heard = 0;
    // The listener hears the start made outside advance and the later setInterval, but not the
    // start made by a handler inside advance.
    t.setScheduleListener([&] { ++heard; });
    Ticks::Id other = 0;
    auto a = t.add("a", 10, [&] { t.start(other); }, Ticks::Kind::OneShot);
    other = t.add("b", 10, [] {});
    t.start(a);
    EXPECT_EQ(heard, 1);
    t.advance(10); // the start inside the handler is seen by the driver after advance
    EXPECT_EQ(heard, 1);
    t.setInterval(other, 20);
    EXPECT_EQ(heard, 2);
}
