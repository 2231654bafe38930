/*
 * Drives the sliding-puzzle form from its widgets, menu keys and window events. SetUp clears the
 * form registry, registers the puzzle forms and opens frmPuzzle, and the helpers find tiles, the
 * shuffle button, the size combo box and menu actions by object name. Shuffles run on
 * ScriptedDraws. Input and message boxes are answered and recorded by ScriptedDialogs, and
 * RecordingWavePlayer records each sound path instead of playing it. The game clock moves only
 * when a test advances the game's ticks. Best times are kept in settings under kApp and kSection,
 * and the file-based tests also write that settings file directly.
 */
#include "games/puzzle/forms/frm_puzzle.h"
#include "games/puzzle/forms/register.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/rnd.h"
#include "platform/settings.h"
#include "support/audio_fakes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QTest>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using kv::puzzle::frmPuzzle;

// Application and section under which best times are saved and read; the application name also
// names the settings file.
const QString kApp = QStringLiteral("Kvadrik - hra Zavid");
const QString kSection = QStringLiteral("Zavid");

// 81 draws that leave a 3 x 3 board one press (place 8) from solved: the blank walks up and down.
std::vector<float> oneMoveFromSolvedOn3x3()
{
    // Size 3 shuffles in 3⁴ = 81 steps. The draw 0.6 moves the blank up and 0.9 moves it down, so
    // the blank goes 8→5→8… and, after an odd count of steps, rests at 5 with tile 6 on place 8.
    // The board then reads "1 2 3 4 5 . 7 8 6".
    std::vector<float> draws;
    for (int i = 0; i < 81; ++i)
        draws.push_back(i % 2 ? 0.9f : 0.6f);
    return draws;
}

class FrmPuzzleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from an empty registry, so forms left over from earlier tests cannot be found.
        kv::forms().reset();
        kv::puzzle::registerForms();
        open();
    }

    void TearDown() override
    {
        // As the event loop would: window-system events still queued for the window (a state change
        // after a minimise) reach it while its form exists, and the window goes before its form.
        QApplication::processEvents();
        kv::forms().release(kv::form::frmPuzzle);
        // Dispatching the deferred deletes destroys the released window before collection frees
        // its form.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kv::forms().collectReleased();
        kv::forms().reset();
    }

    void open()
    {
        kv::forms().show(kv::form::frmPuzzle);
        form = kv::forms().get<frmPuzzle>(kv::form::frmPuzzle);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->isLoaded());
        window = form->window();
        // An active window is needed so that focus checks and key clicks such as F2 reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    template <class T> T* child(const QString& name) const { return window->findChild<T*>(name); }
    QPushButton* tile(int p) const { return child<QPushButton>(QStringLiteral("cmdButton%1").arg(p)); }
    QPushButton* shuffle() const { return child<QPushButton>(QStringLiteral("cmdShuffle")); }
    QComboBox* sizes() const { return child<QComboBox>(QStringLiteral("cmbSize")); }
    QAction* action(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }

    // What the board shows: the visible tiles' numbers place by place, "." for a hidden place.
    QString shown(int n) const
    {
        // An ordered 3 x 3 board gives "1 2 3 4 5 6 7 8 .".
        QStringList out;
        for (int p = 0; p < n * n; ++p)
            out << (tile(p)->isVisible() ? tile(p)->text() : QStringLiteral("."));
        return out.join(QLatin1Char(' '));
    }
    int visibleTiles() const
    {
        int count = 0;
        // Counts over every tile button up to kMaxPlaces, not just the current size's places, so
        // tiles left visible from a larger board would be counted.
        for (int p = 0; p < kv::puzzle::kMaxPlaces; ++p)
            count += tile(p)->isVisible();
        return count;
    }

    // The combo box lists sizes from 3 upward, so size n sits at index n - 3.
    void chooseSize(int n) { sizes()->setCurrentIndex(n - 3); }

    // A 3 x 3 game in play, one press on place 8 from solved.
    void shuffledThree()
    {
        chooseSize(3);
        // The ASSERT proves the shuffle took all 81 draws and no more.
        kv::ScriptedDraws draws(oneMoveFromSolvedOn3x3());
        QTest::mouseClick(shuffle(), Qt::LeftButton);
        ASSERT_TRUE(draws.usedUpExactly());
    }

    kv::ScriptedDialogs dialogs;
    kv::RecordingWavePlayer waves;
    frmPuzzle* form = nullptr;
    QWidget* window = nullptr;
};

TEST_F(FrmPuzzleTest, OpensWithTheOrderedFourByFourBoard)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zavid"));
    EXPECT_EQ(sizes()->count(), 5);
    EXPECT_EQ(sizes()->itemText(0), QStringLiteral("3"));
    EXPECT_EQ(sizes()->itemText(4), QStringLiteral("7"));
    EXPECT_EQ(sizes()->currentText(), QStringLiteral("4"));
    EXPECT_EQ(shown(4), QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ."));
    EXPECT_EQ(visibleTiles(), 15);
    // Side 54 for size 4; the board starts half a side, 27 pixels, from the client's corner.
    EXPECT_EQ(tile(0)->geometry(), QRect(27, 27, 54, 54));
    EXPECT_EQ(tile(14)->geometry(), QRect(27 + 2 * 54, 27 + 3 * 54, 54, 54));
    EXPECT_EQ(shuffle()->text(), QStringLiteral("Zamiešať"));
    EXPECT_EQ(shuffle()->geometry(), QRect(32, 280, 81, 25));
    EXPECT_EQ(child<QLabel>(QStringLiteral("lblSize"))->text(), QStringLiteral("Hra"));
    // The client area below the menu is the design's 278 x 336 pixels, light yellow.
    QWidget* client = child<QWidget>(QStringLiteral("client"));
    EXPECT_EQ(client->size(), QSize(278, 336));
    EXPECT_EQ(client->palette().color(QPalette::Window), QColor(255, 255, 192));
    EXPECT_EQ(window->size().width(), 278);
    EXPECT_EQ(action("mnuHighScore")->text(), QStringLiteral("&Výsledky"));
    EXPECT_EQ(action("mnuHighScore")->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(action("mnuSound")->text(), QStringLiteral("&Zvuk"));
    EXPECT_TRUE(action("mnuSound")->isChecked());
    EXPECT_EQ(action("mnuSound")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(action("mnuExit")->text(), QStringLiteral("&Koniec"));
    EXPECT_EQ(action("mnuExit")->shortcut(), QKeySequence(Qt::Key_F4));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(shuffle()->hasFocus());
}

TEST_F(FrmPuzzleTest, EverySizeLaysOutItsPlaces)
{
    struct Case {
        int n, side;
    };
    // Size 4 comes last, so switching back to the default size is covered too.
    for (const Case c : {Case{3, 70}, Case{5, 46}, Case{6, 40}, Case{7, 34}, Case{4, 54}}) {
        SCOPED_TRACE(c.n);
        chooseSize(c.n);
        EXPECT_EQ(visibleTiles(), c.n * c.n - 1);
        // For size 3 this is (35, 35, 70, 70).
        EXPECT_EQ(tile(0)->geometry(), QRect(c.side / 2, c.side / 2, c.side, c.side));
        const int last = c.n * c.n - 2;
        EXPECT_EQ(tile(last)->text(), QString::number(last + 1));
        EXPECT_FALSE(tile(c.n * c.n - 1)->isVisible());
    }
}

TEST_F(FrmPuzzleTest, APressWithAnyButtonMovesATileAtOnceButNotAReleaseOrSpace)
{
    chooseSize(3);
    // A press alone moves tile 8 from place 7 into the blank at 8. It plays the first sound and
    // turns the shuffle button into "Nová hra".
    QTest::mousePress(tile(7), Qt::RightButton);
    EXPECT_EQ(shown(3), QStringLiteral("1 2 3 4 5 6 7 . 8"));
    EXPECT_EQ(waves.plays.size(), 1u);
    EXPECT_TRUE(waves.plays[0].path.ends_with("/Zavid1.wav")) << waves.plays[0].path;
    EXPECT_EQ(shuffle()->text(), QStringLiteral("Nová hra"));
    // The moved tile has the focus; Space and a release on it do nothing.
    EXPECT_TRUE(tile(8)->hasFocus());
    QTest::keyClick(tile(8), Qt::Key_Space);
    QTest::mouseRelease(tile(6), Qt::LeftButton);
    EXPECT_EQ(shown(3), QStringLiteral("1 2 3 4 5 6 7 . 8"));
    // The middle button as well; a diagonal tile stays put.
    QTest::mousePress(tile(6), Qt::MiddleButton);
    EXPECT_EQ(shown(3), QStringLiteral("1 2 3 4 5 6 . 7 8"));
    // With the blank now at place 6, place 4 is diagonal to it, so nothing moves.
    QTest::mousePress(tile(4), Qt::LeftButton);
    EXPECT_EQ(shown(3), QStringLiteral("1 2 3 4 5 6 . 7 8"));
}

TEST_F(FrmPuzzleTest, ShuffleRunsTheClockInTheCaption)
{
    shuffledThree();
    EXPECT_EQ(shuffle()->text(), QStringLiteral("Nová hra"));
    EXPECT_EQ(shown(3), QStringLiteral("1 2 3 4 5 . 7 8 6"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zavid"));
    // Advancing the ticks by 17000 ms shows whole seconds in the caption.
    form->game().ticks().advance(17'000);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Čas: 17 s"));
    // "Nová hra" during a game: the ordered board and the name in the caption again.
    QTest::mouseClick(shuffle(), Qt::LeftButton);
    EXPECT_EQ(shown(3), QStringLiteral("1 2 3 4 5 6 7 8 ."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zavid"));
    EXPECT_EQ(shuffle()->text(), QStringLiteral("Zamiešať"));
}

TEST_F(FrmPuzzleTest, ARecordAsksTheNameAndTheListShowsIt)
{
    // A record of 30 s for size 3, and an unreadable time for size 5 that the list must show
    // unchanged.
    kv::SaveSetting(kApp, kSection, QStringLiteral("3"), QStringLiteral("30"));
    kv::SaveSetting(kApp, kSection, QStringLiteral("Hráč3"), QStringLiteral("Jano"));
    kv::SaveSetting(kApp, kSection, QStringLiteral("5"), QStringLiteral("abc"));
    shuffledThree();
    // 29 s beats the stored 30 s, so the name is asked.
    form->game().ticks().advance(29'000);
    waves.plays.clear();
    // After trimming, the first 20 characters are kept: "Zuzana Veľká z Brati".
    dialogs.answerInput(QStringLiteral("   Zuzana Veľká z Bratislavy a okolia  "));
    QTest::mousePress(tile(8), Qt::LeftButton);

    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].input);
    EXPECT_EQ(dialogs.calls[0].prompt, QStringLiteral("Zapíš svoje Meno!"));
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Výsledková listina"));
    EXPECT_EQ(dialogs.calls[0].defaultText, QString());
    EXPECT_EQ(kv::GetSetting(kApp, kSection, QStringLiteral("3")), QStringLiteral("29"));
    EXPECT_EQ(kv::GetSetting(kApp, kSection, QStringLiteral("Hráč3")), QStringLiteral("Zuzana Veľká z Brati"));
    // The first play is the press on the tile; the second is the sound for the solved board.
    ASSERT_EQ(waves.plays.size(), 2u);
    EXPECT_TRUE(waves.plays[1].path.ends_with("/Zavid2.wav"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Čas: 29 s"));
    EXPECT_EQ(shuffle()->text(), QStringLiteral("Zamiešať"));
    EXPECT_TRUE(shuffle()->hasFocus());

    // F2: the list with tabs, "-" for the sizes without a key, the unreadable time as stored.
    QTest::keyClick(window, Qt::Key_F2);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_FALSE(dialogs.calls[1].input);
    EXPECT_EQ(dialogs.calls[1].title, QStringLiteral("Výsledková listina"));
    // The list is a plain message with style 0; the size-3 line shows the new record.
    EXPECT_EQ(dialogs.calls[1].style, 0);
    EXPECT_EQ(dialogs.calls[1].prompt, QStringLiteral("Hra\tČas\tHráč\r\n"
                                                      "3\t29\tZuzana Veľká z Brati\r\n"
                                                      "4\t-\t-\r\n"
                                                      "5\tabc\t-\r\n"
                                                      "6\t-\t-\r\n"
                                                      "7\t-\t-\r\n"));
}

TEST_F(FrmPuzzleTest, CancelStoresAnEmptyNameShownEmpty)
{
    shuffledThree();
    form->game().ticks().advance(4000);
    dialogs.answerInput(std::nullopt);
    QTest::mousePress(tile(8), Qt::LeftButton);
    EXPECT_EQ(kv::GetSetting(kApp, kSection, QStringLiteral("3")), QStringLiteral("4"));
    // The name key exists with an empty value, so the default "-" is not returned.
    EXPECT_EQ(kv::GetSetting(kApp, kSection, QStringLiteral("Hráč3"), QStringLiteral("-")), QString());
    EXPECT_TRUE(frmPuzzle::highScoreText().contains(QStringLiteral("\r\n3\t4\t\r\n")))
        << frmPuzzle::highScoreText().toStdString();
}

// Best-times files the store once lost every record in (a quote left open swallowed what each save
// added) or stalled on (a file of many megabytes read again for every look-up). A record is asked
// for once and listed, a slower game after it asks nothing, and nothing else is said; a file far
// too long is left as it was and the records live on in memory.
struct BestTimesFile {
    const char* what;
    // Written to the settings file before the games are played.
    QByteArray bytes;
    // When set, the bytes are padded past the largest file the settings store will read.
    bool tooLong;
};

class FrmPuzzleBestTimesFiles : public FrmPuzzleTest, public ::testing::WithParamInterface<BestTimesFile> {
protected:
    QString file() const
    {
        // Path of the settings file these tests write and read: under XDG_CONFIG_HOME, then the
        // application name with ".conf".
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Kvadrik/") + kApp + ".conf";
    }
    QByteArray bytes() const
    {
        QByteArray b = GetParam().bytes;
        // Appends "7=1" lines until the size exceeds settingsFileMaxBytes. The padding is the same
        // on every call, so the unchanged-file check can call this again.
        while (GetParam().tooLong && std::size_t(b.size()) <= kv::settingsFileMaxBytes())
            b += "7=1\n";
        return b;
    }
    void TearDown() override
    {
        // Later tests start from an empty store.
        QFile::remove(file());
        kv::flushSettings();
        QFile::remove(file());
        FrmPuzzleTest::TearDown();
    }
    void solveThreeIn(int seconds, std::optional<QString> name)
    {
        // Every game reshuffles from the ordered 3 x 3 board with its own 81 draws.
        shuffledThree();
        form->game().ticks().advance(seconds * 1000);
        if (name)
            dialogs.answerInput(*name);
        QTest::mousePress(tile(8), Qt::LeftButton);
    }
};

TEST_P(FrmPuzzleBestTimesFiles, ARecordIsAskedOnceListedAndKept)
{
    QDir().mkpath(QFileInfo(file()).path());
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes());
    }
    // An equal time and a slower time ask nothing, so only the two records and the F2 list reach
    // the dialogs. The first record beats either an empty store or the 40 s in the long file.
    solveThreeIn(29, QStringLiteral("Eva"));
    solveThreeIn(29, std::nullopt); // as fast: no record
    solveThreeIn(20, QStringLiteral("Jano"));
    solveThreeIn(25, std::nullopt); // slower: no record
    QTest::keyClick(window, Qt::Key_F2);

    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_TRUE(dialogs.calls[0].input);
    EXPECT_TRUE(dialogs.calls[1].input);
    EXPECT_FALSE(dialogs.calls[2].input);
    EXPECT_TRUE(dialogs.calls[2].prompt.contains(QStringLiteral("\r\n3\t20\tJano\r\n")))
        << dialogs.calls[2].prompt.toStdString();

    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    // A file over the limit must come back byte for byte. The list above already showed the
    // records kept in memory.
    if (GetParam().tooLong) {
        EXPECT_EQ(now, bytes()) << "a file too long to read was replaced";
        return;
    }
    // Read back with QSettings, the section's keys hold the last record.
    QSettings q(file(), QSettings::IniFormat);
    EXPECT_EQ(q.value(QStringLiteral("Zavid/3")).toString(), QStringLiteral("20"));
    EXPECT_EQ(q.value(QStringLiteral("Zavid/Hráč3")).toString(), QStringLiteral("Jano"));
    // Saving may add at most one section header to those the file had.
    EXPECT_LE(now.count("[Zavid]"), 1 + GetParam().bytes.count("[Zavid]")) << now.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Puzzle, FrmPuzzleBestTimesFiles,
    ::testing::Values(BestTimesFile{"a_lone_quote", "[Zavid]\n4=50\n\"\n", false},
                      BestTimesFile{"a_name_with_its_quote_left_open", "[Zavid]\n4=50\nHr%E1%U010D4=\"Eva\n", false},
                      BestTimesFile{"a_backslash_at_the_end", "[Zavid]\n4=50\nHr%E1%U010D4=Eva\\", false},
                      BestTimesFile{"far_too_long", "[Zavid]\n3=40\n", true}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(FrmPuzzleTest, TheSoundSwitchSilencesEverySound)
{
    // F3 toggles the sound item off, and the game reports sound off.
    QTest::keyClick(window, Qt::Key_F3);
    EXPECT_FALSE(action("mnuSound")->isChecked());
    EXPECT_FALSE(form->game().soundOn());
    shuffledThree();
    form->game().ticks().advance(2000);
    dialogs.answerInput(QStringLiteral("A"));
    QTest::mousePress(tile(8), Qt::LeftButton);
    // Neither the press nor the record played anything while sound was off.
    EXPECT_TRUE(waves.plays.empty());
    action("mnuSound")->trigger();
    EXPECT_TRUE(action("mnuSound")->isChecked());
    // With sound back on, the shuffle plays the third sound.
    QTest::mouseClick(shuffle(), Qt::LeftButton);
    ASSERT_EQ(waves.plays.size(), 1u);
    EXPECT_TRUE(waves.plays[0].path.ends_with("/Zavid3.wav"));
}

TEST_F(FrmPuzzleTest, MinimiseStopsTheClockRestoreResumesItAStrayResizeDoesNothing)
{
    shuffledThree();
    form->game().ticks().advance(5000);
    // The state change reaches the form through the event loop, so the clock is waited for rather
    // than checked at once.
    window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->game().clockRunning(); }, 2000));
    // Thirty seconds pass while minimised, yet the caption keeps the 5 s counted before.
    form->game().ticks().advance(30'000);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Čas: 5 s"));
    // A resize while minimised is no restore.
    QResizeEvent resize(QSize(300, 400), window->size());
    QApplication::sendEvent(window, &resize);
    EXPECT_FALSE(form->game().clockRunning());
    window->setWindowState(Qt::WindowNoState);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->game().clockRunning(); }, 2000));
    form->game().ticks().advance(1000);
    // Only the second after the restore is added: 5 + 1 = 6 s.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Čas: 6 s"));

    // Solved: a stray resize afterwards does not wake the clock.
    dialogs.answerInput(QStringLiteral("B"));
    QTest::mousePress(tile(8), Qt::LeftButton);
    ASSERT_FALSE(form->game().clockRunning());
    // After the solve, neither a resize nor a state-change event to the unchanged state may
    // restart the clock.
    QResizeEvent again(window->size(), window->size());
    QApplication::sendEvent(window, &again);
    QWindowStateChangeEvent sameState(Qt::WindowNoState);
    QApplication::sendEvent(window, &sameState);
    EXPECT_FALSE(form->game().clockRunning());
}

TEST_F(FrmPuzzleTest, TheCloseBoxEndsTheGameAndTheNextOpeningStartsAfresh)
{
    chooseSize(6);
    // No draw script here: the shuffle uses the ordinary random numbers, and the board only needs
    // to be out of order.
    QTest::mouseClick(shuffle(), Qt::LeftButton);
    ASSERT_FALSE(form->game().BoardInOrder());
    // The close box unloads and releases the form. The reopened one starts at size 4 with 15
    // tiles.
    window->close();
    EXPECT_FALSE(kv::forms().isLoaded(kv::form::frmPuzzle));
    EXPECT_EQ(kv::forms().find(kv::form::frmPuzzle), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kv::forms().collectReleased();
    open();
    EXPECT_EQ(sizes()->currentText(), QStringLiteral("4"));
    EXPECT_EQ(visibleTiles(), 15);
}

TEST_F(FrmPuzzleTest, APlainUnloadAlsoReopensWithTilesShown)
{
    chooseSize(4);
    // Unloading without a release still reopens with the ordered 4 x 4 board shown.
    kv::forms().unload(kv::form::frmPuzzle);
    ASSERT_FALSE(form->isLoaded());
    open();
    EXPECT_EQ(sizes()->currentText(), QStringLiteral("4"));
    EXPECT_EQ(shown(4), QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ."));
    // Size 5 is not kept across an unload; the form reopens with 15 visible tiles.
    chooseSize(5);
    kv::forms().unload(kv::form::frmPuzzle);
    open();
    EXPECT_EQ(visibleTiles(), 15);
}

TEST_F(FrmPuzzleTest, KoniecInTheMenuReleasesTheWindow)
{
    // F4 is the shortcut of the exit item, so one key press releases the form.
    QTest::keyClick(window, Qt::Key_F4);
    EXPECT_EQ(kv::forms().find(kv::form::frmPuzzle), nullptr);
}

} // namespace
