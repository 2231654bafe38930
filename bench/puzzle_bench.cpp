// Sliding puzzle figures: the shuffle of each board size (n⁴ steps of the blank), a minute of the
// caption clock in virtual time, and a press on a tile in the window, from the event to the
// tiles repainted.
#include "games/puzzle/core/board.h"
#include "games/puzzle/core/game.h"
#include "games/puzzle/forms/frm_puzzle.h"
#include "games/puzzle/forms/register.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/rnd.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

void BM_PuzzleShuffle(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    kv::Randomize(11.0);
    std::int64_t draws = 0;
    for (auto _ : state) {
        kv::puzzle::Board board(n);
        draws += board.shuffle().draws;
        benchmark::DoNotOptimize(board.blankIndex());
    }
    state.counters["draws/shuffle"] = benchmark::Counter(double(draws) / double(state.iterations()));
}
BENCHMARK(BM_PuzzleShuffle)->DenseRange(3, 7)->Unit(benchmark::kMicrosecond);

void BM_PuzzleClockMinute(benchmark::State& state)
{
    kv::puzzle::Game game;
    game.Form_Load();
    game.mnuSound_Click();
    for (auto _ : state) {
        game.cmdShuffle_Click(); // a new game ...
        game.cmdShuffle_Click(); // ... shuffled: the clock runs
        game.ticks().advance(60'000);
        benchmark::DoNotOptimize(game.captionSeconds());
    }
}
BENCHMARK(BM_PuzzleClockMinute)->Unit(benchmark::kMicrosecond);

void BM_PuzzleWindowPress(benchmark::State& state)
{
    kv::ScriptedDialogs dialogs;
    kv::puzzle::registerForms();
    kv::forms().show(kv::form::frmPuzzle);
    auto* form = kv::forms().get<kv::puzzle::frmPuzzle>(kv::form::frmPuzzle);
    QWidget* window = form->window();
    QApplication::processEvents();
    // The tile left of the blank and back again: two presses per round, never a solve-and-shuffle.
    auto* left = window->findChild<QPushButton*>(QStringLiteral("cmdButton14"));
    auto* corner = window->findChild<QPushButton*>(QStringLiteral("cmdButton15"));
    for (auto _ : state) {
        QTest::mousePress(left, Qt::LeftButton);
        window->repaint();
        QTest::mousePress(corner, Qt::LeftButton);
        window->repaint();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    kv::forms().release(kv::form::frmPuzzle);
    kv::forms().reset();
}
BENCHMARK(BM_PuzzleWindowPress)->Unit(benchmark::kMicrosecond);

} // namespace
