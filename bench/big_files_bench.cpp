// Files that could hold the program up: opening the largest maze the program accepts (and a 400 x
// 400 one), how long it takes until the window is drawn and how much memory the program takes above
// its usual size while it is open, and one step of the figure in it; the puzzle's list of best
// times and its name box with a best-times file of 100 MB (and with a file of the usual size); how
// long a save holds the window up, at rest and while a large file is written to the same disk.
//
// report.sh runs it under Xvfb on the xcb platform, as the program runs, so that the window's
// drawing goes to an X server; without a display it runs offscreen.
#include "games/maze/forms/bludisko.h"
#include "games/puzzle/forms/frm_puzzle.h"
#include "games/puzzle/forms/register.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/rnd.h"
#include "platform/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A folder of our own for the maze files and the settings store, removed at the end. Kept on the
// heap: the exit handler that removes it runs after the statics are gone.
const QString& scratch()
{
    static const QString* folder = [] {
        char pattern[] = "/tmp/kvadrik-bench-files-XXXXXX";
        auto* f = new QString(QString::fromLocal8Bit(mkdtemp(pattern)));
        qputenv("XDG_CONFIG_HOME", (*f + QStringLiteral("/config")).toLocal8Bit());
        return f;
    }();
    static const bool removedAtExit = [] {
        std::atexit([] { QDir(*folder).removeRecursively(); });
        return true;
    }();
    (void)removedAtExit;
    return *folder;
}

// The memory the program holds, and memory it has freed handed back first, so that what a test
// run allocated and freed before does not hide what opening a maze takes.
double residentMb()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void settle()
{
    kv::forms().collectReleased();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// ---------------------------------------------------------------------------------------------
// The maze

// A maze of n x n: walls all round and on every third cell of every fourth row, the start in the
// middle, the finish in the far corner.
QString writeMaze(int n)
{
    const QString path = scratch() + QStringLiteral("/bludisko-%1.txt").arg(n);
    QByteArray text = QByteArray::number(n) + ',' + QByteArray::number(n) + '\n';
    for (int r = 1; r <= n; ++r) {
        QByteArray line(n, ' ');
        for (int c = 1; c <= n; ++c)
            if (r == 1 || r == n || c == 1 || c == n || (r % 4 == 0 && c % 3 == 0))
                line[c - 1] = '#';
        if (r == n / 2)
            line[n / 2 - 1] = 'S';
        if (r == n - 1)
            line[n - 2] = 'F';
        text += line + '\n';
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
    return path;
}

QWidget* openMaze(const QString& path)
{
    kv::forms().reset();
    kv::forms().add(kv::form::Bludisko, [path] { return std::make_unique<kv::maze::Bludisko>(path); });
    kv::forms().show(kv::form::Bludisko);
    auto* form = kv::forms().get<kv::maze::Bludisko>(kv::form::Bludisko);
    QWidget* w = form && form->isLoaded() ? form->window() : nullptr;
    if (!w)
        return nullptr;
    // Until the window system shows it and it has been drawn.
    (void)QTest::qWaitForWindowExposed(w, 300'000);
    w->repaint();
    QApplication::processEvents();
    return w;
}

void closeMaze()
{
    kv::forms().release(kv::form::Bludisko);
    settle();
    kv::forms().reset();
}

void BM_OpenMaze(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString path = writeMaze(n);
    kv::ScriptedDialogs dialogs;
    settle();
    const double usual = residentMb();
    double above = 0;
    QSize size;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QWidget* w = openMaze(path);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!w) {
            state.SkipWithError("the maze did not open");
            break;
        }
        above = std::max(above, residentMb() - usual);
        size = w->size();
        closeMaze();
    }
    state.counters["above_usual_MB"] = above;
    state.counters["window_w"] = size.width();
    state.counters["window_h"] = size.height();
}
BENCHMARK(BM_OpenMaze)->Arg(400)->Arg(1638)->UseManualTime()->Unit(benchmark::kMillisecond);

// One step of the figure on the largest maze, from the key to the window drawn: along the start's
// open row to the wall and back, so that most steps scroll the part shown.
void BM_MazeStep(benchmark::State& state)
{
    kv::ScriptedDialogs dialogs;
    QWidget* w = openMaze(writeMaze(1638));
    if (!w) {
        state.SkipWithError("the maze did not open");
        return;
    }
    const auto* form = kv::forms().get<kv::maze::Bludisko>(kv::form::Bludisko);
    bool right = true;
    for (auto _ : state) {
        const kv::maze::Cell before = form->game().player();
        QKeyEvent press(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::processEvents(); // the repaint of what the step changed
        if (form->game().player() == before)
            right = !right;
    }
    closeMaze();
}
BENCHMARK(BM_MazeStep)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// The best times

// The best-times file of `bytes`: the game's keys again and again, as a writer that appended a
// section with every save would leave it.
void writeBestTimes(qint64 bytes)
{
    const QString folder = scratch() + QStringLiteral("/config/Kvadrik");
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/Kvadrik - hra Zavid.conf"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QByteArray block = "[Zavid]\n4=50\nHr%E1%U010D4=Eva\n5=80\nHr%E1%U010D5=Jano\n\n";
    QByteArray chunk;
    while (chunk.size() < (1 << 20))
        chunk += block;
    f.write(block);
    for (qint64 written = block.size(); written < bytes; written += chunk.size())
        f.write(chunk.left(qsizetype(std::min<qint64>(chunk.size(), bytes - written))));
}

void BM_BestTimesList(benchmark::State& state)
{
    writeBestTimes(state.range(0) * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::puzzle::frmPuzzle::highScoreText());
}
BENCHMARK(BM_BestTimesList)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BestTimesList)->Arg(100 * 1024)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the press that solves a 3 x 3 board in 29 s, a record, to the name box.
void BM_NameBox(benchmark::State& state)
{
    kv::ScriptedDialogs dialogs;
    kv::forms().reset();
    kv::puzzle::registerForms();
    kv::forms().show(kv::form::frmPuzzle);
    auto* form = kv::forms().get<kv::puzzle::frmPuzzle>(kv::form::frmPuzzle);
    QWidget* window = form->window();
    window->findChild<QComboBox*>(QStringLiteral("cmbSize"))->setCurrentIndex(0);
    QApplication::processEvents();
    Clock::time_point asked;
    dialogs.onCall = [&](const kv::ScriptedDialogs::Call&) { asked = Clock::now(); };
    for (auto _ : state) {
        state.PauseTiming();
        writeBestTimes(state.range(0) * 1024);
        // Draws that leave the board one press (place 8) from solved.
        std::vector<float> draws;
        for (int i = 0; i < 81; ++i)
            draws.push_back(i % 2 ? 0.9f : 0.6f);
        kv::ScriptedDraws scripted(draws);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdShuffle")), Qt::LeftButton);
        form->game().ticks().advance(29'000);
        dialogs.answerInput(QStringLiteral("Eva"));
        QPushButton* tile = window->findChild<QPushButton*>(QStringLiteral("cmdButton8"));
        asked = {};
        state.ResumeTiming();
        // Pressed inside the event loop, as in the program: what is saved goes to the file after
        // the event, while the name box is open.
        Clock::time_point t0;
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            t0 = Clock::now();
            QTest::mousePress(tile, Qt::LeftButton);
            loop.quit();
        });
        loop.exec();
        state.SetIterationTime(std::chrono::duration<double>(asked - t0).count());
        state.PauseTiming();
        kv::flushSettings();
        state.ResumeTiming();
        if (asked == Clock::time_point{}) {
            state.SkipWithError("no name box");
            break;
        }
    }
    kv::forms().release(kv::form::frmPuzzle);
    settle();
    kv::forms().reset();
}
BENCHMARK(BM_NameBox)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameBox)->Arg(100 * 1024)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// A save

// How long a save holds the window thread up: from the event that saves a best time to the next
// event the window handles (posted right after the save, so that it waits for whatever the save
// leaves for after its event), and how long until the save is on disk. With the argument 1 another
// thread writes a large file to the same disk meanwhile, 64 MB at a time, each flushed to disk,
// from before the first save. The
// settings folder lies beside this binary, on the build's disk: a /tmp kept in memory would make
// flushing free.
void BM_SaveHoldsTheWindow(benchmark::State& state)
{
    std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/save-bench-XXXXXX";
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no folder beside the binary");
        return;
    }
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder));
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread load;
    if (state.range(0)) {
        load = std::thread([&] {
            const std::string large = folder + "/large";
            const std::string chunk(64 << 20, 'x');
            while (!stop) {
                const int fd = open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                for (std::size_t done = 0; fd >= 0 && done < chunk.size() && !stop;) {
                    const ssize_t n = write(fd, chunk.data() + done, chunk.size() - done);
                    if (n <= 0)
                        break;
                    done += std::size_t(n);
                }
                if (fd >= 0) {
                    fsync(fd);
                    close(fd);
                }
                ++rounds;
                rounds.notify_all();
                if (fd < 0)
                    break;
            }
            unlink(large.c_str());
        });
        // The saves start once the disk is busy with the file's next round.
        rounds.wait(0);
    }
    double worst = 0, onDisk = 0;
    int saves = 0;
    for (auto _ : state) {
        Clock::time_point t0, next;
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            t0 = Clock::now();
            kv::SaveSetting(QStringLiteral("Kvadrik - hra Zavid"), QStringLiteral("Zavid"), QStringLiteral("3"),
                            QString::number(++saves));
            QTimer::singleShot(0, [&] {
                next = Clock::now();
                loop.quit();
            });
        });
        loop.exec();
        const double held = std::chrono::duration<double>(next - t0).count();
        state.SetIterationTime(held);
        worst = std::max(worst, held);
        state.PauseTiming();
        kv::flushSettings();
        onDisk += std::chrono::duration<double>(Clock::now() - t0).count();
        state.ResumeTiming();
    }
    stop = true;
    if (load.joinable())
        load.join();
    state.counters["worst_held_ms"] = worst * 1000;
    state.counters["on_disk_ms"] = saves ? onDisk * 1000 / saves : 0;
    qputenv("XDG_CONFIG_HOME", configBefore);
    QDir(QString::fromStdString(folder)).removeRecursively();
}
BENCHMARK(BM_SaveHoldsTheWindow)->Arg(0)->Arg(1)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
