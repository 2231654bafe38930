// The game window and its options dialog, offscreen: layout and texts, the menu and its keys, the
// drawing into the buffer, pausing, closing while a game runs, and the options with their file.
#include "games/blocks/core/pieces.h"
#include "games/blocks/core/tumblix.h"
#include "games/blocks/forms/frm_options.h"
#include "games/blocks/forms/frm_tumblix.h"
#include "games/blocks/forms/register.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/form_names.h"
#include "platform/rnd.h"
#include "platform/ui.h"
#include "support/audio_fakes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

namespace kv::blocks {
namespace {

// Each test starts from an empty form set, a fresh game state and the registered blocks forms. The
// manual clock reads 9:30:00, and there is no Tumblix32.ini in the config folder, so the option
// tests see no saved file. The clock, dialog and audio recorders are members and live for the
// whole test.
class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms().reset();
        resetTumblix();
        registerForms();
        clock.setTime(9, 30, 0);
        // std::remove returns nonzero when the file is absent; the result is ignored.
        std::remove((configFolder() + "/Tumblix32.ini").c_str());
    }
    void TearDown() override
    {
        // The game state is reset as well, because it lives apart from the window.
        forms().reset();
        resetTumblix();
    }

    FrmTumblix* open()
    {
        forms().show(form::frmTumblix);
        auto* f = forms().get<FrmTumblix>(form::frmTumblix);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(f && f->isLoaded());
        return f;
    }
    FrmOptions* options() { return forms().get<FrmOptions>(form::frmOptions); }
    // The game object from tumblix() outlives the window, so its board and flags can be read even
    // after the form is gone.
    Tumblix& game() { return tumblix(); }

    // The buffer's cell shows the picture of `code`.
    static bool cellShows(const FrmTumblix* f, int column, int row, int code)
    {
        // The reference tile is the cell picture for code, converted to RGB32 so it compares pixel
        // for pixel with the buffer's copy.
        const QImage tile =
            picture(QStringLiteral("blocks_cell%1").arg(code)).toImage().convertToFormat(QImage::Format_RGB32);
        // Cells are 16 pixels square and counted from 1: column 3, row 2 is the square at x 32, y
        // 16.
        return f->buffer().copy((column - 1) * 16, (row - 1) * 16, 16, 16) == tile;
    }

    ManualClock clock;
    ScriptedDialogs dialogs;
    RecordingWavePlayer waves;
    RecordingMusicPlayer music;
};

TEST_F(Window, LayoutTextsAndMenuAtLoad)
{
    FrmTumblix* f = open();
    auto* w = qobject_cast<QMainWindow*>(f->window());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kvadrik - hra STAVIX"));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QWidget* client = w->centralWidget();
    EXPECT_EQ(client->size(), QSize(296, 310));
    EXPECT_EQ(w->menuBar()->actions().size(), 1);
    EXPECT_EQ(w->menuBar()->actions().front()->text(), QStringLiteral("&Menu"));

    struct Expect {
        const char* name;
        QRect geometry;
        const char* text;
    };
    // Places are given in twips. picBoard's 2460 by 4380 comes out as 164 by 292 pixels, and its
    // inner 160 by 288, checked below, is 10 by 18 cells of 16 pixels.
    for (const Expect& e : {Expect{"picBoard", twipsRect(120, 120, 2460, 4380), nullptr},
                            {"picNext", twipsRect(2760, 120, 1500, 1020), ""},
                            {"Label1", twipsRect(2760, 1200, 1335, 255), "Ďalší objekt"},
                            {"Label2", twipsRect(2760, 1800, 1635, 255), "Počet bodov "},
                            {"lblScore", twipsRect(2730, 2160, 1500, 420), "0"},
                            {"Label5", twipsRect(2760, 2760, 1635, 255), "Počet riadkov"},
                            {"lblLines", twipsRect(2730, 3120, 1500, 420), "0"},
                            {"Label3", twipsRect(2760, 3720, 1635, 255), "Level"},
                            {"lblLevel", twipsRect(2730, 4080, 1500, 420), "0"}}) {
        auto* c = client->findChild<QWidget*>(QString::fromLatin1(e.name));
        ASSERT_NE(c, nullptr) << e.name;
        EXPECT_EQ(c->geometry(), e.geometry) << e.name;
        // A null text skips the text check, and only labels are compared. So picBoard gets its
        // geometry checked alone, while picNext must read empty.
        if (auto* l = qobject_cast<QLabel*>(c); l && e.text) {
            EXPECT_EQ(l->text(), QString::fromUtf8(e.text)) << e.name;
        }
    }
    EXPECT_EQ(f->picBoard()->width() - 4, 160);
    EXPECT_EQ(f->picBoard()->height() - 4, 288);
    EXPECT_TRUE(f->picNext()->pixmap().isNull());

    struct Item {
        QAction* action;
        const char* text;
        QKeySequence key;
        bool enabled;
    };
    // Before a game, Pause and End Game are disabled; End Game and Options have no key.
    for (const Item& i : {Item{f->mnuNewGame(), "Nová &Hra", QKeySequence(Qt::Key_F2), true},
                          {f->mnuPause(), "&Pauza", QKeySequence(Qt::Key_F3), false},
                          {f->mnuEndGame(), "&Koniec Hry", QKeySequence(), false},
                          {f->mnuOptions(), "&Nastavenia...", QKeySequence(), true},
                          {f->mnuExit(), "K&oniec", QKeySequence(Qt::Key_F4), true}}) {
        EXPECT_EQ(i.action->text(), QString::fromUtf8(i.text));
        EXPECT_EQ(i.action->shortcut(), i.key) << i.text;
        EXPECT_EQ(i.action->isEnabled(), i.enabled) << i.text;
    }
    // The empty board: every cell shows the empty picture.
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 1; r <= kRows; ++r)
            ASSERT_TRUE(cellShows(f, c, r, 0));
}

TEST_F(Window, NewGameRunsWithTheKeysAndTheMenuFollowsIt)
{
    FrmTumblix* f = open();
    ScriptedDraws draws(std::vector<float>(100, 5.5f / 7)); // every piece a T
    f->mnuNewGame()->trigger();
    EXPECT_TRUE(game().running());
    EXPECT_FALSE(f->mnuNewGame()->isEnabled());
    EXPECT_TRUE(f->mnuPause()->isEnabled());
    EXPECT_TRUE(f->mnuEndGame()->isEnabled());
    EXPECT_EQ(f->lblLevel()->text(), QString()); // options never confirmed
    EXPECT_FALSE(f->picNext()->pixmap().isNull());
    // The first T stands at the top: its cells include column 5 of row 1 and column 4 of row 2.
    EXPECT_TRUE(cellShows(f, 5, 1, PieceT));
    EXPECT_TRUE(cellShows(f, 4, 2, PieceT));

    QWidget* w = f->window();
    QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(game().Game.pieceX, 4);
    EXPECT_LE(f->cellsDrawnLast(), 4); // only what changed
    EXPECT_TRUE(cellShows(f, 3, 2, PieceT));
    // One column to the left, the piece now fills column 3 of row 2 and leaves column 6 empty.
    EXPECT_TRUE(cellShows(f, 6, 2, 0));
    QTest::keyClick(w, Qt::Key_Right);
    // Clear and Up each turn the piece one step. The A key is ignored, so after the Right above
    // the piece is back at column 5.
    QTest::keyClick(w, Qt::Key_Clear);
    EXPECT_EQ(game().Game.orientation, 2);
    QTest::keyClick(w, Qt::Key_Up);
    EXPECT_EQ(game().Game.orientation, 3);
    QTest::keyClick(w, Qt::Key_A); // not a game key
    EXPECT_EQ(game().Game.pieceX, 5);
    // A held arrow: the key repeat moves the piece on, step by step.
    QTest::keyPress(w, Qt::Key_Left);
    for (int i = 0; i < 2; ++i) {
        // These events carry the autorepeat flag, as a held key sends them. The first press and
        // two repeated presses move the piece three times, from column 5 to column 2.
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(w, &up);
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(w, &again);
    }
    QTest::keyRelease(w, Qt::Key_Left);
    EXPECT_EQ(game().Game.pieceX, 2);
    // Three steps right bring it back to column 5.
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(game().Game.pieceX, 5);

    // 500 ms of game time drop the piece one row, to row 3.
    game().ticks().advance(500);
    EXPECT_EQ(game().Game.pieceY, 3);

    QTest::keyClick(w, Qt::Key_P);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kvadrik - hra Stavix : Pauza"));
    // While paused, 5000 ms move nothing; resuming then drops the piece one row at once, from 3 to
    // 4.
    game().ticks().advance(5000);
    EXPECT_EQ(game().Game.pieceY, 3);
    QTest::keyClick(w, Qt::Key_P);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kvadrik - hra Stavix"));
    EXPECT_EQ(game().Game.pieceY, 4);

    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(f->lblScore()->text(), QStringLiteral("13")); // from row 4 to row 17
    EXPECT_TRUE(cellShows(f, 5, 18, PieceT));

    f->mnuEndGame()->trigger();
    EXPECT_FALSE(game().running());
    EXPECT_TRUE(f->mnuNewGame()->isEnabled());
    EXPECT_FALSE(f->mnuPause()->isEnabled());
    EXPECT_FALSE(f->mnuEndGame()->isEnabled());
    EXPECT_TRUE(cellShows(f, 5, 18, PieceT)); // the last board stays
}

TEST_F(Window, TheFunctionKeysFollowTheMenuItems)
{
    FrmTumblix* f = open();
    QWidget* w = f->window();
    // The window is made active so that the F-key shortcuts of its menu reach it.
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, Qt::Key_F3); // disabled before a game
    EXPECT_FALSE(game().Paused);
    QTest::keyClick(w, Qt::Key_F2);
    ASSERT_TRUE(game().running());
    const int x = game().Game.pieceX;
    QTest::keyClick(w, Qt::Key_F2); // disabled during a game: the same game goes on
    EXPECT_EQ(game().Game.pieceX, x);
    game().ticks().advance(500);
    game().KeyDown(vbKeyLeft);
    QTest::keyClick(w, Qt::Key_F3);
    EXPECT_TRUE(game().Paused);
    QTest::keyClick(w, Qt::Key_F3);
    EXPECT_FALSE(game().Paused);
    // F4 exits: the game stops and the window's form is released.
    QTest::keyClick(w, Qt::Key_F4);
    EXPECT_FALSE(game().running());
    EXPECT_EQ(forms().find(form::frmTumblix), nullptr);
}

TEST_F(Window, TheOptionsOpenCentredOverTheGame)
{
    FrmTumblix* f = open();
    f->window()->move(100, 80);
    f->mnuOptions()->trigger();
    QWidget* d = options()->window();
    const QRect g = f->window()->frameGeometry();
    const QRect o = d->frameGeometry();
    // A one-pixel tolerance allows for a half dropped when a size difference is odd.
    EXPECT_LE(std::abs(o.center().x() - g.center().x()), 1);
    EXPECT_LE(std::abs(o.center().y() - g.center().y()), 1);
    QTest::mouseClick(options()->command1(), Qt::LeftButton);
    // Hidden, not unloaded: the next showing keeps its place even when the game has moved.
    f->window()->move(300, 200);
    f->mnuOptions()->trigger();
    EXPECT_EQ(d->frameGeometry(), o);
}

TEST_F(Window, RestoringFromMinimisedPausesMinimisingAloneDoesNot)
{
    FrmTumblix* f = open();
    QWidget* w = f->window();
    f->mnuNewGame()->trigger();
    // Minimising leaves the game running. Only the restore pauses it and adds the pause mark to
    // the title, and Pause from the menu then resumes it.
    w->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(game().Paused);
    w->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(game().Paused);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kvadrik - hra Stavix : Pauza"));
    f->mnuPause()->trigger();
    EXPECT_FALSE(game().Paused);

    f->mnuEndGame()->trigger(); // no game: nothing pauses
    w->setWindowState(Qt::WindowMinimized);
    w->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(game().Paused);
}

TEST_F(Window, ClosingWhileAGameRunsEndsItAndClosesTheMusic)
{
    game().PlaySounds = true;
    // Three ways to close, each on a new window: open() makes one every time, since each way
    // releases the form.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        FrmTumblix* f = open();
        f->mnuNewGame()->trigger();
        // Sounds are on and 1200 ms have been played; the music recorder is then cleared, so only
        // the commands of the close remain.
        game().ticks().advance(1200);
        ASSERT_TRUE(game().running());
        music.commands.clear();
        if (how == 0) {
            f->window()->close(); // the window system's close: "K&oniec"
        } else if (how == 1) {
            f->mnuExit()->trigger();
        } else { // the chained-sums window's back button
            forms().unload(form::frmTumblix);
            forms().release(form::frmTumblix);
        }
        EXPECT_FALSE(game().running());
        EXPECT_EQ(forms().find(form::frmTumblix), nullptr);
        EXPECT_EQ(game().view(), nullptr);
        ASSERT_FALSE(music.commands.empty());
        // rfind at position 0 tests that the last command starts with "close ".
        EXPECT_EQ(music.commands.back().rfind("close ", 0), 0u);
        EXPECT_FALSE(game().musicOpen());
        // After the released form is collected and pending events run, a minute of game time must
        // leave the board as it was: nothing keeps the game going.
        forms().collectReleased();
        QApplication::processEvents();
        const auto board = game().Game.board;
        game().ticks().advance(60'000);
        EXPECT_EQ(game().Game.board, board);
    }
}

TEST_F(Window, AReopenedWindowShowsAnEmptyBoardUntilTheNextGameDraws)
{
    FrmTumblix* f = open();
    game().PlaySounds = true;
    f->mnuNewGame()->trigger();
    game().ticks().advance(3000);
    ASSERT_TRUE(game().running());
    f->mnuExit()->trigger(); // F4 in the middle of a game: a piece is left in mid-air
    forms().collectReleased();
    const Board last = game().Game.board;
    // Some cells must be filled, or the empty board of the new window below would prove nothing.
    int blocks = 0;
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 1; r <= kRows; ++r)
            blocks += last.at(c, r) != 0;
    ASSERT_GT(blocks, 0);
    // The recorders are cleared, so only what the reopening does is heard.
    waves.plays.clear();
    music.commands.clear();

    // A new window's buffer holds nothing yet: the board shows empty, beside counters "0" and an
    // empty preview, and nothing is heard.
    f = open();
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 1; r <= kRows; ++r)
            EXPECT_TRUE(cellShows(f, c, r, 0)) << c << "," << r;
    EXPECT_EQ(f->cellsDrawnLast(), 0);
    // The game keeps the last board; only the new window shows it empty.
    EXPECT_EQ(game().Game.board, last);
    EXPECT_TRUE(waves.plays.empty());
    EXPECT_TRUE(music.commands.empty());
    EXPECT_EQ(f->lblScore()->text(), QStringLiteral("0"));
    EXPECT_TRUE(f->picNext()->pixmap().isNull());

    // The next game draws its own board whole.
    f->mnuNewGame()->trigger();
    game().ticks().advance(3000);
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 1; r <= kRows; ++r)
            EXPECT_TRUE(cellShows(f, c, r, game().Game.board.at(c, r))) << c << "," << r;
    f->mnuEndGame()->trigger();
}

TEST_F(Window, OptionsFirstOpeningAndValidation)
{
    FrmTumblix* f = open();
    f->mnuNewGame()->trigger();
    f->mnuOptions()->trigger();
    // Opening the options pauses the running game.
    EXPECT_TRUE(game().Paused);
    FrmOptions* o = options();
    ASSERT_TRUE(o && o->isLoaded());
    QWidget* d = o->window();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Konfigurácia STAVIX"));
    EXPECT_EQ(d->size(), QSize(252, 190));
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    // The level box starts empty because no level was ever confirmed, and it takes a single
    // character.
    EXPECT_EQ(o->txtStartingLevel()->text(), QString());
    EXPECT_EQ(o->txtStartingLevel()->maxLength(), 1);
    EXPECT_FALSE(o->chkFillLines()->isChecked());
    EXPECT_FALSE(o->chkPlaySounds()->isChecked());
    EXPECT_EQ(o->chkFillLines()->text(), QStringLiteral("Zaplniť hraciu plochu  kockami"));
    EXPECT_EQ(o->chkPlaySounds()->text(), QStringLiteral("Zapnúť zvuk"));
    EXPECT_EQ(o->cmdOk()->text(), QStringLiteral("OK"));
    EXPECT_EQ(o->command1()->text(), QStringLiteral("Zrušiť"));
    // OK is the default button, which the Return press further down relies on.
    EXPECT_TRUE(o->cmdOk()->isDefault());

    // Esc and a close request leave it open.
    QTest::keyClick(d, Qt::Key_Escape);
    d->close();
    EXPECT_TRUE(d->isVisible());

    // Leaving the empty box: the first message; a letter: the first; the previous level comes back.
    o->txtStartingLevel_LostFocus();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].prompt, QStringLiteral("V poli LEVEL prosím zadajte číslo medzi 1 a 9"));
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Kvadrik - hra STAVIX"));
    EXPECT_EQ(dialogs.calls[0].style, 0);
    o->txtStartingLevel()->setText(QStringLiteral("7"));
    o->txtStartingLevel_LostFocus();
    EXPECT_EQ(dialogs.calls.size(), 1u);
    QApplication::processEvents(); // the press spent on the message is that event's only

    // OK stores, writes the file and hides; the game stays paused.
    o->chkFillLines()->setChecked(true);
    o->chkPlaySounds()->setChecked(true);
    // The dialog is hidden but stays loaded, and the game stays paused until it is resumed.
    QTest::mouseClick(o->cmdOk(), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(o->isLoaded());
    EXPECT_EQ(game().StartingLevel, 7);
    EXPECT_TRUE(game().FillLines);
    EXPECT_TRUE(game().PlaySounds);
    EXPECT_TRUE(game().Paused);
    std::string bytes;
    ASSERT_TRUE(readRegularFile(configFolder() + "/Tumblix32.ini", bytes));
    // The file has one section and CR LF line ends. The ticked boxes are written as True, and Hide
    // Splash is left empty.
    EXPECT_EQ(bytes, "[Tumblix32]\r\nStarting Level=7\r\nFill Lines=True\r\nPlay Sounds=True\r\nHide Splash=\r\n");

    // Reopened: filled from the options. A letter and Tab: the message, and "7" back.
    f->mnuOptions()->trigger();
    EXPECT_EQ(o->txtStartingLevel()->text(), QStringLiteral("7"));
    EXPECT_TRUE(o->chkFillLines()->isChecked());
    // A letter fails the check: it gives the second message and brings back 7, the level last
    // stored.
    o->txtStartingLevel()->setText(QStringLiteral("x"));
    o->txtStartingLevel()->setFocus();
    QApplication::setActiveWindow(d);
    o->txtStartingLevel_LostFocus();
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(o->txtStartingLevel()->text(), QStringLiteral("7"));
    QApplication::processEvents();

    // "Zrušiť" stores nothing.
    o->txtStartingLevel()->setText(QStringLiteral("2"));
    o->chkFillLines()->setChecked(false);
    QTest::mouseClick(o->command1(), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(game().StartingLevel, 7);
    EXPECT_TRUE(game().FillLines);

    // Enter while the box holds a letter stores level 0.
    f->mnuOptions()->trigger();
    o->txtStartingLevel()->setText(QStringLiteral("q"));
    // Return presses the default OK without the focus-out check. There is no message, and the
    // letter is stored as level 0 and written to the file.
    QTest::keyClick(o->txtStartingLevel(), Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(game().StartingLevel, 0);
    EXPECT_EQ(dialogs.calls.size(), 2u);
    ASSERT_TRUE(readRegularFile(configFolder() + "/Tumblix32.ini", bytes));
    EXPECT_EQ(bytes, "[Tumblix32]\r\nStarting Level=0\r\nFill Lines=True\r\nPlay Sounds=True\r\nHide Splash=\r\n");

    // "K&oniec" takes the dialog along.
    f->mnuExit()->trigger();
    EXPECT_EQ(forms().find(form::frmOptions), nullptr);
    EXPECT_EQ(forms().find(form::frmTumblix), nullptr);
}

TEST_F(Window, TheFillOptionShowsItsWholeCaptionWrappedInItsBox)
{
    FrmTumblix* f = open();
    f->mnuOptions()->trigger();
    QCheckBox* chk = options()->chkFillLines();
    ASSERT_NE(chk, nullptr);
    // The box is a fixed rectangle of 1995 by 855 twips, which is 133 by 57 pixels at 15 twips a
    // pixel.
    EXPECT_EQ(chk->geometry(), twipsRect(120, 840, 1995, 855));
    // Where the caption goes: beside the box, over the whole height.
    QStyleOptionButton o;
    o.initFrom(chk);
    o.text = chk->text();
    // The caption's area is the style's contents rectangle beside the indicator, clipped to the
    // box. Word-wrapping the text there gives the height the wrapped caption needs.
    const QRect area = chk->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, chk) & chk->rect();
    const QFontMetrics fm(chk->font());
    const QRect whole = fm.boundingRect(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, chk->text());
    // Whole lines: the wrapped height divided by the line spacing.
    const int lines = whole.height() / fm.lineSpacing();
    ASSERT_GE(lines, 2) << "the caption fits on one line: nothing to wrap";
    ASSERT_LE(whole.height(), area.height()) << "the box is too small for the wrapped caption";

    // The caption as drawn: as many lines of ink as the wrapped text has, none cut at the edge.
    const QImage shown = chk->grab().toImage();
    // A pixel counts as ink when its gray level is below this threshold.
    auto ink = [&](int x, int y) { return qGray(shown.pixel(x, y)) < 110; };
    int bands = 0;
    bool inBand = false;
    bool atEdge = false;
    // An inked row after a row without ink starts a band, and further inked rows continue it, so
    // bands counts the lines of drawn text. Ink in the last two columns of the box marks a caption
    // cut at the edge.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool row = false;
        for (int x = area.left() + 1; x < shown.width(); ++x)
            if (ink(x, y)) {
                row = true;
                atEdge = atEdge || x >= shown.width() - 2;
            }
        bands += row && !inBand;
        inBand = row;
    }
    EXPECT_EQ(bands, lines);
    EXPECT_FALSE(atEdge) << "the caption runs into the box's right edge";
    EXPECT_EQ(chk->text(), QStringLiteral("Zaplniť hraciu plochu  kockami"));

    // A click on the second line ticks the box like one on the first.
    QTest::mouseClick(chk, Qt::LeftButton, {}, QPoint(area.center().x(), whole.bottom() - 2));
    EXPECT_TRUE(chk->isChecked());
    // Cancel hides the dialog again.
    options()->command1()->click();
}

TEST_F(Window, TheFocusLeavingTheLevelBoxIsCheckedOnceAndTheClickIsSpent)
{
    FrmTumblix* f = open();
    f->window()->show();
    f->mnuOptions()->trigger();
    FrmOptions* o = options();
    QWidget* d = o->window();
    QApplication::setActiveWindow(d);
    o->txtStartingLevel()->setFocus();
    ASSERT_TRUE(o->txtStartingLevel()->hasFocus());
    o->txtStartingLevel()->setText(QStringLiteral("z"));
    // A click on OK moves the focus first: the message, and the click does not go through.
    QTest::mouseClick(o->cmdOk(), Qt::LeftButton);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(o->txtStartingLevel()->text(), QString());
    EXPECT_FALSE(game().StartingLevel.has_value());
    // The next click is an ordinary one.
    QApplication::processEvents();
    // The second click is not checked again: OK closes the dialog with no new message and stores
    // the empty box as level 0.
    QTest::mouseClick(o->cmdOk(), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(game().StartingLevel, 0);
}

} // namespace
} // namespace kv::blocks
