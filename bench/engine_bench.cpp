// Engine and window figures: how long an answer takes to be marked (key release to the mark painted),
// a minute of clock polling, and whole noughts-and-crosses games.
#include "exercises/forms/exercise_form.h"
#include "exercises/forms/register.h"
#include "frame/core/hodiny_rules.h"
#include "games/noughts/core/noughts_game.h"
#include "platform/form_names.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/numtext.h"
#include "platform/rnd.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// Times the marking of one answer. With the clock paused, each iteration puts problem 1's own
// result into answer box 1. Only the Return press and the synchronous repaint after it are timed.
void BM_AnswerMarked(benchmark::State& state)
{
    kv::ScriptedDialogs dialogs;
    kv::exercises::registerForms();
    kv::forms().show(kv::form::Delenie);
    auto* form = kv::forms().get<kv::exercises::ExerciseForm>(kv::form::Delenie);
    QWidget* window = form->window();
    QLineEdit* box = form->answerBox(1);
    const QString answer = QString::fromStdString(kv::plain(form->rules().problem(1).result));
    for (auto _ : state) {
        state.PauseTiming();
        form->ShowOpakuj();
        box->setFocus();
        box->setText(answer);
        QApplication::processEvents();
        state.ResumeTiming();
        QTest::keyClick(box, Qt::Key_Return);
        window->repaint(); // the tick, the count and the locked box on screen
    }
    kv::forms().reset();
}
BENCHMARK(BM_AnswerMarked)->Unit(benchmark::kMicrosecond);

void BM_ClockPollsForAMinute(benchmark::State& state)
{
    // One manual clock serves every iteration, and each poll sets it explicitly, so no real time
    // passes.
    kv::ManualClock clock;
    for (auto _ : state) {
        kv::frame::ClockHands hands;
        int redraws = 0;
        for (int tick = 0; tick < 600; ++tick) { // 100 ms polls
            // The hour stays 15 and the minute 0, since tick / 600 is 0 for every tick below 600.
            // The second steps every ten polls, so tick 25 gives 15:00:02.
            clock.setTime(15, tick / 600, (tick / 10) % 60);
            redraws += hands.poll(clock) ? 1 : 0;
        }
        benchmark::DoNotOptimize(redraws);
    }
}
BENCHMARK(BM_ClockPollsForAMinute)->Unit(benchmark::kMicrosecond);

void BM_NoughtsGames(benchmark::State& state)
{
    kv::Randomize(7.0);
    std::int64_t games = 0;
    for (auto _ : state) {
        kv::noughts::Game game;
        while (!game.XWon() && !game.OWon() && !game.Draw()) {
            // Up to nine random cells are tried until play accepts one. If all nine are refused,
            // the loop moves on with no move made.
            for (int i = 0; i < 9 && !game.play(int(kv::Rnd() * 9)); ++i) {
            }
            // Due ticks run before turn() is read, so the check sees the game after its timed
            // steps.
            while (game.tickDue())
                game.tick();
            if (game.turn() == kv::noughts::Mark::X) {
                bool moved = false;
                // X takes the first cell that play accepts, scanning from 0 to 8.
                for (int c = 0; c < 9 && !moved; ++c)
                    moved = game.play(c);
                while (game.tickDue())
                    game.tick();
            }
        }
        ++games;
    }
    // kIsRate divides the count by the measured time, which gives games per second.
    state.counters["games/s"] = benchmark::Counter(double(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NoughtsGames);

} // namespace
