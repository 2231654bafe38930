// Maze figures: how long the largest maze file takes to read, how long the window takes to draw
// the shipped maze whole, to redraw one step of the figure, and to draw a screenful of the largest
// maze (its window is a screenful, around the figure).
#include "games/maze/core/maze_file.h"
#include "games/maze/core/maze_game.h"
#include "games/maze/forms/bludisko.h"
#include "platform/ui.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace kv::maze;

// A maze of rows x cols with walls on every other cell of every other row, the start at the top
// left and the finish at the bottom right.
std::string mazeText(int rows, int cols)
{
    std::string text = std::to_string(rows) + "," + std::to_string(cols) + "\n";
    for (int r = 1; r <= rows; ++r) {
        std::string line(std::size_t(cols), ' ');
        if (r % 2 == 0)
            for (int c = 1; c <= cols; c += 2)
                line[std::size_t(c - 1)] = '#';
        if (r == 1)
            line[0] = 'S';
        if (r == rows)
            line[std::size_t(cols - 1)] = 'F';
        text += line + "\n";
    }
    return text;
}

Maze shippedMaze()
{
    const char* src = std::getenv("KVADRIK_SOURCE_DIR");
    QFile f(QString::fromLocal8Bit(src ? src : ".") + QStringLiteral("/assets/bludisko.txt"));
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        if (auto r = parseMaze(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
            return *r.maze;
    }
    return *parseMaze(mazeText(19, 31)).maze;
}

void BM_ReadLargestMazeFile(benchmark::State& state)
{
    const std::string text = mazeText(kMaxSide, kMaxSide);
    for (auto _ : state) {
        MazeResult r = parseMaze(text);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadLargestMazeFile)->Unit(benchmark::kMillisecond);

QRect asQRect(const PixelRect& r) { return QRect(r.x, r.y, r.width, r.height); }

void BM_DrawShippedMazeWhole(benchmark::State& state)
{
    Game game;
    game.start(shippedMaze(), 0);
    MazeView shown;
    shown.reset(game.maze().rows(), game.maze().cols(), 1008, 720, game.player());
    BludiskoView view(game, shown);
    view.mazeChanged();
    view.move(kv::centredPosition(view.size()));
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state)
        view.render(&image);
}
BENCHMARK(BM_DrawShippedMazeWhole)->Unit(benchmark::kMicrosecond);

void BM_StepRedrawn(benchmark::State& state)
{
    Game game;
    game.start(*parseMaze(mazeText(19, 31)).maze, 0);
    MazeView shown;
    shown.reset(19, 31, 1008, 720, game.player());
    BludiskoView view(game, shown);
    view.mazeChanged();
    view.move(kv::centredPosition(view.size()));
    QImage image(view.size(), QImage::Format_RGB32);
    Direction d = Direction::Right;
    for (auto _ : state) {
        Step s = game.move(d);
        if (!s.moved) { // back and forth along the top row
            d = d == Direction::Right ? Direction::Left : Direction::Right;
            s = game.move(d);
        }
        const QRegion changed = QRegion(asQRect(figureRect(s.from))) + asQRect(figureRect(s.to));
        view.render(&image, changed.boundingRect().topLeft(), changed);
    }
}
BENCHMARK(BM_StepRedrawn)->Unit(benchmark::kMicrosecond);

void BM_ScreenOfLargestMaze(benchmark::State& state)
{
    Game game;
    game.start(*parseMaze(mazeText(kMaxSide, kMaxSide)).maze, 0);
    MazeView shown;
    shown.reset(kMaxSide, kMaxSide, 1008, 720, {kMaxSide / 2, kMaxSide / 2});
    BludiskoView view(game, shown);
    view.mazeChanged();
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state)
        view.render(&image);
    state.counters["window_px"] = double(view.width());
    state.counters["drawn_px"] = double(view.width()) * view.height();
}
BENCHMARK(BM_ScreenOfLargestMaze)->Unit(benchmark::kMicrosecond);

} // namespace
