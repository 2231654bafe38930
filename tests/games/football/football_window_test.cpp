/*
 * Drives the football game's windows through Qt: each test opens the start window, clicks or types
 * into the real widgets, and checks labels, geometry, visibility and the match state. The fixture
 * registers the forms and fixes the manual clock before each test. Afterwards it releases the four
 * forms and flushes deferred deletes, so the next test starts with none loaded. Helpers look up
 * windows and children by form and object name and tolerate absent ones. match() suspends the
 * real-time driver so that only explicit tick advances move a match. Message boxes go to the
 * scripted dialogs, whose recorded calls the result tests read.
 */
#include "games/football/forms/frm_player.h"
#include "games/football/forms/frm_select_player.h"
#include "games/football/forms/frm_start_up.h"
#include "games/football/forms/register.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/rnd.h"
#include "platform/tick_driver.h"
#include "platform/ui.h"
#include "support/fake_keyboard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace kv::football;
namespace form = kv::form;

class FootballWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forms must be registered before kv::forms() can show or get them by name; the fixed time
        // gives every test the same clock.
        registerForms();
        clock.setTime(10, 0, 0);
    }

    void TearDown() override
    {
        // Releasing first and then collecting lets all four go in one pass; the DeferredDelete
        // flush then destroys widgets queued for deletion, so no window outlives its test.
        for (const char* name : {form::frmSelectPlayer, form::frmPlayer1, form::frmPlayer2, form::frmStartUp})
            kv::forms().release(name);
        kv::forms().collectReleased();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QWidget* window(const char* name)
    {
        // find only looks up, returning null for a form that is not loaded, which is how tests
        // check that a form was released.
        kv::Form* f = kv::forms().find(name);
        return f ? f->window() : nullptr;
    }
    template <class T> static T* child(const char* form, const char* name)
    {
        QWidget* w = window(form);
        // Children are matched by objectName; a missing window or child gives null rather than
        // failing here.
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    static QString text(const char* form, const char* name)
    {
        auto* l = child<QLabel>(form, name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    static bool visible(const char* name)
    {
        QWidget* w = window(name);
        // A form that is not loaded counts as hidden.
        return w && w->isVisible();
    }
    // The match window with its real-time driver stopped: the test moves time itself.
    static MatchForm* match(const char* name)
    {
        // Suspending stops the real-time ticks, so only ticks().advance() moves the match; a null
        // form, or one without a driver, is returned unchanged.
        auto* m = kv::forms().get<MatchForm>(name);
        if (m && m->driver())
            m->driver()->setSuspended(true);
        return m;
    }
    static void key(QWidget* w, Qt::Key k, bool press)
    {
        // Keys go to the focused widget when it belongs to w, else to w itself, so they reach the
        // same widget a real keystroke would.
        QWidget* target =
            QApplication::focusWidget() && QApplication::focusWidget()->window() == w ? QApplication::focusWidget() : w;
        if (press)
            QTest::keyPress(target, k);
        else
            QTest::keyRelease(target, k);
    }

    void openStart()
    {
        kv::forms().show(form::frmStartUp);
        // Waiting for exposure ensures the window is on screen before later focus and activation
        // checks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window(form::frmStartUp)));
    }

    // The one-player way: the start window's button, then a release on portrait `index`.
    MatchForm* chooseOpponent(int index, Qt::MouseButton button = Qt::LeftButton)
    {
        child<QPushButton>(form::frmStartUp, "cmd1Player")->click();
        // Portraits are named by index, e.g. 3 gives "picOpponent_3".
        auto* portrait = child<QLabel>(form::frmSelectPlayer, ("picOpponent_" + std::to_string(index)).c_str());
        // An index with no portrait returns null, which callers catch with ASSERT_NE.
        if (!portrait)
            return nullptr;
        // Both press and release are sent; the right-button test shows that either button makes
        // the choice.
        QTest::mousePress(portrait, button);
        QTest::mouseRelease(portrait, button);
        MatchForm* m = match(form::frmPlayer1);
        // ADD_FAILURE records the failure but still returns the form, so the caller's own checks
        // report what went wrong.
        if (!QTest::qWaitForWindowActive(m->window()))
            ADD_FAILURE() << "the match window never became active";
        // Letting pending events run settles activation handling before the test reads the match
        // state.
        QCoreApplication::processEvents();
        return m;
    }

    // Both live for the whole test; the result tests hook dialogs.onCall and read dialogs.calls.
    kv::ManualClock clock;
    kv::ScriptedDialogs dialogs;
};

TEST_F(FootballWindows, StartWindowLayoutAndFocus)
{
    openStart();
    QWidget* w = window(form::frmStartUp);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vavu dadare - hra len pre tých najlepších"));
    // Sizes are given in twips and converted by kv::twips, here 6240 by 4560.
    EXPECT_EQ(w->size(), QSize(kv::twips(6240), kv::twips(4560)));
    auto* one = child<QPushButton>(form::frmStartUp, "cmd1Player");
    auto* two = child<QPushButton>(form::frmStartUp, "cmd2Player");
    EXPECT_EQ(one->text(), QStringLiteral("Hra"));
    EXPECT_EQ(two->text(), QStringLiteral("Hra"));
    // Both buttons read "Hra"; cmd1Player sits on the right at 3720 and cmd2Player on the left at
    // 600.
    EXPECT_EQ(one->geometry(), kv::twipsRect(3720, 2880, 1452, 324));
    EXPECT_EQ(two->geometry(), kv::twipsRect(600, 2880, 1452, 324));
    EXPECT_EQ(text(form::frmStartUp, "lControls_1"), QStringLiteral("2 hráči proti sebe"));
    EXPECT_EQ(text(form::frmStartUp, "lControls_2"), QStringLiteral("1 hráč proti počítaču"));
    EXPECT_EQ(text(form::frmStartUp, "lControls_3"), QStringLiteral("V ľavo:"));
    EXPECT_EQ(text(form::frmStartUp, "lControls_12"), QStringLiteral("A"));
    EXPECT_EQ(text(form::frmStartUp, "Label2"), QStringLiteral("FUTBAL"));
    EXPECT_FALSE(child<QLabel>(form::frmStartUp, "imgEnd")->pixmap().isNull());
    // Focus is only checked once the window is active, since an inactive window's button cannot
    // hold it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_TRUE(one->hasFocus());
    // Esc, on either button, leaves everything as it is.
    QTest::keyClick(one, Qt::Key_Escape);
    QTest::keyClick(two, Qt::Key_Escape);
    EXPECT_TRUE(visible(form::frmStartUp));
}

TEST_F(FootballWindows, KoniecReleasesTheStartWindow)
{
    openStart();
    // Clicking the imgEnd picture releases the start form entirely: find returns null afterwards.
    QTest::mouseClick(child<QLabel>(form::frmStartUp, "imgEnd"), Qt::LeftButton);
    EXPECT_EQ(kv::forms().find(form::frmStartUp), nullptr);
}

TEST_F(FootballWindows, HighlightKeepsTheGreaterHeightAndTheBorderMarksTheCurrentOne)
{
    openStart();
    child<QPushButton>(form::frmStartUp, "cmd1Player")->click();
    // Choosing one player hides the start window and shows the frameless, application-modal choice
    // window in its place.
    EXPECT_FALSE(visible(form::frmStartUp));
    ASSERT_TRUE(visible(form::frmSelectPlayer));
    EXPECT_TRUE(window(form::frmSelectPlayer)->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window(form::frmSelectPlayer)->windowModality(), Qt::ApplicationModal);
    auto* select = kv::forms().get<FrmSelectPlayer>(form::frmSelectPlayer);
    // Moving over 2, 3 and 4 leaves each taller at 1512 twips, while 1 and 5, never touched, stay
    // at 1440; the repeated 4 keeps the border on it.
    for (int i : {2, 3, 4, 4})
        select->picOpponent_MouseMove(i);
    const auto portrait = [](int i) {
        return child<QLabel>(form::frmSelectPlayer, ("picOpponent_" + std::to_string(i)).c_str());
    };
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(portrait(i)->frameShape() == QFrame::Box, i == 4) << i;
        EXPECT_EQ(portrait(i)->height(), kv::twips(i >= 2 && i <= 4 ? 1512 : 1440)) << i;
    }
    // Portrait 4 lies above its neighbours, the names above every portrait.
    const QObjectList& order = window(form::frmSelectPlayer)->children();
    // Sibling order is stacking order, so a later index means drawn on top.
    EXPECT_GT(order.indexOf(portrait(4)), order.indexOf(portrait(5)));
    EXPECT_GT(order.indexOf(child<QLabel>(form::frmSelectPlayer, "lblName_3")), order.indexOf(portrait(4)));
    // A mouse move over a portrait highlights it as well.
    QTest::mouseMove(portrait(1), QPoint(10, 10));
    EXPECT_EQ(portrait(1)->frameShape(), QFrame::Box);
    EXPECT_EQ(portrait(4)->frameShape(), QFrame::NoFrame);
}

TEST_F(FootballWindows, EscInTheChoiceGoesBackAndKeepsTheOpponent)
{
    openStart();
    chooseOpponent(2);
    // Leaving the match through its menu returns to the start window, with the match form still
    // loaded.
    match(form::frmPlayer1)->mnuExit_Click();
    child<QPushButton>(form::frmStartUp, "cmd1Player")->click();
    ASSERT_TRUE(visible(form::frmSelectPlayer));
    // A letter key does not close the choice; only Esc does.
    QTest::keyClick(window(form::frmSelectPlayer), Qt::Key_A);
    EXPECT_TRUE(visible(form::frmSelectPlayer));
    QTest::keyClick(window(form::frmSelectPlayer), Qt::Key_Escape);
    EXPECT_EQ(kv::forms().find(form::frmSelectPlayer), nullptr);
    EXPECT_TRUE(visible(form::frmStartUp));
    // The hidden match form keeps opponent 2 after the choice is cancelled.
    EXPECT_EQ(match(form::frmPlayer1)->match().state().Opponent, 2);
    EXPECT_FALSE(visible(form::frmPlayer1));
}

TEST_F(FootballWindows, ARightButtonReleaseChoosesAndTheMatchStarts)
{
    openStart();
    MatchForm* m = chooseOpponent(3, Qt::RightButton);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(kv::forms().find(form::frmSelectPlayer), nullptr);
    EXPECT_TRUE(visible(form::frmPlayer1));
    EXPECT_FALSE(visible(form::frmStartUp));
    // Portrait 3 is the opponent named Kamilo, the same name the result texts use.
    EXPECT_EQ(text(form::frmPlayer1, "lblOpponent"), QStringLiteral("Súper : Kamilo"));
    EXPECT_FALSE(child<QLabel>(form::frmPlayer1, "OpponentPortrait")->pixmap().isNull());
    EXPECT_EQ(m->match().state().Opponent, 3);
    // A fresh match draws a serve strategy, so a value of at least 1 shows that the match was
    // started.
    EXPECT_GE(m->match().state().Strategy, 1); // a new match was drawn
    EXPECT_FALSE(m->match().state().paused);
    QWidget* w = m->window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vavu dadare - hráč + počítač"));
    // The central widget measures 11910 by 8265 twips in one-player mode; the two-player window
    // differs.
    EXPECT_EQ(static_cast<QMainWindow*>(w)->centralWidget()->size(), QSize(kv::twips(11910), kv::twips(8265)));
    EXPECT_EQ(text(form::frmPlayer1, "lblTime"), QStringLiteral("Časomiera : 90"));
}

TEST_F(FootballWindows, HeldArrowMovesBlueF2PausesCtrlShowsTheView)
{
    openStart();
    MatchForm* m = chooseOpponent(1);
    QWidget* w = m->window();
    const MatchState& s = m->match().state();
    key(w, Qt::Key_Up, true);
    // 30 ms of held Up moves Blue three steps of 240, from 3960 to 3240.
    m->match().ticks().advance(30);
    EXPECT_EQ(s.Blue.Top, 3960 - 3 * 240);
    key(w, Qt::Key_Up, false);
    // After release Blue stays put, so held state ends with the key.
    m->match().ticks().advance(30);
    EXPECT_EQ(s.Blue.Top, 3960 - 3 * 240);

    auto* pause = w->findChild<QAction*>(QStringLiteral("mnuPause"));
    EXPECT_EQ(pause->text(), QStringLiteral("&Pauza"));
    // F2 toggles pause and swaps the menu item's text between Pauza and Pokračovať.
    QTest::keyClick(w, Qt::Key_F2);
    EXPECT_TRUE(s.paused);
    EXPECT_EQ(pause->text(), QStringLiteral("&Pokračovať"));
    key(w, Qt::Key_Left, true);
    // While paused, even 3000 ms of held Left leaves Blue at its start of 10920 and the countdown
    // at 90.
    m->match().ticks().advance(3000);
    EXPECT_EQ(s.Blue.Left, 10920);
    EXPECT_EQ(text(form::frmPlayer1, "lblTime"), QStringLiteral("Časomiera : 90"));
    key(w, Qt::Key_Left, false);
    // F1: a new match runs, the item still offers to go on; its next use only turns it back.
    QTest::keyClick(w, Qt::Key_F1);
    EXPECT_FALSE(s.paused);
    EXPECT_EQ(pause->text(), QStringLiteral("&Pokračovať"));
    QTest::keyClick(w, Qt::Key_F2);
    EXPECT_FALSE(s.paused);
    EXPECT_EQ(pause->text(), QStringLiteral("&Pauza"));

    // lblDirection shows only while Control is held down.
    auto* view = child<QLabel>(form::frmPlayer1, "lblDirection");
    EXPECT_FALSE(view->isVisible());
    key(w, Qt::Key_Control, true);
    EXPECT_TRUE(view->isVisible());
    key(w, Qt::Key_Control, false);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(FootballWindows, AHeldArrowMovesBlueAgainAfterANewMatch)
{
    openStart();
    MatchForm* m = chooseOpponent(2);
    QWidget* w = m->window();
    const MatchState& s = m->match().state();
    key(w, Qt::Key_Up, true);
    // 2000 ms of held Up stops Blue at 360, the top limit.
    m->match().ticks().advance(2000);
    EXPECT_EQ(s.Blue.Top, 360);

    // F1 with Up still held: the new match puts Blue back, and Up runs it up again.
    QTest::keyClick(w, Qt::Key_F1);
    EXPECT_EQ(s.Blue.Top, 3960);
    m->match().ticks().advance(30);
    EXPECT_EQ(s.Blue.Top, 3960 - 3 * 240);

    // A new match that clears the flags (as a return to the window does): the next repeat of
    // the held arrow sets its flag again.
    m->match().newMatch();
    // The last argument marks the event as an autorepeat, like the repeats a held key produces.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w, &repeat);
    m->match().ticks().advance(30);
    EXPECT_EQ(s.Blue.Top, 3960 - 3 * 240);
    key(w, Qt::Key_Up, false);
}

TEST_F(FootballWindows, AnArrowLetGoWhileTheMenuIsOpenIsUpAfterIt)
{
    constexpr quint32 kScanDown = 116; // the X key code of the down arrow
    // The fake keyboard reports the scan codes in down as held, independent of the key events
    // sent.
    kv::test::FakeKeyboard keyboard;
    openStart();
    MatchForm* m = chooseOpponent(3);
    QWidget* w = m->window();
    const MatchState& s = m->match().state();
    auto* menu = child<QMenu>(form::frmPlayer1, "mnuFIle");
    auto send = [&](QWidget* to, QEvent::Type type, ulong at) {
        // Each event carries the native scan code and a timestamp, so press and release can be
        // ordered by time.
        QKeyEvent e(type, Qt::Key_Down, Qt::NoModifier, kScanDown, 0, 0);
        e.setTimestamp(at);
        QApplication::sendEvent(to, &e);
    };
    auto openAndClose = [&](bool letGo) {
        menu->popup(w->mapToGlobal(QPoint(10, 10)));
        // The release is only sent once the menu is the active popup, as it would then have the
        // keyboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }));
        if (letGo) { // the release goes to the menu, which has the keyboard
            // Clearing down first makes the keyboard report the key as up when the release
            // arrives.
            keyboard.down.clear();
            send(menu, QEvent::KeyRelease, 500);
        }
        menu->close();
        // The short wait lets the menu close and the match window take the keyboard back.
        QTest::qWait(50);
    };

    // Paused, Blue stands while Down is held; the menu opens, Down goes up in it, the menu closes.
    m->mnuPause_Click();
    keyboard.down = {kScanDown};
    send(w, QEvent::KeyPress, 100);
    openAndClose(true);
    m->mnuPause_Click();
    ASSERT_FALSE(s.paused);
    // With Down let go inside the menu, 300 ms of running leaves Blue at 3960.
    m->match().ticks().advance(300);
    EXPECT_EQ(s.Blue.Top, 3960) << "Blue runs on with Down let go";

    // Held through the menu, Down still moves Blue afterwards.
    m->mnuPause_Click();
    keyboard.down = {kScanDown};
    send(w, QEvent::KeyPress, 1000);
    openAndClose(false);
    m->mnuPause_Click();
    m->match().ticks().advance(30);
    // Down held through the menu moves Blue three steps in 30 ms, from 3960 to 4680.
    EXPECT_EQ(s.Blue.Top, 3960 + 3 * 240);
    keyboard.down.clear();
    // A final release keeps the held key from reaching later code.
    send(w, QEvent::KeyRelease, 1500);
}

TEST_F(FootballWindows, EscLeavesTheMatchHiddenPausedAndFresh)
{
    openStart();
    MatchForm* m = chooseOpponent(5);
    // Setting a goal count lets the check below show that leaving resets the score.
    m->match().state().RedGoals = 4;
    QTest::keyClick(m->window(), Qt::Key_Escape);
    EXPECT_FALSE(visible(form::frmPlayer1));
    EXPECT_TRUE(visible(form::frmStartUp));
    const MatchState& s = m->match().state();
    EXPECT_TRUE(s.paused);
    EXPECT_EQ(s.RedGoals, 0);
    EXPECT_EQ(s.TimeLeft, 90);
}

// Each case gives the form to play in, the final goals, and the prompt and title the result box
// must show.
struct ResultCase {
    const char* form;
    int red, blue;
    const char* text;
    const char* title;
};

class FootballResults : public FootballWindows, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(FootballResults, TheCountdownEndsTheMatchWithItsBoxThenTheStartWindow)
{
    const ResultCase& c = GetParam();
    openStart();
    MatchForm* m = nullptr;
    // Comparing as std::string checks the characters of the name, not the pointer.
    if (std::string(c.form) == form::frmPlayer1) {
        m = chooseOpponent(3);
    } else {
        // Two players start straight from the start window, with no choice of opponent.
        child<QPushButton>(form::frmStartUp, "cmd2Player")->click();
        m = match(form::frmPlayer2);
        ASSERT_TRUE(QTest::qWaitForWindowActive(m->window()));
        QCoreApplication::processEvents();
    }
    ASSERT_NE(m, nullptr);
    // A new match first, so the goals set next are the only ones in play.
    m->mnuNewGame_Click();
    MatchState& s = m->match().state();
    s.RedGoals = static_cast<std::int16_t>(c.red);
    s.BlueGoals = static_cast<std::int16_t>(c.blue);
    s.Ball = {5640, 120, 480, 480}; // out of everybody's way
    // With no vertical speed the parked ball cannot reach a goal and change the score during the
    // countdown.
    s.BallDY = 0;
    QString shownTime;
    bool pausedDuringBox = false;
    // The callback records the time label and the pause flag at the moment the box opens.
    dialogs.onCall = [&](const kv::ScriptedDialogs::Call&) {
        shownTime = text(c.form, "lblTime");
        pausedDuringBox = s.paused;
    };
    // After 90,999 ms one second is left; the single millisecond that follows ends the countdown.
    m->match().ticks().advance(90'999);
    EXPECT_TRUE(dialogs.calls.empty()) << "the box opens only after the tick";
    EXPECT_EQ(s.TimeLeft, 1);
    m->match().ticks().advance(1);
    EXPECT_TRUE(dialogs.calls.empty()) << "the box never opens inside the engine's tick";
    // Running the deferred work is what opens the box, outside the tick that ended the match.
    m->match().ticks().runDeferred();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].prompt, QString::fromUtf8(c.text));
    EXPECT_EQ(dialogs.calls[0].title, QString::fromUtf8(c.title));
    EXPECT_EQ(dialogs.calls[0].style, 48);
    EXPECT_TRUE(pausedDuringBox);
    // Either time format is accepted, since the one-player label reads "Časomiera : " and the
    // two-player one "Časomiera: ".
    EXPECT_TRUE(shownTime.endsWith(QStringLiteral(" 0")) || shownTime.endsWith(QStringLiteral(":0")))
        << shownTime.toStdString();
    // Once the box is dismissed the match is hidden, paused and reset, and the start window is
    // back.
    EXPECT_FALSE(visible(c.form));
    EXPECT_TRUE(visible(form::frmStartUp));
    EXPECT_TRUE(s.paused);
    EXPECT_EQ(s.TimeLeft, 90);
    EXPECT_EQ(s.RedGoals + s.BlueGoals, 0);
}

// The larger score comes first: red 2 and blue 12 in one player reads "12 - 2", and red 5, blue 0
// in two players reads "5 - 0".
INSTANTIATE_TEST_SUITE_P(Texts, FootballResults,
                         ::testing::Values(ResultCase{form::frmPlayer1, 3, 1, "Vyhral Kamilo 3 - 1 !", "Vavu dadare"},
                                           ResultCase{form::frmPlayer1, 2, 12,
                                                      "Gratulujem - zvíťazil si nad : Kamilo 12 - 2 !", "Vavu dadare"},
                                           ResultCase{form::frmPlayer1, 2, 2, "Remíza 2 - 2", "Vavu dadare"},
                                           ResultCase{form::frmPlayer2, 1, 3, "Modrý hráč vyhral ! 3 - 1", "Balonix"},
                                           ResultCase{form::frmPlayer2, 5, 0, "Červený hráč vyhral ! 5 - 0", "Balonix"},
                                           ResultCase{form::frmPlayer2, 2, 2, "Remíza! 2 - 2", "Balonix"}));

TEST_F(FootballWindows, TwoPlayersPressAtOnceAndTheStartWindowStays)
{
    openStart();
    child<QPushButton>(form::frmStartUp, "cmd2Player")->click();
    MatchForm* m = match(form::frmPlayer2);
    QWidget* w = m->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QCoreApplication::processEvents();
    // Unlike one-player mode, the start window stays on screen beside the two-player match.
    EXPECT_TRUE(visible(form::frmStartUp));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vavu dadare - 2 hráči"));
    EXPECT_EQ(static_cast<QMainWindow*>(w)->centralWidget()->size(), QSize(kv::twips(11880), kv::twips(8295)));
    EXPECT_EQ(text(form::frmPlayer2, "lblTime"), QStringLiteral("Časomiera: 90"));
    EXPECT_EQ(child<QLabel>(form::frmPlayer2, "lblOpponent"), nullptr);
    const MatchState& s = m->match().state();
    // W moves Red and Up moves Blue; held together, both move two steps of 240 in 20 ms.
    key(w, Qt::Key_W, true);
    key(w, Qt::Key_Up, true);
    m->match().ticks().advance(20);
    EXPECT_EQ(s.Red.Top, 3960 - 480);
    EXPECT_EQ(s.Blue.Top, 3960 - 480);
    key(w, Qt::Key_W, false);
    key(w, Qt::Key_Up, false);
    m->match().ticks().advance(20);
    // After release Red keeps its place at 3480.
    EXPECT_EQ(s.Red.Top, 3960 - 480);
}

TEST_F(FootballWindows, ClosingAMatchWindowReleasesItAndNeverLeavesNoWindow)
{
    openStart();
    MatchForm* m = chooseOpponent(1);
    // Another window of the program is on the screen: the start window stays hidden.
    QWidget other;
    other.show();
    // Closing the window releases the form, so find returns null.
    m->window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(kv::forms().find(form::frmPlayer1), nullptr);
    // Another visible window of the program keeps the start window hidden.
    EXPECT_FALSE(visible(form::frmStartUp));
    other.hide();
    // Nothing else on the screen: the start window comes back.
    kv::forms().show(form::frmStartUp);
    m = chooseOpponent(2);
    ASSERT_NE(m, nullptr);
    m->window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(kv::forms().find(form::frmPlayer1), nullptr);
    EXPECT_TRUE(visible(form::frmStartUp));
}

TEST_F(FootballWindows, OnlyAnActivationFromAnotherWindowStartsANewMatch)
{
    openStart();
    child<QPushButton>(form::frmStartUp, "cmd2Player")->click();
    MatchForm* m = match(form::frmPlayer2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m->window()));
    QCoreApplication::processEvents();
    MatchState& s = m->match().state();
    // A goal set here shows whether the later activation started a new match.
    s.BlueGoals = 2;
    // Back from the start window: a new match.
    window(form::frmStartUp)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window(form::frmStartUp)));
    // Activation coming from the start window resets the score to 0.
    m->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m->window()));
    QCoreApplication::processEvents();
    EXPECT_EQ(s.BlueGoals, 0);
}

} // namespace
