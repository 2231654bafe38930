// Falling blocks: what a running game costs the processor (its window offscreen, driven by the
// real event loop for several seconds of real time, nobody touching the keys), and whole games
// played on virtual time.
#include "games/blocks/core/tumblix.h"
#include "games/blocks/forms/frm_tumblix.h"
#include "games/blocks/forms/register.h"
#include "platform/form_names.h"
#include "platform/forms.h"
#include "platform/rnd.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Per cent of one core while a game runs in the shown window for `seconds` of real time.
void BM_BlocksRunningGameCpu(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    kv::blocks::registerForms();
    kv::forms().show(kv::form::frmTumblix);
    auto* form = kv::forms().get<kv::blocks::FrmTumblix>(kv::form::frmTumblix);
    double percent = 0;
    int restarts = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer keepGoing; // a game that ended starts again, as a child would
        QObject::connect(&keepGoing, &QTimer::timeout, [&] {
            if (!kv::blocks::tumblix().running()) {
                form->mnuNewGame()->trigger();
                ++restarts;
            }
        });
        keepGoing.start(200);
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        percent = 100.0 * (processCpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
    }
    state.counters["cpu_percent_of_one_core"] = percent;
    state.counters["games_started"] = restarts;
    kv::forms().unload(kv::form::frmTumblix);
    kv::forms().reset();
}
BENCHMARK(BM_BlocksRunningGameCpu)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

// Whole games on virtual time, a Down every few steps: how fast the rules run.
void BM_BlocksWholeGames(benchmark::State& state)
{
    kv::Randomize(5.0);
    kv::blocks::Tumblix game;
    game.StartingLevel = 5;
    game.FillLines = true;
    std::int64_t games = 0;
    for (auto _ : state) {
        game.StartGame();
        for (int step = 0; game.running(); ++step) {
            game.ticks().advance(53);
            game.KeyDown(step % 3 ? kv::blocks::vbKeyLeft : kv::blocks::vbKeyUp);
            if (step % 7 == 0)
                game.KeyDown(kv::blocks::vbKeyDown);
        }
        ++games;
    }
    state.counters["games/s"] = benchmark::Counter(double(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlocksWholeGames)->Unit(benchmark::kMicrosecond);

} // namespace
