/*
 * Checks the report card form Vysvedcenie on the ClockReportForms fixture. It covers the grade
 * shown for each stored result and the window's frameless shape and place. It checks that OK and a
 * close request end the program through the setEndProgram hook and leave the event loop with
 * status 0, and where a press drags the window. labelText gives "<missing>" for an absent label,
 * so a wrong name fails as a readable comparison instead of a null dereference.
 */
#include "forms_fixture.h"

#include "frame/forms/vysvedcenie.h"
#include "platform/form_names.h"
#include "platform/settings.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

using ReportCard = ClockReportForms;

QString labelText(QWidget* w, const char* name)
{
    auto* label = w->findChild<QLabel*>(QString::fromUtf8(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

TEST_F(ReportCard, NothingPractisedShowsSevenNoughts)
{
    kv::forms().show(kv::form::Vysvedcenie);
    QWidget* w = kv::forms().find(kv::form::Vysvedcenie)->window();
    ASSERT_NE(w, nullptr);
    for (const char* name : kv::frame::Vysvedcenie::kGradeLabels)
        EXPECT_EQ(labelText(w, name), QStringLiteral("0")) << name;
    EXPECT_EQ(labelText(w, "Label1"), QString::fromUtf8("Delenie  malých čísel"));
    EXPECT_EQ(labelText(w, "Label13"), QString::fromUtf8("Logická kvadrik"));
    // Borderless, centred, shaped as its rectangle.
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w->size(), QSize(357, 458));
    EXPECT_EQ(w->pos(), QPoint(333, 155));
    // The mask starts at 6,3, so strips along the window's top and left edges lie outside it.
    EXPECT_EQ(w->mask().boundingRect(), QRect(QPoint(6, 3), QPoint(356, 457)));
}

TEST_F(ReportCard, EachEntryGoesToItsOwnGradeLabel)
{
    kv::frame::ResultStore& r = kv::frame::results();
    r.VysledokDelenie = 80;     // Label7
    r.VysledokMala = 0.9;       // Label8: below 1 % is no grade
    r.VysledokNasobilka = 20;   // Label9
    r.VysledokVelka = 79.49;    // Label10
    r.VysledokVelkecisla = 101; // Label11
    // VysledokZatvorky stays empty: Label12
    r.VysledokHadanka = 45;     // Label14
    kv::forms().show(kv::form::Vysvedcenie);
    QWidget* w = kv::forms().find(kv::form::Vysvedcenie)->window();
    // 80 gives 1 while 79.49 gives 2, so the step between those grades lies above 79.49 and at or
    // below 80. A result over 100 counts as no grade, like 0.9 and the empty entry.
    const std::pair<const char*, const char*> expected[] = {
        {"Label7", "1"},  {"Label8", "0"},  {"Label9", "4"},  {"Label10", "2"},
        {"Label11", "0"}, {"Label12", "0"}, {"Label14", "3"},
    };
    for (const auto& [name, grade] : expected)
        EXPECT_EQ(labelText(w, name), QString::fromUtf8(grade)) << name;
}

TEST_F(ReportCard, OkEndsTheProgramWithoutOtherFormsUnloadHandlers)
{
    kv::forms().show(kv::form::Hodiny);
    kv::forms().show(kv::form::Vysvedcenie);
    int ended = 0;
    // The hook counts each end of the program instead of ending it. It is cleared again before the
    // checks, because the lambda holds a reference to the local ended.
    kv::frame::setEndProgram([&] { ++ended; });
    QWidget* w = kv::forms().find(kv::form::Vysvedcenie)->window();
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    kv::frame::setEndProgram(nullptr);

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(kv::forms().find(kv::form::Vysvedcenie), nullptr); // unloaded and released
    // The clock is left to go down with the program: its unload handler did not run.
    EXPECT_TRUE(kv::forms().isLoaded(kv::form::Hodiny));
    // Nothing was stored under Tikar/Hands, so the fallback value comes back.
    EXPECT_TRUE(kv::GetSetting("Tikar", "Hands", "mlHcolor", "<none>") == "<none>");
    // The clock is still loaded, so the forms are cleared here.
    kv::forms().discardAll();
}

TEST_F(ReportCard, OkLeavesTheEventLoopWithStatusZero)
{
    kv::SaveSetting("Tikar", "Hands", "mlHcolor", " 3");
    kv::forms().show(kv::form::Vysvedcenie);
    QWidget* w = kv::forms().find(kv::form::Vysvedcenie)->window();
    auto* ok = w->findChild<QPushButton*>(QStringLiteral("Command1"));
    // Posted with ok as context, so the click runs only once exec has started the loop; exec
    // returns the exit status that the click leads to.
    QTimer::singleShot(0, ok, [ok] { ok->click(); });
    // A watchdog, so a broken OK fails the test instead of hanging it.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The stored clock setting is left exactly as it was, leading blank included.
    EXPECT_EQ(kv::GetSetting("Tikar", "Hands", "mlHcolor"), " 3");
}

TEST_F(ReportCard, PressOnALabelDoesNotDragButOnTheRulesItDoes)
{
    kv::forms().show(kv::form::Vysvedcenie);
    QWidget* w = kv::forms().find(kv::form::Vysvedcenie)->window();
    const QPoint start = w->pos();

    QWidget* label = w->findChild<QLabel*>(QStringLiteral("Label3"));
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(label, QPoint(40, 40));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(w->pos(), start);

    // Line4 runs across at y = 2520 twips (168 pixels).
    const QPoint onRule(100, 168);
    // The point must hit no child, or the press would land on a label and repeat the first case.
    ASSERT_EQ(w->childAt(onRule), nullptr);
    QTest::mousePress(w, Qt::RightButton, {}, onRule);
    QTest::mouseMove(w, onRule + QPoint(30, 20));
    QTest::mouseRelease(w, Qt::RightButton, {}, onRule + QPoint(30, 20));
    EXPECT_NE(w->pos(), start);
}

} // namespace

TEST_F(ReportCard, ClosingTheWindowEndsTheProgramLikeOk)
{
    kv::forms().show(kv::form::Vysvedcenie);
    int ended = 0;
    kv::frame::setEndProgram([&] { ++ended; });
    // A close request on the window, not the OK button, must end the program once and release the
    // form.
    kv::forms().find(kv::form::Vysvedcenie)->window()->close();
    kv::frame::setEndProgram(nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(kv::forms().find(kv::form::Vysvedcenie), nullptr);
    kv::forms().discardAll();
}
