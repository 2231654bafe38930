/*
 * Exercises the Bludisko maze form through the kv::forms() registry. SetUp registers a factory
 * that builds the form on a maze file in a temporary folder; each test writes that file, shows the
 * form, and checks window geometry, grabbed pixels, the player's cell and the dialogs
 * kv::ScriptedDialogs records. Keys reach the form as QKeyEvents sent to its window, and
 * kv::ManualClock supplies the time the finish message reports. At the finish, No releases the
 * form and Yes rereads the file into the same window. Bad files give one warning and no window,
 * and oversized mazes open in a window the screen holds, scrolled to follow the figure.
 */
#include "games/maze/forms/bludisko.h"
#include "games/maze/forms/register.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using kv::maze::Bludisko;
using kv::maze::Cell;

// The expected window title, followed by the colours a wall, an open cell and the finish must show
// at a cell's middle.
const QString kCaption = QStringLiteral("Kvadrik - hra Bludisko");
const QColor kWall(128, 128, 128);
const QColor kPath(255, 255, 255);
const QColor kFinish(255, 255, 0);

// #######
// #S    #
// # ### #
// #   F #
// #######
const char* const kFiveBySeven = "5,7\n#######\n#S    #\n# ### #\n#   F #\n#######\n";

// A maze file starts with rows,cols, then one line per row: '#' is a wall, a space is open, 'S' is
// the start and 'F' the finish, with cells counted from 1. This gives the middle pixel of a
// 20-pixel cell when the window shows the maze from its top-left corner; col gives x and row gives
// y, so {2, 3} maps to (50, 30).
QPoint centreOf(Cell c) { return {(c.col - 1) * 20 + 10, (c.row - 1) * 20 + 10}; }

// A maze of rows x cols: a wall all round, inside a wall on every third cell of every fourth row
// (the start's row kept open), the start and the finish where asked.
QByteArray mazeText(int rows, int cols, Cell start, Cell finish)
{
    // The header is rows,cols; the reserve covers each row and its newline, plus room for the
    // header.
    QByteArray text = QByteArray::number(rows) + ',' + QByteArray::number(cols) + '\n';
    text.reserve(qsizetype(rows) * (cols + 1) + 16);
    for (int r = 1; r <= rows; ++r) {
        QByteArray line(cols, ' ');
        for (int c = 1; c <= cols; ++c) {
            const bool border = r == 1 || r == rows || c == 1 || c == cols;
            // For 5 rows and 7 cols the inner walls fall on row 4 at columns 3 and 6. The start's
            // row never gets them, so a walk along it meets only the border.
            if (border || (r % 4 == 0 && c % 3 == 0 && r != start.row))
                line[c - 1] = '#';
        }
        // S and F are written after the walls, so they replace a border wall, as with the fitting
        // cases' start {1, 1} and finish at the far corner.
        if (r == start.row)
            line[start.col - 1] = 'S';
        if (r == finish.row)
            line[finish.col - 1] = 'F';
        text += line + '\n';
    }
    return text;
}

// Looks for any visible top-level window with the maze's caption, so it still works once the
// form's pointer is gone.
bool mazeWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == kCaption)
            return true;
    return false;
}

// Accepts any clearly green pixel, with green ahead of red and blue by more than 40, rather than
// one exact figure colour.
bool greenish(QColor c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 40; }

// Each test gets its own temporary folder, clock and scripted dialogs. The factory registered in
// SetUp captures this, so it may only run while the fixture lives.
class BludiskoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path below lives in this folder, so the test stops if it could not be made.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("bludisko.txt"));
        // The file is not written yet; tests call writeMaze before open().
        kv::forms().add(kv::form::Bludisko, [this] { return std::make_unique<Bludisko>(path); });
    }

    // Undoes SetUp so the next test can register its own factory under the same form name.
    void TearDown() override
    {
        kv::forms().release(kv::form::Bludisko);
        kv::forms().collectReleased();
        kv::forms().reset();
    }

    void writeMaze(const QByteArray& text)
    {
        QFile f(path);
        // Truncate makes a shorter maze fully replace a longer one, as when a test swaps in a 3 by
        // 4 maze mid-game.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Shows the maze as the small-sums reward button does; the form, or null when it did not open.
    Bludisko* open()
    {
        kv::forms().show(kv::form::Bludisko);
        auto* f = kv::forms().get<Bludisko>(kv::form::Bludisko);
        // Null covers both a form that was never made and one that exists but failed to load its
        // file, as in the bad-file cases.
        return f && f->isLoaded() ? f : nullptr;
    }

    QWidget* window() const
    {
        Bludisko* f = kv::forms().get<Bludisko>(kv::form::Bludisko);
        return f ? f->window() : nullptr;
    }

    QImage shot() const { return window()->grab().toImage(); }

    // The cast relies on the form's window being a BludiskoView, whose onWindow maps maze
    // rectangles to window pixels for the part of the maze shown.
    kv::maze::BludiskoView* view() const { return static_cast<kv::maze::BludiskoView*>(window()); }

    // Every cell the window shows has the maze's colour at its middle (the figure's aside).
    void expectDrawnAsTheMaze(const Bludisko* f) const
    {
        const QImage img = shot();
        const auto& m = f->game().maze();
        // Cells whose middle falls under the figure show the figure, not the cell, so they are
        // skipped.
        const QRect figure = view()->onWindow(kv::maze::figureRect(f->game().player()));
        int checked = 0;
        for (int r = 1; r <= m.rows(); ++r)
            for (int c = 1; c <= m.cols(); ++c) {
                const QPoint middle = view()->onWindow(kv::maze::cellRect({r, c})).center();
                // Cells outside the shown part map outside the grab and are skipped, so for a
                // large maze only the visible cells are compared.
                if (!img.rect().contains(middle) || figure.contains(middle))
                    continue;
                const QColor want = !m.isOpen({r, c}) ? kWall : (Cell{r, c} == m.finish ? kFinish : kPath);
                // ASSERT stops at the first wrong cell instead of reporting thousands.
                ASSERT_EQ(img.pixelColor(middle), want) << "cell " << r << ", " << c;
                ++checked;
            }
        // At least one cell must have been compared, so a window showing nothing cannot pass.
        EXPECT_GT(checked, 0);
        // 10 pixels into the player's cell is its middle, where the figure must be drawn.
        const QPoint onFigure = view()->onWindow(kv::maze::cellRect(f->game().player())).topLeft() + QPoint(10, 10);
        EXPECT_TRUE(greenish(img.pixelColor(onFigure))) << "no figure";
    }

    void key(Qt::Key k, bool autoRepeat = false)
    {
        // autoRepeat marks the press as a repeat from a held key; no release is sent.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(window(), &press);
    }

    QTemporaryDir dir;
    QString path;
    kv::ManualClock clock;
    kv::ScriptedDialogs dialogs;
};

TEST_F(BludiskoTest, OpensSizedToTheMazeAndDrawsItFromTheFile)
{
    // kFiveBySeven puts the start at {2, 2} and the finish at {4, 5}.
    writeMaze(kFiveBySeven);
    Bludisko* f = open();
    ASSERT_NE(f, nullptr);
    QWidget* w = window();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(w->windowTitle(), kCaption);
    EXPECT_EQ(w->size(), QSize(140, 100)); // 35 cells of 20 pixels
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->pos(), kv::centredPosition(QSize(140, 100)));
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(f->game().player(), (Cell{2, 2}));

    const QImage img = shot();
    // {1, 1} is border wall, {3, 4} an inner wall, {2, 5} open and {4, 5} the finish, all as
    // kFiveBySeven has them.
    EXPECT_EQ(img.pixelColor(centreOf({1, 1})), kWall);
    EXPECT_EQ(img.pixelColor(centreOf({3, 4})), kWall);
    EXPECT_EQ(img.pixelColor(centreOf({2, 5})), kPath);
    EXPECT_EQ(img.pixelColor(centreOf({4, 5})), kFinish);
    EXPECT_EQ(img.pixelColor(139, 99), kWall); // the last pixel of the last cell
    EXPECT_TRUE(greenish(img.pixelColor(centreOf({2, 2})))) << "no figure on the start";
}

TEST_F(BludiskoTest, ArrowKeysWalkAndWallsStop)
{
    writeMaze(kFiveBySeven);
    Bludisko* f = open();
    ASSERT_NE(f, nullptr);
    // Grabbed before the two blocked moves; an equal grab afterwards shows nothing was drawn
    // differently.
    const QImage before = shot();
    key(Qt::Key_Up); // walls above and to the left
    key(Qt::Key_Left);
    EXPECT_EQ(f->game().player(), (Cell{2, 2}));
    EXPECT_EQ(shot(), before) << "a move into a wall changed the drawing";

    key(Qt::Key_Right);
    EXPECT_EQ(f->game().player(), (Cell{2, 3}));
    QImage img = shot();
    EXPECT_TRUE(greenish(img.pixelColor(centreOf({2, 3}))));
    EXPECT_EQ(img.pixelColor(centreOf({2, 2})), kPath) << "the old place was not erased";
    // The figure reached 6 pixels into the wall above its old cell: the wall is whole again.
    EXPECT_EQ(img.pixelColor(22, 16), kWall);
    // (22, 16) lies in wall cell {1, 2} above the old cell, and (16, 22) lies in wall cell {2, 1}
    // to its left.
    EXPECT_EQ(img.pixelColor(16, 22), kWall);

    // Back to {2, 2}, then down through the open {3, 2} to {4, 2}.
    key(Qt::Key_Left);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(f->game().player(), (Cell{4, 2}));
    img = shot();
    EXPECT_TRUE(greenish(img.pixelColor(centreOf({4, 2}))));
    EXPECT_EQ(img.pixelColor(centreOf({2, 2})), kPath);
    EXPECT_EQ(img.pixelColor(centreOf({3, 2})), kPath);
    key(Qt::Key_Space); // any other key does nothing
    key(Qt::Key_A);
    EXPECT_EQ(f->game().player(), (Cell{4, 2}));
    // No key so far reached the finish, so no dialog was shown.
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(BludiskoTest, AHeldArrowMovesOnEveryRepeat)
{
    writeMaze(kFiveBySeven);
    Bludisko* f = open();
    ASSERT_NE(f, nullptr);
    // The first press and two auto-repeats take the figure three cells right, from {2, 2} to {2,
    // 5}.
    key(Qt::Key_Right);
    key(Qt::Key_Right, true);
    key(Qt::Key_Right, true);
    EXPECT_EQ(f->game().player(), (Cell{2, 5}));
}

TEST_F(BludiskoTest, RealKeyClicksReachTheWindow)
{
    writeMaze(kFiveBySeven);
    Bludisko* f = open();
    ASSERT_NE(f, nullptr);
    // keyClick sends a press and a release through Qt's event path, and the second click carries
    // Shift; both downs count, reaching {4, 2}.
    QTest::keyClick(window(), Qt::Key_Down);
    QTest::keyClick(window(), Qt::Key_Down, Qt::ShiftModifier); // the shift state is ignored
    EXPECT_EQ(f->game().player(), (Cell{4, 2}));
}

TEST_F(BludiskoTest, TheFinishTellsTheWholeSecondsAndNoReleasesTheForm)
{
    writeMaze(kFiveBySeven);
    ASSERT_NE(open(), nullptr);
    // No is the scripted answer to the question the finish asks.
    dialogs.answer(kv::vbNo);
    QImage atQuestion;
    // Grabs the window while the question is open, to show the figure was drawn on the finish
    // before asking.
    dialogs.onCall = [&](const kv::ScriptedDialogs::Call&) { atQuestion = shot(); };
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    // 12.7 s pass before the last two moves, and the message must report 12: whole seconds only.
    clock.advanceMs(12'700);
    key(Qt::Key_Right);
    ASSERT_TRUE(dialogs.calls.empty());
    key(Qt::Key_Right); // the finish
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].prompt, QStringLiteral("Zvíťazil si  za 12 sekúnd.\r\nChceš hrať znova?"));
    // Style 4 and this title belong to the play-again question; the bad-file warnings use style
    // 48.
    EXPECT_EQ(dialogs.calls[0].style, 4);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral(" Koniec Hry "));
    EXPECT_TRUE(greenish(atQuestion.pixelColor(centreOf({4, 5})))) << "the figure is not on the finish";

    // No: the window goes and the instance with it.
    EXPECT_EQ(kv::forms().find(kv::form::Bludisko), nullptr);
    // Deleting the window is deferred, so released forms are collected and deferred deletes
    // delivered before checking that no window remains.
    kv::forms().collectReleased();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mazeWindowShown());

    // The next reward opens a new game from the file.
    Bludisko* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->game().player(), (Cell{2, 2}));
    EXPECT_FALSE(again->game().won());
}

TEST_F(BludiskoTest, YesReadsTheEditedFileIntoTheSameWindowResizedNotMoved)
{
    writeMaze(kFiveBySeven);
    Bludisko* f = open();
    ASSERT_NE(f, nullptr);
    QWidget* w = window();
    // Moving the window first shows that Yes keeps its place; pos() is read back to get the
    // position it actually took.
    w->move(40, 30);
    const QPoint placed = w->pos();
    dialogs.answer(kv::vbYes);
    // The file is rewritten while the question is up, so only a read after the answer can see the
    // 3 by 4 maze.
    dialogs.onCall = [&](const kv::ScriptedDialogs::Call&) {
        writeMaze("3,4\n####\n#SF#\n####\n"); // edited while the question is open
    };
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right})
        key(k);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(kv::forms().find(kv::form::Bludisko), f);
    EXPECT_EQ(window(), w) << "a new window instead of the same one";
    // 3 by 4 cells of 20 pixels is 80 by 60.
    EXPECT_EQ(w->size(), QSize(80, 60));
    EXPECT_EQ(w->pos(), placed);
    EXPECT_FALSE(f->game().won());
    EXPECT_EQ(f->game().player(), (Cell{2, 2}));
    const QImage img = shot();
    // {2, 3} is the new finish, one step right of the start.
    EXPECT_EQ(img.pixelColor(centreOf({2, 3})), kFinish);

    // The time runs from the new start.
    clock.advanceMs(3'400);
    key(Qt::Key_Right);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    // 3.4 s after the reload is reported as 3 whole seconds.
    EXPECT_EQ(dialogs.calls[1].prompt, QStringLiteral("Zvíťazil si  za 3 sekúnd.\r\nChceš hrať znova?"));
}

TEST_F(BludiskoTest, YesWithAFileBrokenMeanwhileExplainsAndCloses)
{
    // A one-row maze with the finish right beside the start, so a single Right wins.
    writeMaze("1,2\nSF\n");
    ASSERT_NE(open(), nullptr);
    dialogs.answer(kv::vbYes);
    // Only the play-again question, style 4, breaks the file by dropping F. The warning that
    // follows, style 48, must contain the word the no-finish message uses.
    dialogs.onCall = [&](const kv::ScriptedDialogs::Call& c) {
        if (c.style == 4)
            writeMaze("1,2\nS.\n");
    };
    key(Qt::Key_Right);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].style, 48);
    EXPECT_TRUE(dialogs.calls[1].prompt.contains(QStringLiteral("cieľ")));
    // After the warning the form is released, as with No.
    EXPECT_EQ(kv::forms().find(kv::form::Bludisko), nullptr);
}

TEST_F(BludiskoTest, TheCloseBoxOnlyUnloadsAndTheNextShowReadsTheFileAnew)
{
    writeMaze(kFiveBySeven);
    Bludisko* f = open();
    ASSERT_NE(f, nullptr);
    key(Qt::Key_Right);
    // The close box unloads the form but keeps the instance registered, and asks nothing.
    window()->close();
    EXPECT_FALSE(f->isLoaded());
    EXPECT_EQ(kv::forms().find(kv::form::Bludisko), f) << "the close box released the instance";
    EXPECT_TRUE(dialogs.calls.empty());

    // Start and finish are swapped, so the new start is {2, 3}; finding the figure there proves
    // the file was read again.
    writeMaze("3,4\n####\n#FS#\n####\n");
    ASSERT_EQ(open(), f);
    EXPECT_EQ(window()->size(), QSize(80, 60));
    EXPECT_EQ(f->game().player(), (Cell{2, 3}));
}

TEST_F(BludiskoTest, ShowingItAgainWhileOpenKeepsTheGame)
{
    writeMaze(kFiveBySeven);
    Bludisko* f = open();
    ASSERT_NE(f, nullptr);
    QWidget* w = window();
    key(Qt::Key_Right);
    // Rewriting the file while the form is open must not change the game: open() returns the same
    // form with the figure still on {2, 3}.
    writeMaze("1,2\nSF\n");
    ASSERT_EQ(open(), f);
    EXPECT_EQ(window(), w);
    EXPECT_EQ(f->game().player(), (Cell{2, 3}));
}

struct BadFile {
    const char* what;
    QByteArray bytes; // null: no file at all
    // Text the warning must contain.
    const char* reason;
};

class BludiskoBadFiles : public BludiskoTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BludiskoBadFiles, GiveAMessageNamingTheFileAndNoWindow)
{
    // QByteArray() is null, so no file is written; QByteArray("") is empty but not null and writes
    // an empty file.
    if (!GetParam().bytes.isNull())
        writeMaze(GetParam().bytes);
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    const auto& call = dialogs.calls[0];
    // The warning has style 48, the maze caption as title, a fixed first line, the case's reason
    // and, last, the file's path.
    EXPECT_EQ(call.style, 48);
    EXPECT_EQ(call.title, kCaption);
    EXPECT_TRUE(call.prompt.startsWith(QStringLiteral("Bludisko sa nedá otvoriť.\r\n"))) << call.prompt.toStdString();
    EXPECT_TRUE(call.prompt.contains(QString::fromUtf8(GetParam().reason))) << call.prompt.toStdString();
    EXPECT_TRUE(call.prompt.endsWith(QStringLiteral("Súbor: ") + path)) << call.prompt.toStdString();
    EXPECT_FALSE(mazeWindowShown());
}

// few_rows has a space after the comma yet still gets the row-count message, since its header asks
// for 12 rows and the file gives 2. size_too_large asks for 1639 rows.
INSTANTIATE_TEST_SUITE_P(
    Maze, BludiskoBadFiles,
    ::testing::Values(BadFile{"missing", QByteArray(), "Súbor s bludiskom sa nenašiel."},
                      BadFile{"empty", QByteArray(""), "Na prvom riadku súboru musia byť dve celé čísla od 1 do 1638"},
                      BadFile{"size_too_large", "1639,3\nSF\n",
                              "od 1 do 1638: počet riadkov a počet stĺpcov bludiska."},
                      BadFile{"few_rows", "12, 20\nS\nF\n",
                              "Počet riadkov bludiska je podľa prvého riadku 12, v súbore je ich však len 2."},
                      BadFile{"no_start", "2,3\n#F#\n###\n", "V bludisku chýba štart, písmeno S."},
                      BadFile{"no_finish", "2,3\n#S#\n###\n", "V bludisku chýba cieľ, písmeno F."}),
    [](const auto& param) { return std::string(param.param.what); });

// A folder at the file's path exists but cannot be read as a file, and it gives its own message
// rather than the one for a missing file.
TEST_F(BludiskoTest, AFolderInPlaceOfTheFileIsUnreadable)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bludisko.txt")));
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].prompt.contains(QStringLiteral("Súbor s bludiskom sa nedá prečítať.")));
}

// Mazes that fit the screen with room for the window's frame keep the window they always had: the
// maze's own size, placed by the twips rule.
struct FittingMaze {
    const char* what;
    int rows;
    int cols;
};

class BludiskoFitting : public BludiskoTest, public ::testing::WithParamInterface<FittingMaze> {};

TEST_P(BludiskoFitting, KeepTheirOwnSizeAndPlace)
{
    const FittingMaze& m = GetParam();
    writeMaze(mazeText(m.rows, m.cols, {1, 1}, {m.rows, m.cols}));
    ASSERT_NE(open(), nullptr);
    QWidget* w = window();
    // One cell is 20 pixels, the place comes from kv::centredPosition, and cell {1, 1} at (0, 0)
    // shows nothing is scrolled.
    const QSize size(m.cols * 20, m.rows * 20);
    EXPECT_EQ(w->size(), size);
    EXPECT_EQ(w->pos(), kv::centredPosition(size));
    EXPECT_EQ(view()->onWindow(kv::maze::cellRect({1, 1})).topLeft(), QPoint(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Maze, BludiskoFitting,
                         ::testing::Values(FittingMaze{"one_row", 1, 2}, FittingMaze{"five_by_seven", 5, 7},
                                           FittingMaze{"shipped_size", 19, 31},
                                           // The largest: 1000 x 720 inside a frame on a 1024 x 768 screen.
                                           FittingMaze{"largest_that_fits", 36, 50}),
                         [](const auto& param) { return std::string(param.param.what); });

// A maze larger than the screen opens in a window the screen holds, frame and all, showing the part
// around the start, and the part shown follows the figure.
struct LargeMaze {
    const char* what;
    int rows;
    int cols;
    // Where S is written; mazeText keeps this row free of inner walls.
    Cell start;
};

class BludiskoLarge : public BludiskoTest, public ::testing::WithParamInterface<LargeMaze> {};

TEST_P(BludiskoLarge, OpensInAWindowTheScreenHoldsAroundTheStart)
{
    const LargeMaze& m = GetParam();
    // The finish sits one cell in from the far corner, on a row other than the start's in every
    // listed case.
    writeMaze(mazeText(m.rows, m.cols, m.start, {m.rows - 1, m.cols - 1}));
    Bludisko* f = open();
    ASSERT_NE(f, nullptr);
    QWidget* w = window();
    const QRect available = w->screen()->availableGeometry();
    // The window may not exceed the maze or the screen's available area, and its frame must fit
    // inside that area as well.
    EXPECT_LE(w->width(), std::min(m.cols * 20, available.width()));
    EXPECT_LE(w->height(), std::min(m.rows * 20, available.height()));
    EXPECT_TRUE(available.contains(w->frameGeometry())) << "frame reaches off the screen";
    // A side that fits is shown whole.
    if (m.cols * 20 + 16 <= available.width()) {
        EXPECT_EQ(w->width(), m.cols * 20);
    }
    if (m.rows * 20 + 48 <= available.height()) {
        EXPECT_EQ(w->height(), m.rows * 20);
    }

    // The figure stands on the start, inside the window, and the cells around it are drawn as
    // the maze has them.
    expectDrawnAsTheMaze(f);
    const QRect figure = view()->onWindow(kv::maze::figureRect(m.start));
    EXPECT_TRUE(w->rect().contains(figure)) << "the start is not in the window";

    // Walking right along the open row: the part shown follows, the figure never leaves the window.
    const int steps = std::min(60, m.cols - 2 - m.start.col);
    for (int step = 0; step < steps; ++step)
        key(Qt::Key_Right);
    EXPECT_EQ(f->game().player(), (Cell{m.start.row, m.start.col + steps}));
    EXPECT_TRUE(w->rect().contains(view()->onWindow(kv::maze::figureRect(f->game().player()))));
    expectDrawnAsTheMaze(f);

    // On to the wall at the far end: the maze's last column is the window's last.
    for (int step = 0; step < m.cols; ++step)
        key(Qt::Key_Right);
    // m.cols presses are more than needed, and the extra ones push against the right border
    // without carrying the figure past cols - 1.
    EXPECT_EQ(f->game().player(), (Cell{m.start.row, m.cols - 1}));
    // The window's last pixel column, at the figure's row, shows the right border wall, so the
    // view has scrolled to the maze's end.
    EXPECT_EQ(shot().pixelColor(w->width() - 1, view()->onWindow(kv::maze::cellRect(f->game().player())).center().y()),
              kWall);
    expectDrawnAsTheMaze(f);
    // No dialog: the walk stays on the start's row and never meets the finish.
    EXPECT_TRUE(dialogs.calls.empty());
}

// largest starts far from every edge, so the first view must already be placed around the start;
// wide_and_low starts near the left edge of a very wide maze.
INSTANTIATE_TEST_SUITE_P(Maze, BludiskoLarge,
                         ::testing::Values(LargeMaze{"largest", kv::maze::kMaxSide, kv::maze::kMaxSide, {819, 700}},
                                           LargeMaze{"four_hundred", 400, 400, {2, 2}},
                                           LargeMaze{"wide_and_low", 30, 1638, {15, 2}},
                                           LargeMaze{"one_cell_too_high", 37, 50, {35, 2}}),
                         [](const auto& param) { return std::string(param.param.what); });

TEST_F(BludiskoTest, YesIntoALargerMazeKeepsTheWindowOnTheScreen)
{
    writeMaze(kFiveBySeven);
    Bludisko* f = open();
    ASSERT_NE(f, nullptr);
    QWidget* w = window();
    // The window is moved toward the lower right first, where a larger maze grown in place could
    // run off the screen.
    w->move(700, 500);
    dialogs.answer(kv::vbYes);
    dialogs.onCall = [&](const kv::ScriptedDialogs::Call&) { writeMaze(mazeText(400, 400, {2, 2}, {399, 399})); };
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right})
        key(k);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(window(), w);
    EXPECT_EQ(f->game().maze().rows(), 400);
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()));
    expectDrawnAsTheMaze(f);
}

TEST(BludiskoRegistration, TheProgramsFormReadsBludiskoTxtBesideTheProgram)
{
    // Clears the registry so the registration read below is the one registerForms makes;
    // mazeFile() must name bludisko.txt.
    kv::forms().reset();
    kv::maze::registerForms();
    EXPECT_TRUE(kv::forms().isRegistered(kv::form::Bludisko));
    auto* f = kv::forms().get<Bludisko>(kv::form::Bludisko);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->mazeFile().endsWith(QStringLiteral("/bludisko.txt")));
    kv::forms().reset();
}

TEST(BludiskoShipped, TheProgramsOwnMazeOpens)
{
    // The maze shipped with the program is found through KVADRIK_BIN_DIR, and if it fails to load,
    // the first dialog's prompt is printed. It must be at most 50 by 35 cells.
    const char* bin = std::getenv("KVADRIK_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const QString shipped = QString::fromLocal8Bit(bin) + QStringLiteral("/bludisko.txt");
    kv::ScriptedDialogs dialogs;
    kv::forms().reset();
    kv::forms().add(kv::form::Bludisko, [shipped] { return std::make_unique<Bludisko>(shipped); });
    kv::forms().show(kv::form::Bludisko);
    auto* f = kv::forms().get<Bludisko>(kv::form::Bludisko);
    ASSERT_TRUE(f->isLoaded()) << (dialogs.calls.empty() ? "" : dialogs.calls[0].prompt.toStdString());
    const auto& m = f->game().maze();
    // Fits the recommended 1024 x 768 screen with room for the window's frame.
    EXPECT_LE(m.cols() * 20, 1000);
    EXPECT_LE(m.rows() * 20, 700);
    kv::forms().release(kv::form::Bludisko);
    kv::forms().collectReleased();
    kv::forms().reset();
}

} // namespace
