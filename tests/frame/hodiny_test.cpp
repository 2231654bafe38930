/*
 * Drives the clock window with the fixture's hand-set clock, calling its timer handlers directly
 * instead of waiting for real timers. The tests cover the window's shape, when the hands are first
 * drawn, the hand colours read from the Tikar settings and written back on unload, the hide
 * question a click on the face asks, and how unload keeps the instance and its counters while
 * release replaces them.
 */
#include "forms_fixture.h"

#include "frame/forms/hodiny.h"
#include "platform/form_names.h"
#include "platform/dialogs.h"
#include "platform/settings.h"

#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

using Clock = ClockReportForms;

// Returns the instance the registry holds, so tests act on the same object it later unloads or
// releases.
kv::frame::Hodiny* showClock()
{
    kv::forms().show(kv::form::Hodiny);
    return kv::forms().get<kv::frame::Hodiny>(kv::form::Hodiny);
}

QStringList labels(kv::frame::Hodiny* h)
{
    return {h->label(1)->text(), h->label(2)->text(), h->label(3)->text()};
}

// Paints the face to an image and reads the pixel under a point given in hand units, where a full
// hand is 1 long and y grows downwards.
QColor pixelAt(kv::frame::ClockFace* face, kv::frame::HandTip tip)
{
    const QImage image = face->grab().toImage();
    return image.pixelColor(face->toPixels(tip).toPoint());
}

TEST_F(Clock, LoadsMaximisedWithTheFaceInTheCorner)
{
    kv::frame::Hodiny* h = showClock();
    QWidget* w = h->window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(h->face()->geometry(), QRect(0, 0, 243, 194));
    // The contents sit 2 pixels in from each side: 243 - 4 = 239 wide and 194 - 4 = 190 high.
    EXPECT_EQ(h->face()->contentsRect(), QRect(2, 2, 239, 190));
    // Only the clock's outline takes part of the screen, from the window's top-left corner.
    const QRegion shape = w->mask();
    // The mask's bounding box must fit inside (14,8)-(235,186), and the centre point lies inside
    // the outline while a corner pixel and a point off the face do not.
    EXPECT_TRUE(QRect(QPoint(14, 8), QPoint(235, 186)).contains(shape.boundingRect()));
    EXPECT_TRUE(shape.contains(QPoint(120, 95)));
    EXPECT_FALSE(shape.contains(QPoint(3, 3)));
    EXPECT_FALSE(shape.contains(QPoint(300, 300)));
    EXPECT_EQ(labels(h), (QStringList{"0", "0", "0"}));
}

TEST_F(Clock, HandsAppearOnlyWhenTheSecondChanges)
{
    clock.setTime(9, 15, 0);
    kv::frame::Hodiny* h = showClock();
    h->tmrClock_Timer();
    EXPECT_FALSE(h->face()->hasHands()); // a new clock's last second counts as 0
    clock.setTime(9, 15, 1);
    h->tmrClock_Timer();
    EXPECT_TRUE(h->face()->hasHands());
}

TEST_F(Clock, FirstRunDrawsBlackHandsAndStoresBlankZeros)
{
    clock.setTime(15, 30, 0);
    kv::frame::Hodiny* h = showClock();
    clock.setTime(15, 30, 1);
    // At 15:30:01 the minute hand points straight down, so (0, 0.5) lies on it, and with no stored
    // colours every hand reads as palette 0.
    h->tmrClock_Timer();
    // Half-way along the minute hand (pointing down, a second past the half hour).
    EXPECT_EQ(pixelAt(h->face(), {0.0f, 0.5f}), QColor(Qt::black));
    kv::forms().unload(kv::form::Hodiny);
    for (const char* key : {"mlHcolor", "mlMcolor", "mlScolor"})
        EXPECT_EQ(kv::GetSetting("Tikar", "Hands", key, "<none>"), " 0") << key;
}

TEST_F(Clock, StoredColoursAreDrawnAndWrittenBack)
{
    kv::SaveSetting("Tikar", "Hands", "mlHcolor", " 12");
    kv::SaveSetting("Tikar", "Hands", "mlMcolor", "4");
    kv::SaveSetting("Tikar", "Hands", "mlScolor", "abc");
    clock.setTime(15, 29, 59);
    kv::frame::Hodiny* h = showClock();
    h->tmrClock_Timer();
    clock.setTime(15, 30, 0);
    h->tmrClock_Timer();
    kv::frame::ClockFace* face = h->face();
    // Hour hand towards half past three, bright red; minute hand down, dark red; second hand up, black.
    EXPECT_EQ(pixelAt(face, {0.24f, 0.06f}), QColor(255, 0, 0));
    EXPECT_EQ(pixelAt(face, {0.0f, 0.6f}), QColor(128, 0, 0));
    EXPECT_EQ(pixelAt(face, {0.0f, -0.6f}), QColor(0, 0, 0));
    kv::forms().unload(kv::form::Hodiny);
    EXPECT_EQ(kv::GetSetting("Tikar", "Hands", "mlHcolor"), " 12");
    EXPECT_EQ(kv::GetSetting("Tikar", "Hands", "mlMcolor"), " 4");
    // "abc" is not a number, so it is drawn black and written back as " 0", while "4" gains its
    // leading space.
    EXPECT_EQ(kv::GetSetting("Tikar", "Hands", "mlScolor"), " 0");
}

TEST_F(Clock, NoToTheHideQuestionKeepsEverything)
{
    kv::ScriptedDialogs dialogs;
    dialogs.answer(kv::vbNo);
    kv::frame::Hodiny* h = showClock();
    // Two ticks come before the click and one after it, and the result must be "3", so a No answer
    // leaves the counter running where it was.
    h->tmr_Timer();
    h->tmr_Timer();
    QTest::mouseClick(h->face(), Qt::LeftButton, {}, QPoint(120, 60));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].prompt, QString::fromUtf8("Schovať hodiny?"));
    EXPECT_EQ(dialogs.calls[0].style, 68);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Hodiny"));
    EXPECT_TRUE(kv::forms().isLoaded(kv::form::Hodiny));
    EXPECT_EQ(kv::forms().find(kv::form::Hodiny), h);
    h->tmr_Timer();
    EXPECT_EQ(h->label(3)->text(), QStringLiteral("3"));
}

TEST_F(Clock, YesToTheHideQuestionUnloadsAndReleases)
{
    kv::ScriptedDialogs dialogs;
    dialogs.answer(kv::vbYes);
    kv::frame::Hodiny* h = showClock();
    QTest::mouseClick(h->face(), Qt::LeftButton, {}, QPoint(120, 60));
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_FALSE(kv::forms().isLoaded(kv::form::Hodiny));
    EXPECT_EQ(kv::forms().find(kv::form::Hodiny), nullptr);
    // Its unload handler ran: the colours were written.
    EXPECT_EQ(kv::GetSetting("Tikar", "Hands", "mlScolor"), " 0");
}

TEST_F(Clock, AClickOnACounterAsksNothing)
{
    kv::ScriptedDialogs dialogs;
    kv::frame::Hodiny* h = showClock();
    QTest::mouseClick(h->label(3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(kv::forms().isLoaded(kv::form::Hodiny));
}

TEST_F(Clock, UnloadKeepsTheCounterReleaseRestartsIt)
{
    kv::frame::Hodiny* h = showClock();
    for (int i = 0; i < 5; ++i)
        h->tmr_Timer();
    EXPECT_EQ(labels(h), (QStringList{"0", "", "5"}));

    kv::forms().unload(kv::form::Hodiny);
    kv::forms().show(kv::form::Hodiny);
    ASSERT_EQ(kv::forms().get<kv::frame::Hodiny>(kv::form::Hodiny), h);
    EXPECT_EQ(labels(h), (QStringList{"0", "0", "0"})); // design captions until the next tick
    h->tmr_Timer();
    // The sixth tick carries on from the five before the unload, so the same instance kept its
    // count.
    EXPECT_EQ(h->label(3)->text(), QStringLiteral("6"));

    kv::forms().release(kv::form::Hodiny);
    kv::forms().show(kv::form::Hodiny);
    kv::frame::Hodiny* fresh = kv::forms().get<kv::frame::Hodiny>(kv::form::Hodiny);
    // A released clock is replaced by a new instance that counts from zero, so one tick shows "1".
    fresh->tmr_Timer();
    EXPECT_EQ(fresh->label(3)->text(), QStringLiteral("1"));
}

TEST_F(Clock, UnloadingAClockThatIsNotLoadedDoesNothing)
{
    kv::forms().unload(kv::form::Hodiny);
    // The default comes back only when the key was never written, so the unload handler did not
    // run for a clock that was never shown.
    EXPECT_EQ(kv::GetSetting("Tikar", "Hands", "mlHcolor", "<none>"), "<none>");
}

} // namespace
