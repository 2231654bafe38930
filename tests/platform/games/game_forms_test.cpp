// The platform pieces game windows stand on, with real widgets: the tick driver, the key adapter,
// and the form hooks (activation from another window of the program, minimise, modal, hide).
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/tick_driver.h"
#include "platform/ticks.h"
#include "support/fake_keyboard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class TestForm : public kv::Form {
public:
    using kv::Form::Form;
    int activations = 0;
    std::vector<bool> minimised;

protected:
    QWidget* createWindow() override
    {
        auto* w = new QWidget;
        w->resize(200, 100);
        w->setWindowTitle(QString::fromStdString(name()));
        return w;
    }
    void onActivatedFromProgram() override { ++activations; }
    void onMinimisedChanged(bool m) override { minimised.push_back(m); }
};

bool activate(QWidget* w)
{
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, 2000);
}

} // namespace

TEST(TickDriver, FeedsRealTimeAndStandsStillWhileTheWindowIsHidden)
{
    kv::Ticks ticks; // outlives the window and its driver
    QWidget window;
    int fired = 0;
    ticks.start(ticks.add("step", 10, [&] { ++fired; }));
    auto* driver = new kv::TickDriver(ticks, &window);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(fired >= 5, 3000);

    window.hide();
    const int atHide = fired;
    const auto nowAtHide = ticks.now();
    QTest::qWait(150);
    EXPECT_EQ(fired, atHide);
    EXPECT_EQ(ticks.now(), nowAtHide);

    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(fired >= atHide + 3, 3000);
    // The hidden stretch is not made up.
    EXPECT_LT(ticks.now() - nowAtHide, 2000);
    delete driver;
}

TEST(TickDriver, ALongTickComesOnTimeWhateverTheLongestStep)
{
    kv::Ticks ticks; // outlives the window and its driver
    QWidget window;
    QElapsedTimer clock;
    qint64 firedAt = -1;
    ticks.start(ticks.add(
        "second", 300, [&] { firedAt = clock.elapsed(); }, kv::Ticks::Kind::OneShot));
    auto* driver = new kv::TickDriver(ticks, &window);
    driver->setMaxStepMs(50);
    clock.start();
    driver->wake();
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(firedAt >= 0, 3000);
    EXPECT_LT(firedAt, 1000) << "a 300 ms tick waited for several longest steps";
}

TEST(TickDriver, ATickStartedAfterAnIdleStretchIsNotEarly)
{
    kv::Ticks ticks; // outlives the window and its driver
    QWidget window;
    QElapsedTimer clock;
    qint64 firedAt = -1;
    auto once = ticks.add(
        "once", 200, [&] { firedAt = clock.elapsed(); }, kv::Ticks::Kind::OneShot);
    new kv::TickDriver(ticks, &window);
    window.show();
    QTest::qWait(400); // nothing runs meanwhile
    clock.start();
    ticks.start(once);
    QTRY_VERIFY_WITH_TIMEOUT(firedAt >= 0, 3000);
    EXPECT_GE(firedAt, 190) << "the idle stretch was counted towards the new tick";
}

TEST(TickDriver, AGameWhoseTicksOutliveItsWindowGoesOnWithoutIt)
{
    kv::Ticks lasting;
    {
        QWidget w;
        new kv::TickDriver(lasting, &w);
        w.show();
    }
    int fired = 0;
    lasting.start(lasting.add("after", 10, [&] { ++fired; }));
    lasting.advance(20);
    EXPECT_EQ(fired, 2);
}

TEST(TickDriver, ABoxFromATickOpensAfterAdvanceAndHoldsTimeWhenAsked)
{
    kv::Ticks ticks; // outlives the window and its driver
    QWidget window;
    bool sawAdvancing = true;
    std::int64_t timeDuringBox = -1, timeAfterBox = -1;
    auto end = ticks.add(
        "end", 20,
        [&] {
            ticks.defer([&] {
                sawAdvancing = ticks.advancing();
                timeDuringBox = ticks.now();
                QTest::qWait(200); // the box is open this long, its event loop runs the timers
                timeAfterBox = ticks.now();
            });
        },
        kv::Ticks::Kind::OneShot);
    ticks.start(ticks.add("clock", 10, [] {}));
    ticks.start(end);
    auto* driver = new kv::TickDriver(ticks, &window);
    driver->setHoldWhileDeferred(true);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(timeAfterBox >= 0, 3000);
    EXPECT_FALSE(sawAdvancing);
    EXPECT_EQ(timeAfterBox, timeDuringBox);
}

TEST(KeyAdapter, HeldKeyGivesOnePressAndOneReleaseWhateverHasTheFocus)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    std::vector<std::string> log;
    auto* keys = new kv::KeyAdapter(&window, {[&](int key, Qt::KeyboardModifiers) {
                                                  log.push_back("down " + std::to_string(key));
                                                  return key == Qt::Key_Z;
                                              },
                                              [&](int key) { log.push_back("up " + std::to_string(key)); }});
    window.show();
    ASSERT_TRUE(activate(&window));
    edit->setFocus();

    auto send = [&](QEvent::Type type, int key, bool repeat) {
        QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Z ? QStringLiteral("z") : QStringLiteral("a"), repeat);
        QApplication::sendEvent(edit, &e);
    };
    send(QEvent::KeyPress, Qt::Key_Z, false);
    for (int i = 0; i < 5; ++i) { // the key repeat of a held key
        send(QEvent::KeyRelease, Qt::Key_Z, true);
        send(QEvent::KeyPress, Qt::Key_Z, true);
    }
    EXPECT_TRUE(keys->isHeld(Qt::Key_Z));
    send(QEvent::KeyRelease, Qt::Key_Z, false);
    EXPECT_EQ(log, (std::vector<std::string>{"down " + std::to_string(Qt::Key_Z), "up " + std::to_string(Qt::Key_Z)}));
    EXPECT_TRUE(edit->text().isEmpty()) << "a key the game used reached the text box";

    // A key the game does not use goes on to the control with the focus.
    send(QEvent::KeyPress, Qt::Key_A, false);
    send(QEvent::KeyRelease, Qt::Key_A, false);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

TEST(KeyAdapter, RepeatsReachAGameThatAsksForThem)
{
    QWidget window;
    std::vector<std::string> log;
    new kv::KeyAdapter(&window, {[&](int, Qt::KeyboardModifiers) {
                                     log.push_back("down");
                                     return true;
                                 },
                                 [&](int) { log.push_back("up"); }, [&](int) { log.push_back("again"); }});
    window.show();
    ASSERT_TRUE(activate(&window));
    auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent e(type, Qt::Key_Left, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(&window, &e);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "again", "again", "again", "up"}));
}

TEST(KeyAdapter, FocusLossReleasesEveryHeldKey)
{
    QWidget window;
    std::vector<int> released;
    auto* keys = new kv::KeyAdapter(
        &window, {[](int, Qt::KeyboardModifiers) { return true; }, [&](int key) { released.push_back(key); }});
    window.show();
    ASSERT_TRUE(activate(&window));
    QTest::keyPress(&window, Qt::Key_Left);
    QTest::keyPress(&window, Qt::Key_Up);
    EXPECT_EQ(keys->held().size(), 2u);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    EXPECT_EQ(released, (std::vector<int>{Qt::Key_Left, Qt::Key_Up}));
    EXPECT_TRUE(keys->held().empty());
    QTest::keyRelease(&window, Qt::Key_Left); // the late release of a key already let go
    EXPECT_EQ(released.size(), 2u);
}

// X11 key codes of the keys below, as a real keyboard's events carry them.
constexpr quint32 kScanZ = 52, kScanUp = 111, kScanLeft = 113, kScanRight = 114;

// A key event as the X server sends it: with its key code and its timestamp.
void sendKey(QWidget* to, QEvent::Type type, int key, quint32 scanCode, ulong timestamp, bool marked = false)
{
    QKeyEvent e(type, key, Qt::NoModifier, scanCode, 0, 0, QString(), marked);
    e.setTimestamp(timestamp);
    QApplication::sendEvent(to, &e);
}

struct LoggingAdapter {
    explicit LoggingAdapter(QWidget* window)
        : keys(new kv::KeyAdapter(window, {[this](int key, Qt::KeyboardModifiers) {
                                               log.push_back("down " + name(key));
                                               return true;
                                           },
                                           [this](int key) { log.push_back("up " + name(key)); },
                                           [this](int key) { log.push_back("again " + name(key)); }}))
    {}
    // Declared after its window, it goes first: the window's last events must not reach the log.
    ~LoggingAdapter() { keys->detach(false); }
    LoggingAdapter(const LoggingAdapter&) = delete;
    LoggingAdapter& operator=(const LoggingAdapter&) = delete;

    static std::string name(int key)
    {
        switch (key) {
        case Qt::Key_Z: return "Z";
        case Qt::Key_Up: return "Up";
        case Qt::Key_Left: return "Left";
        case Qt::Key_Right: return "Right";
        default: return std::to_string(key);
        }
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    kv::KeyAdapter* keys;
};

// A shown, active window whose adapter logs what the game is handed, over a keyboard the test sets.
class HeldKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(activate(&window));
    }

    kv::test::FakeKeyboard keyboard;
    QWidget window;
    LoggingAdapter a{&window};
};

TEST_F(HeldKeys, ARepeatWhoseHalvesArriveApartIsStillARepeat)
{
    // On a busy machine Qt sees the release of a repeat before its press has arrived, and marks
    // neither: the X server's keymap and the timestamps tell.
    auto key = [&](QEvent::Type type, ulong at) { sendKey(&window, type, Qt::Key_Z, kScanZ, at); };

    keyboard.down = {kScanZ};
    key(QEvent::KeyPress, 100);
    key(QEvent::KeyRelease, 760); // the repeat's release, the key still down
    EXPECT_TRUE(a.keys->isHeld(Qt::Key_Z));
    key(QEvent::KeyPress, 760); // its press, with the same timestamp
    key(QEvent::KeyRelease, 800);
    key(QEvent::KeyPress, 801); // a millisecond apart: within the repeat interval
    EXPECT_EQ(a.take(), (std::vector<std::string>{"down Z", "again Z", "again Z"}));

    // The key goes up before its last repeat is handled: the release counts, the late press not.
    keyboard.down.clear();
    key(QEvent::KeyRelease, 840);
    key(QEvent::KeyPress, 840);
    key(QEvent::KeyRelease, 845);
    EXPECT_EQ(a.take(), (std::vector<std::string>{"up Z"}));
    EXPECT_FALSE(a.keys->isHeld(Qt::Key_Z));

    // Let go and pressed again before the release is handled: two presses.
    keyboard.down = {kScanZ};
    key(QEvent::KeyPress, 2000);
    key(QEvent::KeyRelease, 2100);
    key(QEvent::KeyPress, 2300);
    EXPECT_EQ(a.take(), (std::vector<std::string>{"down Z", "up Z", "down Z"}));

    // A release whose press never comes: let go once the key is up.
    key(QEvent::KeyRelease, 2500);
    keyboard.down.clear();
    (void)QTest::qWaitFor([&] { return !a.log.empty(); }, 2000);
    EXPECT_EQ(a.log, (std::vector<std::string>{"up Z"}));
}

TEST_F(HeldKeys, APopupTakesTheKeyboardAndGivesBackTheKeysStillDown)
{
    auto* bar = new QMenuBar(&window);
    QMenu* menu = bar->addMenu(QStringLiteral("&Hra"));
    menu->addAction(QStringLiteral("&Nová hra"));
    bar->show();

    keyboard.down = {kScanLeft, kScanUp};
    sendKey(&window, QEvent::KeyPress, Qt::Key_Left, kScanLeft, 100);
    sendKey(&window, QEvent::KeyPress, Qt::Key_Up, kScanUp, 110);
    menu->popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }));
    QTest::qWait(50); // the window system's events of the opening
    EXPECT_EQ(a.take(), (std::vector<std::string>{"down Left", "down Up", "up Left", "up Up"}));
    EXPECT_TRUE(a.keys->held().empty());

    // The menu has the keyboard: Left goes up there, and what it hands on is not the game's.
    keyboard.down.erase(kScanLeft);
    sendKey(menu, QEvent::KeyRelease, Qt::Key_Left, kScanLeft, 300);
    sendKey(&window, QEvent::KeyPress, Qt::Key_Right, kScanRight, 310);
    EXPECT_TRUE(a.log.empty());

    menu->close();
    QTest::qWait(50);
    EXPECT_EQ(a.log, (std::vector<std::string>{"down Up"}));
    EXPECT_EQ(a.keys->held(), (std::set<int>{Qt::Key_Up}));
}

TEST_F(HeldKeys, AKeyLetGoWhileTheWindowWasAwayActsAgainOnlyWhileStillDown)
{
    keyboard.down = {kScanRight, kScanZ};
    sendKey(&window, QEvent::KeyPress, Qt::Key_Right, kScanRight, 100);
    sendKey(&window, QEvent::KeyPress, Qt::Key_Z, kScanZ, 120);

    QWidget other;
    other.show();
    ASSERT_TRUE(activate(&other));
    EXPECT_EQ(a.take(), (std::vector<std::string>{"down Right", "down Z", "up Z", "up Right"}));
    keyboard.down = {kScanRight};
    ASSERT_TRUE(activate(&window));
    (void)QTest::qWaitFor([&] { return !a.log.empty(); }, 2000);
    EXPECT_EQ(a.take(), (std::vector<std::string>{"down Right"}));

    // Away again; the key repeat of the key still held reaches the window once it is back.
    ASSERT_TRUE(activate(&other));
    keyboard.down.clear();
    ASSERT_TRUE(activate(&window));
    QCoreApplication::processEvents();
    EXPECT_EQ(a.take(), (std::vector<std::string>{"up Right"}));
    keyboard.down = {kScanRight};
    sendKey(&window, QEvent::KeyPress, Qt::Key_Right, kScanRight, 900, true);
    EXPECT_EQ(a.take(), (std::vector<std::string>{"down Right"}));
    keyboard.down.clear();
    sendKey(&window, QEvent::KeyRelease, Qt::Key_Right, kScanRight, 950);
    sendKey(&window, QEvent::KeyPress, Qt::Key_Z, kScanZ, 960, true); // a stray repeat of a key that is up
    EXPECT_EQ(a.take(), (std::vector<std::string>{"up Right"}));
}

class FormHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::forms().reset();
        kv::forms().add("A", [] { return std::make_unique<TestForm>("A"); });
        kv::forms().add("B", [] { return std::make_unique<TestForm>("B"); });
    }
    void TearDown() override { kv::forms().reset(); }
    TestForm* form(const char* n) { return kv::forms().get<TestForm>(n); }
};

TEST_F(FormHooks, ActivationFromAnotherWindowCountsTheFormsOwnBoxDoesNot)
{
    TestForm* a = form("A");
    TestForm* b = form("B");
    a->show();
    ASSERT_TRUE(activate(a->window()));
    QTRY_COMPARE(a->activations, 1); // the first activation

    b->show();
    ASSERT_TRUE(activate(b->window()));
    QTRY_COMPARE(b->activations, 1);

    ASSERT_TRUE(activate(a->window()));
    QTRY_COMPARE(a->activations, 2); // back from B: a new activation

    // A's own message box comes and goes: no activation of A.
    auto* box = new QMessageBox(QMessageBox::Information, "x", "y", QMessageBox::Ok, a->window());
    box->show();
    ASSERT_TRUE(activate(box));
    box->close();
    delete box;
    ASSERT_TRUE(activate(a->window()));
    QTest::qWait(50);
    EXPECT_EQ(a->activations, 2);
}

namespace {

// A game form whose ticks and keys live in the form, as every game's do.
class GameForm : public kv::Form {
public:
    GameForm() : kv::Form("Game") {}
    kv::Ticks ticks;
    int steps = 0;
    std::vector<int> released;

protected:
    QWidget* createWindow() override
    {
        auto* w = new QWidget;
        ticks.start(ticks.add("step", 10, [this] { ++steps; }));
        new kv::TickDriver(ticks, w);
        keys = new kv::KeyAdapter(
            w, {[](int, Qt::KeyboardModifiers) { return true; }, [this](int key) { released.push_back(key); }});
        return w;
    }

public:
    kv::KeyAdapter* keys = nullptr;
};

} // namespace

TEST_F(FormHooks, AnUnloadedWindowNoLongerCallsItsFormWhileItWaitsToBeDeleted)
{
    kv::forms().add("Game", [] { return std::make_unique<GameForm>(); });
    auto* game = kv::forms().get<GameForm>("Game");
    game->show();
    ASSERT_TRUE(activate(game->window()));
    QTRY_VERIFY_WITH_TIMEOUT(game->steps > 2, 3000);
    QPointer<QWidget> window = game->window();
    QTest::keyPress(window, Qt::Key_Left);

    game->unload();
    EXPECT_EQ(game->released, std::vector<int>{Qt::Key_Left}); // a held key goes up with the window
    const int steps = game->steps;
    // The window still exists until the event loop deletes it; its parts must not reach the form.
    ASSERT_TRUE(window);
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(window, &key);
    game->ticks.advance(100);
    EXPECT_EQ(game->released.size(), 1u);
    EXPECT_FALSE(game->isLoaded());
    QTest::qWait(60);
    EXPECT_EQ(game->steps, steps + 10); // only the ticks advanced by hand, none from the old driver
}

TEST_F(FormHooks, AFormDiscardedWithItsWindowLoadedCallsNothingOfItsOwn)
{
    // As at program end: the form goes while its window is shown, a key held and ticks running.
    kv::forms().add("Game", [] { return std::make_unique<GameForm>(); });
    auto* game = kv::forms().get<GameForm>("Game");
    game->show();
    ASSERT_TRUE(activate(game->window()));
    QTRY_VERIFY_WITH_TIMEOUT(game->steps > 2, 3000);
    QTest::keyPress(game->window(), Qt::Key_Left);
    kv::forms().discardAll(); // the sanitizer build sees any call into the destroyed form
    QTest::qWait(30);
}

TEST_F(FormHooks, MinimiseAndRestoreOnlyNotOtherResizes)
{
    TestForm* a = form("A");
    a->show();
    a->window()->setWindowState(Qt::WindowMinimized);
    a->window()->resize(300, 200);
    a->window()->setWindowState(Qt::WindowNoState);
    a->window()->resize(250, 150);
    EXPECT_EQ(a->minimised, (std::vector<bool>{true, false}));
}

TEST_F(FormHooks, ModalBlocksOtherWindowsHideKeepsTheFormLoaded)
{
    TestForm* a = form("A");
    TestForm* b = form("B");
    a->show();
    b->showModal(a->window());
    EXPECT_TRUE(b->window()->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), b->window());
    EXPECT_EQ(b->window()->windowHandle()->transientParent(), a->window()->windowHandle());

    b->hide();
    EXPECT_TRUE(b->isLoaded());
    EXPECT_FALSE(b->window()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The owner going away does not take the dialog with it.
    kv::forms().unload("A");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b->isLoaded());
    b->show();
    EXPECT_TRUE(b->window()->isVisible());
}
