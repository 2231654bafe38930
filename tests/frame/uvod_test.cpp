/*
 * Checks the menu form Uvod: its buttons' captions, tooltips, places and colours, the tab order,
 * the centred, shaped, frameless window, which form each button opens and when the menu goes, and
 * how it drags and refuses to close. The fixture registers the program's forms and empties the
 * shared journal. Tests that need an exercise register a RecordingForm under its name, so the
 * journal shows the order of loads and unloads. showMenu shows Uvod and hands back its window, and
 * child looks a widget up by object name among all its descendants.
 */
#include "support/recording_form.h"
#include "frame/forms/register.h"
#include "frame/forms/uvod.h"
#include "platform/form_names.h"
#include "platform/shaped.h"
#include "platform/ui.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::frame;
using namespace kv::test;

namespace {

class Menu : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame::registerForms();
        // The journal outlives each test, so entries from an earlier test would otherwise end up
        // in this one's comparisons.
        formJournal().clear();
    }
    void TearDown() override
    {
        forms().reset();
        setScreenSizeOverride({});
    }
    QWidget* showMenu()
    {
        forms().show(kv::form::Uvod);
        return forms().find(kv::form::Uvod)->window();
    }
    template <class T> T* child(QWidget* w, const char* name) { return w->findChild<T*>(QString::fromUtf8(name)); }
};

} // namespace

TEST_F(Menu, ButtonsHaveTheirCaptionsTooltipsPlacesAndColours)
{
    QWidget* w = showMenu();
    EXPECT_EQ(w->size(), QSize(248, 285));
    const struct { const char* name; const char* caption; const char* tip; QRect geometry; QColor colour; } cases[] = {
        {"Command1", "1.....20", " Malé počty ", {24, 16, 57, 25}, {255, 255, 192}},
        {"Command2", "1.....200", " Veľké počty ", {24, 48, 57, 25}, {128, 255, 255}},
        {"Command3", "A x B", " Násobenie ", {24, 80, 57, 25}, {0, 255, 0}},
        {"Command4", "A : B", " Delenie ", {24, 112, 57, 25}, {255, 0, 255}},
        {"Command5", "1......X", " Malá kvadrik ", {24, 144, 57, 25}, {255, 255, 255}},
        {"Command8", "1.........X", " Veľká kvadrik ", {24, 176, 57, 25}, {255, 0, 0}},
        {"Command9", "1..........?", " Logická kvadrik ", {24, 208, 57, 25}, {255, 192, 192}},
    };
    for (const auto& c : cases) {
        auto* b = child<QPushButton>(w, c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(b->geometry(), c.geometry) << c.name;
        EXPECT_EQ(b->palette().color(QPalette::Button), c.colour) << c.name;
    }
    // The report card button has no colour in the table, so it is checked on its own.
    auto* report = child<QPushButton>(w, "Command6");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->text(), QString::fromUtf8("V Y S V E D Č E N I E"));
    EXPECT_EQ(report->toolTip(), QString::fromUtf8(" Zobrazí vysvedčenie "));
    EXPECT_EQ(report->geometry(), QRect(16, 240, 209, 25));

    auto* label7 = child<QLabel>(w, "Label7");
    ASSERT_NE(label7, nullptr);
    EXPECT_EQ(label7->text(), QString::fromUtf8("(1+25) - (11-2) + 9 = ?..."));
    EXPECT_EQ(label7->geometry(), QRect(88, 184, 129, 17));
    EXPECT_EQ(child<QLabel>(w, "Label8")->alignment(), Qt::AlignCenter);
}

TEST_F(Menu, TabOrderFollowsTheTabIndexes)
{
    QWidget* w = showMenu();
    QStringList order;
    QWidget* focus = child<QPushButton>(w, "Command1");
    // nextInFocusChain also passes labels and other widgets, so the inner loop steps on to the
    // next button; eight steps visit each of the eight buttons once.
    for (int i = 0; i < 8; ++i) {
        order << focus->objectName();
        focus = focus->nextInFocusChain();
        while (!qobject_cast<QPushButton*>(focus))
            focus = focus->nextInFocusChain();
    }
    // Tab indexes 0 .. 4 for Command1, 2, 3, 4 and 6; 9, 10 and 14 for Command5, 8 and 9.
    EXPECT_EQ(order, (QStringList{"Command1", "Command2", "Command3", "Command4", "Command6", "Command5", "Command8",
                                  "Command9"}));
}

TEST_F(Menu, CentredAndShapedOnLoad)
{
    setScreenSizeOverride({800, 600});
    QWidget* w = showMenu();
    // Centred on 800×600: (800 − 248) / 2 = 276, and (600 − 285) / 2 = 157.5, which becomes 157.
    EXPECT_EQ(w->pos(), QPoint(276, 157));
    const Vertex outline[] = {{0, 0}, {241, 0}, {241, 276}, {2, 275}, {1, 276}, {0, 0}};
    // The expected mask is built with the same MakeRegion call from the six vertices listed here.
    EXPECT_EQ(w->mask(), MakeRegion(outline, 1, 1, 0, 0));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(Menu, ReturningShowsAFreshCentredMenu)
{
    // Delenie is registered as a RecordingForm, so Command4 has a form to open and the menu can
    // go.
    addRecordingForm(form::Delenie);
    QWidget* w = showMenu();
    // Moved away first: the menu shown again must be a new one, centred anew, not the old window
    // at 10,10.
    w->move(10, 10);
    child<QPushButton>(w, "Command4")->click();
    EXPECT_EQ(forms().find(kv::form::Uvod), nullptr);
    QWidget* again = showMenu();
    // With no override, the centring uses the screen size in effect and ignores the earlier move.
    EXPECT_EQ(again->pos(), QPoint(388, 241));
}

TEST_F(Menu, ExerciseButtonsOpenTheirFormThenReleaseTheMenu)
{
    const struct { const char* button; const char* form; } cases[] = {
        {"Command1", form::Mala}, {"Command2", form::Velka}, {"Command3", form::Nasobilka}, {"Command4", form::Delenie},
        {"Command5", form::Velkecisla}, {"Command8", form::Zatvorky}, {"Command9", form::Hadanka},
    };
    for (const auto& c : cases)
        addRecordingForm(c.form);
    // All exercises are registered before the loop. Each case then clears the journal, clicks one
    // button and unloads that exercise again.
    for (const auto& c : cases) {
        formJournal().clear();
        QWidget* w = showMenu();
        child<QPushButton>(w, c.button)->click();
        EXPECT_TRUE(forms().isLoaded(c.form)) << c.button;
        EXPECT_EQ(forms().find(kv::form::Uvod), nullptr) << c.button;
        // The exercise was loaded while the menu still stood.
        EXPECT_EQ(formJournal().front(), std::string("load ") + c.form);
        forms().unload(c.form);
    }
}

TEST_F(Menu, AnExerciseNobodyRegisteredLeavesTheMenuUp)
{
    QWidget* w = showMenu();
    // Command9 opens Hadanka, which has no registered form in this test, so the click leaves the
    // menu loaded.
    child<QPushButton>(w, "Command9")->click();
    EXPECT_TRUE(forms().isLoaded(kv::form::Uvod));
}

TEST_F(Menu, ReportCardUnloadsTheListInOrderAndKeepsInstances)
{
    for (const char* name : {form::Vysvedcenie, form::Velka, form::Nasobilka, form::Delenie, form::Mala, form::Velkecisla, form::Zatvorky,
                             form::Hodiny, form::Hadanka, form::Piskorky})
        addRecordingForm(name);
    // Open: some exercises, the clock and a reward game; Mala and Zatvorky are not loaded.
    for (const char* name : {form::Hadanka, form::Delenie, form::Velka, form::Hodiny, form::Piskorky, form::Velkecisla, form::Nasobilka})
        forms().show(name);
    QWidget* w = showMenu();
    // Only the loads and unloads caused by the click are compared.
    formJournal().clear();
    child<QPushButton>(w, "Command6")->click();
    // The unloads follow the button's own list, not the order of showing: Hadanka was shown first
    // yet goes last. Mala and Zatvorky were never loaded and leave no entry. Piskorky is not in
    // the list. Uvod is not a RecordingForm, so its unload is not journalled.
    EXPECT_EQ(formJournal(), (std::vector<std::string>{"load Vysvedcenie", "unload Velka", "unload Nasobilka",
                                                       "unload Delenie", "unload Velkecisla", "unload Hodiny",
                                                       "unload Hadanka"}));
    EXPECT_TRUE(forms().isLoaded(kv::form::Piskorky));
    EXPECT_FALSE(forms().isLoaded(kv::form::Uvod));
    EXPECT_NE(forms().find(kv::form::Uvod), nullptr); // unloaded, not released
    EXPECT_NE(forms().find(kv::form::Delenie), nullptr);
}

TEST_F(Menu, TabVisitsTheArithmeticButtonsThenTheReportCardThenTheKvadrikButtons)
{
    QWidget* w = showMenu();
    // Real Tab presses this time; the ninth entry shows the focus wrapping from Command9 back to
    // Command1.
    QStringList visited{w->focusWidget()->objectName()};
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        visited << w->focusWidget()->objectName();
    }
    EXPECT_EQ(visited, QStringList({"Command1", "Command2", "Command3", "Command4", "Command6", "Command5", "Command8",
                                    "Command9", "Command1"}));
}

TEST_F(Menu, DragByBackgroundNotBySampleLabel)
{
    QWidget* w = showMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QPoint start = w->pos();
    // A right-button drag that starts on bare background at (5,150) moves the window.
    QTest::mousePress(w, Qt::RightButton, {}, QPoint(5, 150));
    QTest::mouseMove(w, QPoint(30, 170));
    QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(30, 170));
    EXPECT_NE(w->pos(), start);

    start = w->pos();
    auto* label = child<QLabel>(w, "Label2");
    // A left-button press on the sample label Label2 must not start a drag, even when the mouse
    // then moves across the window.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(w, QPoint(80, 80));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(w->pos(), start);
}

TEST_F(Menu, CloseRequestLeavesTheMenuUp)
{
    QWidget* w = showMenu();
    w->close();
    EXPECT_TRUE(forms().isLoaded(kv::form::Uvod));
    EXPECT_TRUE(w->isVisible());
}
