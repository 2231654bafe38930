// The piano window, offscreen: its layout and menus, and real key and mouse events on its keys.
#include "piano/forms/klavir.h"
#include "piano/forms/register.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/ui.h"
#include "support/audio_fakes.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kv::piano {
namespace {

// Fixture that opens the piano window through the form registry for each test, with scripted
// dialogs and a recording MIDI output as members. Those members are declared before `form` and
// `window` and live for the whole test, so tests can queue answers in `dialogs` and read back what
// reached `midi`.
class KlavirTest : public ::testing::Test {
protected:
    // Each test starts with a registered, shown, loaded and active window, and with an empty MIDI
    // record.
    void SetUp() override
    {
        registerForms();
        open();
    }

    // Reset and then collect the released forms so that the next test's `open()` builds a new
    // window rather than finding this one.
    void TearDown() override
    {
        forms().reset();
        forms().collectReleased();
    }

    // Waiting for the window to become active is needed because `press` and `release` send to
    // whatever widget has focus. Clearing the MIDI record afterwards keeps the traffic from
    // opening the output out of each test's expectations. An ASSERT here returns only from
    // `open()`, but the test is still marked failed.
    void open()
    {
        forms().show(form::Klavir);
        form = forms().get<Klavir>(form::Klavir);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->isLoaded());
        window = form->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        midi.calls.clear();
        midi.messages.clear();
        midi.lost.clear();
    }

    // Returns the delivered messages followed by the lost ones, then empties both lists, so each
    // call sees only what came since the last one. Tests that call it and drop the result
    // (`sent();`) use it to forget earlier note-ons.
    std::vector<std::uint32_t> sent()
    {
        std::vector<std::uint32_t> all = midi.messages;
        all.insert(all.end(), midi.lost.begin(), midi.lost.end());
        midi.messages.clear();
        midi.lost.clear();
        return all;
    }

    // The first menu bar found among the window's children.
    QMenuBar* menuBar() const { return window->findChild<QMenuBar*>(); }
    // Finds a menu by its object name, not by its title.
    QMenu* menu(const char* name) const { return window->findChild<QMenu*>(QString::fromLatin1(name)); }
    // A key's checked state is how the window shows a key held down, so tests read "down" from it.
    bool down(int k) const { return form->key(k)->isChecked(); }
    // A part of the loudness bar (its arrows, its track either side of the thumb, the thumb).
    QRect volPart(QStyle::SubControl part) const
    {
        // Builds a style option from the bar's current range, steps and value, so the style
        // reports where that part is drawn right now. The thumb and both track parts move with the
        // value, so callers ask again after every click.
        QScrollBar* vol = form->vol();
        QStyleOptionSlider o;
        o.initFrom(vol);
        o.orientation = vol->orientation();
        o.minimum = vol->minimum();
        o.maximum = vol->maximum();
        o.sliderPosition = o.sliderValue = vol->value();
        o.singleStep = vol->singleStep();
        o.pageStep = vol->pageStep();
        o.upsideDown = vol->invertedAppearance();
        return vol->style()->subControlRect(QStyle::CC_ScrollBar, &o, part, vol);
    }
    // A key of the computer keyboard, as the focused control gets it.
    void press(Qt::Key key, bool autoRepeat = false)
    {
        // Sent straight to the focus widget, so it is handled synchronously and skips the
        // platform's key delivery. The text is empty, so only the key code matters.
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
    }
    // The release counterpart of `press`. Passing `autoRepeat` as true lets a test imitate the
    // repeat pairs a held key produces.
    void release(Qt::Key key, bool autoRepeat = false)
    {
        QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
    }

    // Answers the form's input and message boxes from a queue and records each call with its
    // prompt, title, style and default text.
    ScriptedDialogs dialogs;
    // Two output ports are offered. The device menu lists "MIDI Mapper" before them, giving three
    // entries. The `&` shows as `&&` in the menu text because a single `&` marks a mnemonic in Qt
    // action text.
    RecordingMidiOut midi{{"Midi Through Port-0", "Synth & Drums"}};
    Klavir* form = nullptr;
    QWidget* window = nullptr;
};

TEST_F(KlavirTest, OpensAtItsLayout)
{
    // The window must have a close button only and a fixed size. Its height is the twips client
    // area plus the menu bar, which sits above it.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Mini klavír - Kvadrik"));
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a fixed border";
    EXPECT_EQ(window->size(), QSize(twips(5565), twips(3285) + menuBar()->height()));
    EXPECT_FALSE(window->windowIcon().isNull());

    struct KeyLayout {
        int k;
        const char* caption;
        int left;
        bool black;
        bool bold;
    };
    // Each entry gives the key index, its caption, its left edge in twips, whether it is black,
    // and whether its caption is bold. All black keys are bold, and so are the three white keys
    // after M (12, 14, 16).
    const KeyLayout keys[] = {
        {0, "Z", 360, false, false},  {1, "S", 720, true, true},    {2, "X", 840, false, false},
        {3, "D", 1200, true, true},   {4, "C", 1320, false, false}, {5, "V", 1800, false, false},
        {6, "G", 2160, true, true},   {7, "B", 2280, false, false}, {8, "H", 2640, true, true},
        {9, "N", 2760, false, false}, {10, "J", 3120, true, true},  {11, "M", 3240, false, false},
        {12, ",", 3720, false, true}, {13, "L", 4080, true, true},  {14, ".", 4200, false, true},
        {15, ";", 4560, true, true},  {16, "/", 4680, false, true},
    };
    const int menuHeight = menuBar()->height();
    for (const KeyLayout& l : keys) {
        SCOPED_TRACE(l.caption);
        PianoKey* key = form->key(l.k);
        EXPECT_EQ(key->text(), QString::fromLatin1(l.caption));
        // All keys share a top of 120. Black keys are 255 by 1335 and white keys 495 by 2175, so
        // black keys are shorter and narrower.
        EXPECT_EQ(key->geometry(), l.black ? twipsRect(l.left, 120, 255, 1335) : twipsRect(l.left, 120, 495, 2175));
        // Mapped to the window, each key sits lower by the menu bar's height.
        EXPECT_EQ(key->mapTo(window, QPoint(0, 0)), QPoint(twips(l.left), twips(120) + menuHeight));
        EXPECT_EQ(key->font().bold(), l.bold);
        EXPECT_EQ(key->font().family(), font(Face::SansSerif, 8.25).family());
        EXPECT_FALSE(key->isChecked());
    }
    // A black key lies in front of the white keys it overlaps.
    const QPoint onS = form->key(1)->mapTo(window, QPoint(2, 2));
    // The point lies inside S (left 720), which also falls within Z's span of 360 to 855. Getting
    // S back from `childAt` shows that black keys are stacked above white ones.
    EXPECT_EQ(window->childAt(onS), form->key(1));

    // The bar's value runs opposite to the loudness: `Volume` is 127 minus the value. A value of 0
    // gives 127, and 127 gives 0 (see the drag test).
    QScrollBar* vol = form->vol();
    EXPECT_EQ(vol->geometry(), twipsRect(720, 2520, 1695, 255));
    EXPECT_EQ(vol->orientation(), Qt::Horizontal);
    // The bar's value is the thumb's place from the left: 127 loudest at the left end, 0 at the right.
    EXPECT_EQ(vol->value(), 0);
    EXPECT_FALSE(vol->invertedAppearance());
    EXPECT_EQ(form->piano().Volume, 127);
    EXPECT_EQ((std::vector<int>{vol->minimum(), vol->maximum()}), (std::vector<int>{0, 127}));

    auto* label = window->findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_EQ(label->text(), QStringLiteral("H l a s i t o s ť "));
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->geometry(), twipsRect(3360, 2520, 1575, 255));
    auto* speaker = window->findChild<QLabel*>(QStringLiteral("Image1"));
    EXPECT_EQ(speaker->geometry(), QRect(twips(2640), twips(2400), 32, 32));
    EXPECT_EQ(speaker->pixmap().size(), QSize(32, 32));

    // Tab order: white keys from the left, then the black ones; the first white key has the focus.
    EXPECT_TRUE(form->key(0)->hasFocus());
    // White keys 0, 2, 4, 5, 7, 9, 11, 12, 14, 16 come first, then the black keys. The loop checks
    // each adjacent pair of the focus chain.
    const std::vector<int> tabOrder{0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 1, 3, 6, 8, 10, 13, 15};
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i)
        EXPECT_EQ(form->key(tabOrder[i])->nextInFocusChain(), form->key(tabOrder[i + 1])) << tabOrder[i];
}

TEST_F(KlavirTest, MenusListTheDevicesChannelsAndTheBaseNoteItem)
{
    // The menu bar has three entries. The third is a plain action that opens the base-note box
    // rather than a submenu.
    const QList<QAction*> bar = menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("Zvuk Midi"));
    EXPECT_EQ(bar[1]->text(), QStringLiteral("Kanál"));
    EXPECT_EQ(bar[2]->text(), QStringLiteral("Výška tónu"));
    EXPECT_EQ(bar[2]->menu(), nullptr) << "an action on the bar itself";
    EXPECT_EQ(bar[2], form->base());

    const QStringList devices{QStringLiteral("MIDI Mapper"), QStringLiteral("Midi Through Port-0"),
                              QStringLiteral("Synth && Drums")};
    // There is one device slot for every index from 0 up to and including `kMaxDevices`. Only the
    // three listed here are visible and enabled, and the mapper at index 0 starts checked.
    for (int i = 0; i <= kMaxDevices; ++i) {
        SCOPED_TRACE(i);
        QAction* a = form->device(i);
        EXPECT_EQ(a->isVisible(), i < 3);
        EXPECT_EQ(a->isEnabled(), i < 3);
        EXPECT_EQ(a->isChecked(), i == 0);
        if (i < 3) {
            EXPECT_EQ(a->text(), devices[i]);
        }
    }
    // Channel entries are labelled 1 to 16 for indexes 0 to 15, and channel 1 starts checked.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(form->chan(i)->text(), QString::number(i + 1));
        EXPECT_EQ(form->chan(i)->isChecked(), i == 0);
    }
    EXPECT_EQ(menu("midi_devices")->title(), QStringLiteral("Zvuk Midi"));
    EXPECT_EQ(menu("ChannelOption")->actions().size(), 16);
}

TEST_F(KlavirTest, ComputerKeysPlayAndShowTheKeysDown)
{
    press(Qt::Key_Z);
    EXPECT_TRUE(down(0));
    press(Qt::Key_Slash);
    EXPECT_TRUE(down(16));
    release(Qt::Key_Z);
    EXPECT_FALSE(down(0));
    EXPECT_TRUE(down(16));
    release(Qt::Key_Slash);
    EXPECT_FALSE(down(16));
    // These are packed MIDI short messages with the status in the low byte. 0x90 is note-on on
    // channel 1 and 0x80 is note-off. The note is in the next byte: Z gives 0x3C (60) and / gives
    // 0x4C (76, which is 60 + 16). Velocity is in the third byte: 0x7F on, 0 off.
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{0x007F3C90u, 0x007F4C90u, 0x00003C80u, 0x00004C80u}));
    // Whatever control has the focus, the piano has the key first.
    form->vol()->setFocus();
    // Focus is on the loudness bar, yet the comma key still reaches key 12 (note 72) and leaves
    // the bar's value alone.
    press(Qt::Key_Comma);
    EXPECT_TRUE(down(12));
    release(Qt::Key_Comma);
    EXPECT_EQ(form->vol()->value(), 0) << "the loudness bar moved";
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 72, 127), noteOffMsg(0, 72)}));
}

TEST_F(KlavirTest, KeyRepeatSendsOneNoteOn)
{
    // S is key 1, which sounds note 61. Whatever the repeats produce in between, there must be
    // exactly one note-on, first in the list, and the final message must be the note-off.
    press(Qt::Key_S);
    for (int i = 0; i < 4; ++i) {
        release(Qt::Key_S, true); // X11 repeats as release + press, both marked as repeats
        press(Qt::Key_S, true);
    }
    EXPECT_TRUE(down(1));
    release(Qt::Key_S);
    EXPECT_FALSE(down(1));
    const std::vector<std::uint32_t> msgs = sent();
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.front(), noteOnMsg(0, 61, 127));
    EXPECT_EQ(msgs.back(), noteOffMsg(0, 61));
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), noteOnMsg(0, 61, 127)), 1);
}

TEST_F(KlavirTest, AnyMouseButtonPressesAndReleasesAKey)
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        // Key 3 sounds note 63 for each of the three buttons, with one note-on at press and one
        // note-off at release.
        QTest::mousePress(form->key(3), button);
        EXPECT_TRUE(down(3));
        QTest::mouseRelease(form->key(3), button);
        EXPECT_FALSE(down(3));
        EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 63, 127), noteOffMsg(0, 63)}));
    }
    // A quick second click plays again, and its release lets go.
    QTest::mouseDClick(form->key(5), Qt::LeftButton);
    EXPECT_TRUE(down(5));
    QTest::mouseRelease(form->key(5), Qt::LeftButton);
    EXPECT_FALSE(down(5));
    // A double click delivers more than one press. The check therefore only requires every note-on
    // of 65 to be matched by a note-off.
    const std::vector<std::uint32_t> msgs = sent();
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), noteOnMsg(0, 65, 127)),
              std::count(msgs.begin(), msgs.end(), noteOffMsg(0, 65)));
}

TEST_F(KlavirTest, OnlyTheProgramMovesAKey)
{
    // The space bar and a click, which toggle a check box, leave a key as the piano says.
    form->key(4)->setFocus();
    // Space and `click()` normally toggle a checkable button. Here the key must stay up, and no
    // MIDI message may be sent.
    QTest::keyClick(form->key(4), Qt::Key_Space);
    EXPECT_FALSE(down(4));
    form->key(4)->click();
    EXPECT_FALSE(down(4));
    EXPECT_TRUE(sent().empty());
    // A chord of a computer key and the mouse.
    press(Qt::Key_Z);
    QTest::mousePress(form->key(4), Qt::LeftButton);
    EXPECT_TRUE(down(0));
    EXPECT_TRUE(down(4));
    QTest::mouseRelease(form->key(4), Qt::LeftButton);
    release(Qt::Key_Z);
    // Z (60) comes from the keyboard and key 4 (64) from the mouse. They are released in the
    // opposite order, so the note-offs come as 64 and then 60.
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 60, 127), noteOnMsg(0, 64, 127), noteOffMsg(0, 64),
                                                  noteOffMsg(0, 60)}));
}

TEST_F(KlavirTest, LosingTheFocusReleasesEveryHeldKey)
{
    press(Qt::Key_Z);
    QTest::mousePress(form->key(1), Qt::LeftButton);
    ASSERT_TRUE(down(0) && down(1));
    // Drops the two note-ons so that only the releases caused by the focus change are checked.
    sent();

    // A separate top-level window is activated to take the focus away. It is destroyed when the
    // test returns.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(down(0));
    EXPECT_FALSE(down(1));
    std::vector<std::uint32_t> msgs = sent();
    // Sorting makes the check independent of the order the keys were released in. The expected
    // list is already ascending, since note 60's message packs smaller than 61's.
    std::sort(msgs.begin(), msgs.end());
    EXPECT_EQ(msgs, (std::vector<std::uint32_t>{noteOffMsg(0, 60), noteOffMsg(0, 61)}));
}

TEST_F(KlavirTest, OpeningAMenuReleasesTheHeldKeys)
{
    press(Qt::Key_X);
    sent();
    // Emitting the signal directly stands in for opening the menu, without a popup. Held X (key 2,
    // note 62) must be released.
    emit menu("ChannelOption")->aboutToShow();
    EXPECT_FALSE(down(2));
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOffMsg(0, 62)}));
}

TEST_F(KlavirTest, ChannelTenFromItsMenu)
{
    form->chan(9)->trigger();
    EXPECT_TRUE(form->chan(9)->isChecked());
    EXPECT_FALSE(form->chan(0)->isChecked());
    form->chan(9)->trigger(); // choosing it again keeps it
    EXPECT_TRUE(form->chan(9)->isChecked());
    press(Qt::Key_Z);
    release(Qt::Key_Z);
    // Channel index 9 puts 9 in the low nibble of the status byte: 0x99 for note-on and 0x89 for
    // note-off.
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{0x007F3C99u, 0x00003C89u}));
}

TEST_F(KlavirTest, BaseNoteFromTheInputBox)
{
    // The answer has to be queued before the action runs, because the input box is asked for
    // synchronously. Its default text "60" is the current base note.
    dialogs.answerInput(QStringLiteral("72"));
    form->base()->trigger();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].input);
    EXPECT_EQ(dialogs.calls[0].prompt, QStringLiteral("Vložte prosím novú hodnotu výšky tónu (0 - 111)"));
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Výška tónu"));
    EXPECT_EQ(dialogs.calls[0].defaultText, QStringLiteral("60"));
    press(Qt::Key_Z);
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 72, 127)}));
    release(Qt::Key_Z);

    // Anything that is not a whole number 0 .. 111 is ignored without a word.
    for (const char* text : {"112", "12abc", ""}) {
        dialogs.answerInput(QString::fromLatin1(text));
        form->base()->trigger();
    }
    dialogs.answerInput(std::nullopt);
    form->base()->trigger();
    // That makes five calls in all: the first answer, three rejected texts and one cancel. The
    // default text still reads "72" because the base note stayed at 72.
    EXPECT_EQ(dialogs.calls.size(), 5u) << "no message box";
    EXPECT_EQ(dialogs.calls.back().defaultText, QStringLiteral("72"));
    EXPECT_EQ(form->piano().BaseNote, 72);
}

TEST_F(KlavirTest, TheLoudnessBarAtItsRightEndGivesVelocityZero)
{
    // The thumb dragged with the mouse from the left end all the way to the right.
    QScrollBar* vol = form->vol();
    const QRect thumb = volPart(QStyle::SC_ScrollBarSlider);
    ASSERT_LT(thumb.center().x(), vol->width() / 4) << "the loudest at the left end";
    QTest::mousePress(vol, Qt::LeftButton, {}, thumb.center());
    // Moving past the bar's right edge clamps the thumb at the maximum, 127.
    QTest::mouseMove(vol, QPoint(vol->width() + 50, thumb.center().y()));
    QTest::mouseRelease(vol, Qt::LeftButton, {}, QPoint(vol->width() + 50, thumb.center().y()));
    EXPECT_EQ(vol->value(), 127) << "the thumb at the right end";
    // 127 minus the value of 127 gives 0, so Z sends a note-on with velocity 0.
    EXPECT_EQ(form->piano().Volume, 0);
    press(Qt::Key_Z);
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 60, 0)}));
    release(Qt::Key_Z);
    // A note already sounding keeps its loudness; the next one takes the new one.
    vol->setValue(127 - 100);
    press(Qt::Key_X);
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOffMsg(0, 60), noteOnMsg(0, 62, 100)}));
    release(Qt::Key_X);
}

TEST_F(KlavirTest, TheLoudnessBarMovesItsThumbWhereTheChildClicksAndSoundsAsThePlaceShows)
{
    // Left is the loudest (127), right is silent: the arrows, the track and the wheel move the
    // thumb towards where the child clicked, and the loudness is the one the thumb's place shows.
    QScrollBar* vol = form->vol();
    // Each click targets the centre of the part as it is drawn at that moment, so it follows the
    // thumb as it moves.
    auto click = [&](QStyle::SubControl part) { QTest::mouseClick(vol, Qt::LeftButton, {}, volPart(part).center()); };
    auto thumb = [&] { return volPart(QStyle::SC_ScrollBarSlider).center().x(); };
    auto volume = [&] { return form->piano().Volume; };

    ASSERT_LT(thumb(), vol->width() / 4) << "the thumb starts at the left end";
    ASSERT_EQ(volume(), 127);
    // The value is already at its minimum of 0, so the left arrow changes nothing.
    click(QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(volume(), 127) << "the left arrow at the loudest end";
    click(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(volume(), 126) << "the right arrow goes quieter";
    click(QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(volume(), 127) << "the left arrow goes louder";

    int x = thumb();
    // Going by these results, a page moves by 8. The first page click gives 119, a second gives
    // 111, and the track to the left brings it back to 119.
    click(QStyle::SC_ScrollBarAddPage); // the track right of the thumb
    EXPECT_GT(thumb(), x);
    EXPECT_EQ(volume(), 127 - 8);
    click(QStyle::SC_ScrollBarAddPage);
    x = thumb();
    click(QStyle::SC_ScrollBarSubPage); // the track left of the thumb
    EXPECT_LT(thumb(), x);
    EXPECT_EQ(volume(), 127 - 8);

    // The wheel: whichever way it turns the thumb, the loudness follows the thumb's place.
    for (int delta : {-120, 120}) {
        SCOPED_TRACE(delta);
        x = thumb();
        const int before = volume();
        const QPointF at = vol->rect().center();
        // The arguments are position, global position, no pixel delta, a vertical angle delta of
        // one notch, no buttons, no modifiers, no scroll phase, and not inverted.
        QWheelEvent wheel(at, vol->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(vol, &wheel);
        ASSERT_NE(thumb(), x);
        EXPECT_EQ(thumb() > x, volume() < before);
    }
    press(Qt::Key_Z);
    // The next note takes whatever loudness the thumb now shows.
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 60, volume())}));
    release(Qt::Key_Z);
}

TEST_F(KlavirTest, ChoosingADeviceWhileAKeyIsHeld)
{
    press(Qt::Key_Z);
    midi.calls.clear();
    form->device(2)->trigger();
    // The held Z is released on the old output before it is closed, and only then is the new one
    // opened. Menu entry 2 leads to "open 1" here.
    EXPECT_EQ(midi.calls, (std::vector<std::string>{"msg 0x00003C80", "close", "open 1"}));
    EXPECT_FALSE(down(0));
    EXPECT_TRUE(form->device(2)->isChecked());
    EXPECT_FALSE(form->device(0)->isChecked());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(KlavirTest, ADeviceThatFailsShowsTheMessageOncePerChoice)
{
    // The first port, reached through menu entry 1, fails to open. Each time it is chosen, one
    // message box appears with style 0 and an empty title.
    midi.openResults[0] = kAudioError;
    form->device(1)->trigger();
    form->device(1)->trigger();
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].prompt, QStringLiteral("Nastala chyba v zvuku. Tóny klavíra nebude počuť"));
    EXPECT_EQ(dialogs.calls[0].style, 0);
    EXPECT_EQ(dialogs.calls[0].title, QString()) << "the program's own title";
    EXPECT_TRUE(form->device(1)->isChecked()) << "the choice stays";
    // The keys still move, silently.
    press(Qt::Key_Z);
    EXPECT_TRUE(down(0));
    release(Qt::Key_Z);
    // Switching back to the mapper opens it without an error, so the count of boxes stays at two.
    form->device(0)->trigger();
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(midi.openDevice, kMidiMapper);
}

TEST_F(KlavirTest, ClosingReleasesTheKeysClosesTheOutputAndTheNextVisitStartsAfresh)
{
    // The test sets channel 5, a bar value of 30 and base 50, then holds M (key 11). That sounds
    // note 61 (0x3D) on channel index 4, so the close sends note-off 0x84 with 0x3D.
    form->chan(4)->trigger();
    form->vol()->setValue(30);
    dialogs.answerInput(QStringLiteral("50"));
    form->base()->trigger();
    press(Qt::Key_M);
    midi.calls.clear();

    window->close();
    EXPECT_FALSE(form->isLoaded());
    EXPECT_EQ(midi.calls, (std::vector<std::string>{"msg 0x00003D84", "close"}));

    // Reopening restores channel 1, the bar at 0 (loudness 127), base note 60, and no key down.
    open();
    EXPECT_TRUE(form->chan(0)->isChecked());
    EXPECT_FALSE(form->chan(4)->isChecked());
    EXPECT_EQ(form->vol()->value(), 0);
    EXPECT_EQ(form->piano().Volume, 127);
    EXPECT_FALSE(down(11));
    press(Qt::Key_Z);
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 60, 127)}));
    release(Qt::Key_Z);
}

// This test does not use the fixture, so it builds its own dialogs and output before registering
// the forms and resets the registry itself at the end. A default output lists no ports, so only
// the mapper entry shows.
TEST(KlavirWithoutSound, TheErrorBoxComesOnceAndThePianoStillWorks)
{
    ScriptedDialogs dialogs;
    RecordingMidiOut midi;
    // The mapper reports no output, so the error box appears once while the window opens. Key
    // presses after that add no further boxes.
    midi.openResults[kMidiMapper] = kAudioNoOutput;
    registerForms();
    forms().show(form::Klavir);
    auto* form = forms().get<Klavir>(form::Klavir);
    ASSERT_TRUE(form->isLoaded());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].prompt, QStringLiteral("Nastala chyba v zvuku. Tóny klavíra nebude počuť"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->window()));
    EXPECT_EQ(form->device(0)->text(), QStringLiteral("MIDI Mapper"));
    EXPECT_FALSE(form->device(1)->isVisible()) << "no ports, only the built-in synth";
    QTest::mousePress(form->key(0), Qt::LeftButton);
    EXPECT_TRUE(form->key(0)->isChecked());
    QTest::mouseRelease(form->key(0), Qt::LeftButton);
    EXPECT_FALSE(form->key(0)->isChecked());
    EXPECT_EQ(dialogs.calls.size(), 1u);
    forms().reset();
    forms().collectReleased();
}

TEST_F(KlavirTest, DiscardedAtProgramEndWithAKeyHeld)
{
    // The program's end drops every form without its unload handler; the window's last events
    // must not reach the piano that is already gone.
    press(Qt::Key_Z);
    QTest::mousePress(form->key(4), Qt::LeftButton);
    // Every form is discarded without its unload handler while Z and key 4 are still held.
    // Clearing `form` keeps the pointer from being used afterwards, and the test passes as long as
    // nothing fails along the way.
    forms().discardAll();
    forms().collectReleased();
    form = nullptr;
    SUCCEED();
}

TEST_F(KlavirTest, KeysReadAsCheckBoxesOnTheAccessibilityBus)
{
    // Each key must be exposed to accessibility as a check box named by its caption, with a
    // checked state that follows the key being held.
    QAccessibleInterface* key = QAccessible::queryAccessibleInterface(form->key(0));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->role(), QAccessible::CheckBox);
    EXPECT_EQ(key->text(QAccessible::Name), QStringLiteral("Z"));
    EXPECT_FALSE(key->state().checked);
    press(Qt::Key_Z);
    EXPECT_TRUE(key->state().checked);
    release(Qt::Key_Z);
    EXPECT_FALSE(key->state().checked);
}

} // namespace
} // namespace kv::piano
