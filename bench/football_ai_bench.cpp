// The computer opponent: a whole 90-second one-player match at each level, simulated on virtual
// time with a child who chases the ball (the engine, the brain and the geometry together).
#include "games/football/core/intelligence.h"
#include "games/football/core/match.h"
#include "platform/clock.h"

#include <benchmark/benchmark.h>

using namespace kv::football;

static void WholeMatch(benchmark::State& state)
{
    kv::ManualClock clock;
    const auto level = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        Match match(Mode::OnePlayer);
        match.setBrain(ComputerBrain);
        match.load();
        match.state().Opponent = level;
        match.newMatch();
        unsigned child = 12345;
        while (!match.over()) {
            MatchState& s = match.state();
            child = child * 1103515245u + 12345u;
            s.BlueFlags = {};
            if ((child >> 16) % 5 == 0)
                s.BlueFlags = {s.Blue.Top > s.Ball.Top, s.Blue.Top < s.Ball.Top, s.Blue.Left > s.Ball.Left + 240,
                               s.Blue.Left < s.Ball.Left + 240};
            match.ticks().advance(10);
        }
        benchmark::DoNotOptimize(match.state().RedGoals);
    }
}
BENCHMARK(WholeMatch)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
