// Football figures: a whole 90-second match simulated in virtual time, and the cost of one second
// of a live match in its window (the engine's ticks plus the repaint of what moved), as a share of
// one core.
#include "games/football/core/game_library.h"
#include "games/football/core/match.h"
#include "games/football/forms/frm_player.h"
#include "games/football/forms/register.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/forms.h"
#include "platform/tick_driver.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace kv::football;

// A busy stand-in for the computer: Red always heads for the ball, as the real levels mostly do.
void chaseTheBall(MatchState& s)
{
    s.RedFlags = {};
    const int c = Direction(s.Red, s.Ball);
    s.RedFlags.Up = c == 1 || c == 2 || c == 3 || c == 4 || c == 14 || c == 15 || c == 16;
    s.RedFlags.Down = c >= 6 && c <= 12;
    s.RedFlags.Right = c >= 2 && c <= 8;
    s.RedFlags.Left = c >= 10 && c <= 16;
    s.lblDirection = std::to_string(c);
}

// Blue's keys change every half second, so both players run about the pitch.
void steerBlue(Match& m, int halfSecond)
{
    static const int keys[] = {vk::Left, vk::Up, vk::Right, vk::Down};
    for (int k : keys)
        m.keyUp(k);
    m.keyDown(keys[halfSecond % 4]);
    if (halfSecond % 3 == 0)
        m.keyDown(keys[(halfSecond + 1) % 4]);
}

void BM_WholeMatchSimulated(benchmark::State& state)
{
    kv::ManualClock clock;
    for (auto _ : state) {
        Match m(Mode::OnePlayer);
        m.setBrain(chaseTheBall);
        m.load();
        m.newMatch();
        for (int half = 0; !m.over(); ++half) {
            steerBlue(m, half);
            m.ticks().advance(500);
        }
        benchmark::DoNotOptimize(m.state().RedGoals + m.state().BlueGoals);
    }
}
BENCHMARK(BM_WholeMatchSimulated)->Unit(benchmark::kMicrosecond);

// One second of play in the one-player window as the driver feeds it (a wake every 10 ms), each
// wake followed by the repaint of what moved. The time per iteration over one second is the share
// of one core a live match costs.
void BM_LiveMatchSecond(benchmark::State& state)
{
    kv::ManualClock clock;
    kv::ScriptedDialogs dialogs;
    registerForms();
    auto* form = kv::forms().get<FrmPlayer1>(kv::form::frmPlayer1);
    form->setOpponent(3);
    kv::forms().show(kv::form::frmPlayer1);
    form->driver()->setSuspended(true);
    form->match().setBrain(chaseTheBall);
    QApplication::processEvents();
    int half = 0;
    for (auto _ : state) {
        for (int wake = 0; wake < 100; ++wake) {
            if (wake % 50 == 0)
                steerBlue(form->match(), half++);
            form->match().ticks().advance(10);
            form->match().ticks().runDeferred();
            form->window()->repaint(); // paints the dirty parts only
        }
        if (form->match().over() || form->match().state().paused)
            form->mnuNewGame_Click();
    }
    kv::forms().reset();
}
BENCHMARK(BM_LiveMatchSecond)->Unit(benchmark::kMillisecond);

} // namespace
