// The riddles: the box in place of the hidden operand, the whole rounded percentage with the
// riddles' own colours, counts that carry over every visit, and the clock discarded on leaving.
#include "six_forms_support.h"

#include "platform/form_names.h"
#include "platform/rnd.h"
#include "platform/ui.h"

#include "frame/core/result_store.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace six;
using kv::exercises::kRows;
using kv::twips;
using kv::twipsRect;

namespace {

// Each test starts with the riddles window open and held in `form`. The helpers read a label's
// text by object name and count how often an exact entry, such as "unload Hodiny", appears in the
// recording journal.
class Hadanka : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        ASSERT_TRUE(open(kv::form::Hadanka));
    }
    QString shown(const QString& name) { return labelNamed(name)->text(); }
    int count(const std::string& event) { return int(std::count(kv::test::formJournal().begin(), kv::test::formJournal().end(), event)); }
};

// Gives a scripted draw in the middle of the value's tenth of [0, 1), away from both edges of that
// slot: at(3) is 0.35 and at(9) is 0.95.
float at(int value) { return (float(value) + 0.5f) / 10.0f; }

} // namespace

TEST_F(Hadanka, TheBoxStandsInPlaceOfTheHiddenOperand)
{
    // One riddle row: the object names of its operand, operator and right-hand-side labels, and
    // the left edges in twips of its answer box and its two marks.
    struct Row {
        int k;
        const char* first; // nothing: the box stands there
        const char* op;
        const char* second;
        const char* sum;
        int boxLeft, tickLeft, crossLeft;
    };
    // Rows with a null first operand put the box at 720, where that operand would stand; the
    // others put it at 2520, after the operator. Row 8 alone keeps its marks at 1440 although its
    // box is at 2520, and its label names run backwards, from Label31 down to Label29.
    const Row rows[] = {
        {1, "Label1", "Label2", nullptr, "Label3", 2520, 3360, 3240},
        {2, nullptr, "Label6", "Label5", "Label7", 720, 1440, 1440},
        {3, "Label9", "Label10", nullptr, "Label11", 2520, 3360, 3240},
        {4, nullptr, "Label14", "Label15", "Label13", 720, 1440, 1440},
        {5, nullptr, "Label18", "Label19", "Label17", 720, 1440, 1440},
        {6, "Label21", "Label22", nullptr, "Label23", 2520, 3360, 3240},
        {7, "Label25", "Label26", nullptr, "Label27", 2520, 3360, 3240},
        {8, "Label31", "Label30", nullptr, "Label29", 2520, 1440, 1440},
        {9, "Label33", "Label34", nullptr, "Label35", 2520, 3360, 3240},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.k);
        // Rows are 600 twips apart, starting from a top of 360: row 1 sits at 360 and row 9 at
        // 5160.
        const int t = 360 + 600 * (r.k - 1);
        if (r.first) {
            ASSERT_NE(labelNamed(r.first), nullptr);
            EXPECT_EQ(labelNamed(r.first)->x(), twips(1080));
            EXPECT_EQ(labelNamed(r.first)->y(), twips(t));
        }
        ASSERT_NE(labelNamed(r.op), nullptr);
        EXPECT_EQ(labelNamed(r.op)->x(), twips(2040));
        if (r.second) {
            ASSERT_NE(labelNamed(r.second), nullptr);
            EXPECT_EQ(labelNamed(r.second)->x(), twips(2640));
        }
        ASSERT_NE(labelNamed(r.sum), nullptr);
        EXPECT_EQ(labelNamed(r.sum)->x(), twips(4680));
        // The right-hand side is reached through sumLabel because its name follows no single
        // pattern across rows (Label3, Label7, Label13, Label29).
        EXPECT_EQ(labelNamed(r.sum), form->sumLabel(r.k));
        QLineEdit* box = child<QLineEdit>(QStringLiteral("Text%1").arg(r.k));
        // The first two boxes are 390 twips high; the other seven are 360.
        EXPECT_EQ(box->geometry(), twipsRect(r.boxLeft, t, 735, r.k <= 2 ? 390 : 360));
        // Each row owns images 3k-2, 3k-1 and 3k. The worked example below shows 3k-2 after a
        // right answer and 3k-1 after a wrong one.
        EXPECT_EQ(child<QWidget>(QStringLiteral("Image%1").arg(3 * r.k - 2))->x(), twips(r.tickLeft));
        EXPECT_EQ(child<QWidget>(QStringLiteral("Image%1").arg(3 * r.k - 1))->x(), twips(r.crossLeft));
        EXPECT_EQ(child<QWidget>(QStringLiteral("Image%1").arg(3 * r.k))->x(), twips(6720));
        // Label 4k sits at 6000 in every row. The worked example shows the correction there after
        // a wrong answer.
        EXPECT_EQ(labelNamed(QStringLiteral("Label%1").arg(4 * r.k))->x(), twips(6000));
        // The equals sign is drawn on the page between the operands and the right-hand side.
        EXPECT_EQ(form->window()->childAt(twips(4200) + 5, twips(t + 120)), nullptr);
    }
    // Row 8's two marks are not level: one sits 120 twips above the row top of 4560, the other on
    // it.
    EXPECT_EQ(child<QWidget>("Image22")->y(), twips(4440));
    EXPECT_EQ(child<QWidget>("Image23")->y(), twips(4560));
}

TEST_F(Hadanka, WorkedExamplesRowByRow)
{
    // The window is released so that the open below builds a new instance, whose load takes its
    // draws from the script.
    kv::forms().release(kv::form::Hadanka);
    // There are eighteen draws, two per row in row order, so row k reads entries 2k-2 and 2k-1.
    // Unscripted rows draw 0.
    std::vector<float> script(18, 0.0f);
    // Row 1: x = 3, y = 3; row 2: x = 7, y = 2; row 8: x = 0, y = 9.
    script[0] = at(3), script[1] = at(3);
    script[2] = at(7), script[3] = at(2);
    script[14] = at(0), script[15] = at(9);
    kv::ScriptedDraws draws(script);
    ASSERT_TRUE(open(kv::form::Hadanka));
    // The load consumed all eighteen draws and asked for no more.
    EXPECT_TRUE(draws.usedUpExactly());

    // Row 1 shows 3 + box = 6, so its hidden operand is 3. Row 2 shows box - 2 = 5, so it hides 7.
    // Row 8 shows 0 + box = 9, so it hides 9.
    EXPECT_EQ(shown("Label1"), "3");
    EXPECT_EQ(shown("Label2"), " + ");
    EXPECT_EQ(shown("Label3"), "6");
    EXPECT_EQ(shown("Label6"), " - ");
    EXPECT_EQ(shown("Label5"), "2");
    EXPECT_EQ(shown("Label7"), "5");
    EXPECT_EQ(shown("Label31"), "0");
    EXPECT_EQ(shown("Label30"), " + ");
    EXPECT_EQ(shown("Label29"), "9");

    answer(1, "3");
    answer(2, "7");
    // "09" has the right value but a leading zero, so row 8 counts as wrong. Its Image23 shows,
    // Label32 gives the correction "9", and the counts read 2 right, 1 wrong.
    answer(8, "09");
    EXPECT_FALSE(child<QWidget>("Image1")->isHidden());
    EXPECT_FALSE(child<QWidget>("Image4")->isHidden());
    EXPECT_FALSE(child<QWidget>("Image23")->isHidden());
    EXPECT_EQ(shown("Label32"), "9");
    EXPECT_EQ(shown("Label37"), "2");
    EXPECT_EQ(shown("Label38"), "1");
}

TEST_F(Hadanka, TheWholePercentageIsRoundedHalfToEven)
{
    struct Case {
        int answers; // rows 1 .. answers-1, then row 9
        int right;   // the first `right` of them are right
        int stored;
        const char* grade;
        QColor colour;
        bool reward;
    };
    // Each case ends the round at row 9. 7 of 8 is 87.5, rounding to the even 88; 5 of 8 is 62.5,
    // down to 62; 3 of 8 is 37.5, up to 38. Grades 1 and 2 are green, 3 is cyan, and 4 and 5 are
    // red. The reward shows at 80 and 88 and at none of the lower values here.
    const Case cases[] = {
        {8, 7, 88, "1", QColor(0, 255, 0), true},   {8, 5, 62, "2", QColor(0, 255, 0), false},
        {8, 3, 38, "4", QColor(255, 0, 0), false},  {8, 1, 12, "5", QColor(255, 0, 0), false},
        {5, 1, 20, "4", QColor(255, 0, 0), false},  {5, 2, 40, "3", QColor(0, 255, 255), false},
        {5, 3, 60, "2", QColor(0, 255, 0), false},  {5, 4, 80, "1", QColor(0, 255, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Releasing, collecting and clearing the result store give each case a new instance with
        // zero counts and an empty stored result.
        kv::forms().release(kv::form::Hadanka);
        kv::forms().collectReleased();
        kv::frame::results() = {};
        ASSERT_TRUE(open(kv::form::Hadanka));
        for (int i = 0; i < c.answers; ++i) {
            // The last answer always goes to row 9. For example, 5 answers fill rows 1 to 4 and
            // then row 9.
            const int k = i == c.answers - 1 ? 9 : i + 1;
            // "x" is never a number, so it always counts as a wrong answer.
            answer(k, i < c.right ? QString::number(shownAnswer(k)) : QStringLiteral("x"));
        }
        EXPECT_EQ(kv::frame::results().VysledokHadanka, c.stored);
        EXPECT_EQ(shown("Label39"), c.grade);
        EXPECT_EQ(labelNamed("Label39")->palette().color(QPalette::Window), c.colour);
        EXPECT_EQ(!form->rewardButton()->isHidden(), c.reward);
        // Grading a round raises no dialog.
        EXPECT_TRUE(dialogs.calls.empty());
    }
}

TEST_F(Hadanka, CountsCarryOverVisitsAndTheLabelsShowThemAtTheNextAnswer)
{
    // The instance is kept so the test can check, below, that the back button leaves this same
    // instance in the registry.
    kv::exercises::ExerciseForm* instance = form;
    for (int k = 1; k <= 3; ++k)
        answer(k, QString::number(shownAnswer(k)));
    answer(4, "x");
    // After rows 1 to 4 there are three right answers and one wrong.
    EXPECT_EQ(shown("Label37"), "3");
    EXPECT_EQ(shown("Label38"), "1");

    QTest::mouseClick(form->backButton(), Qt::LeftButton);
    EXPECT_TRUE(kv::forms().isLoaded(kv::form::Uvod));
    // The back button unloads the riddles without discarding them, so find still returns the old
    // instance with its counts.
    EXPECT_FALSE(instance->isLoaded());
    ASSERT_EQ(kv::forms().find(kv::form::Hadanka), instance);

    ASSERT_TRUE(open(kv::form::Hadanka));
    EXPECT_EQ(form, instance);
    // The design "0" until an answer writes the carried count; grade and reward start afresh.
    EXPECT_EQ(shown("Label37"), "0");
    EXPECT_EQ(shown("Label38"), "0");
    EXPECT_EQ(shown("Label39"), "");
    EXPECT_TRUE(form->rewardButton()->isHidden());
    answer(1, QString::number(shownAnswer(1)));
    // A right answer rewrites only the right count's label: Label37 reaches 3 + 1 = 4, while
    // Label38 keeps its design "0" until the next wrong answer writes the carried 1 + 1 = 2.
    EXPECT_EQ(shown("Label37"), "4");
    EXPECT_EQ(shown("Label38"), "0");
    answer(2, "x");
    EXPECT_EQ(shown("Label38"), "2");
    // The percentage runs over both visits: 5 of 7 answers at the ninth box.
    answer(9, QString::number(shownAnswer(9)));
    // Five right of seven answers is 71.43 percent, stored as 71 and graded 2.
    EXPECT_EQ(kv::frame::results().VysledokHadanka, 71);
    EXPECT_EQ(shown("Label39"), "2");
}

TEST_F(Hadanka, LeavingDiscardsTheClocksInstance)
{
    // Opening the riddles loaded the clock as well.
    ASSERT_NE(kv::forms().find(kv::form::Hodiny), nullptr);
    EXPECT_TRUE(kv::forms().isLoaded(kv::form::Hodiny));

    QTest::mouseClick(form->backButton(), Qt::LeftButton);
    // The clock was unloaded, then its instance discarded: the next window starts a fresh clock.
    EXPECT_EQ(kv::forms().find(kv::form::Hodiny), nullptr);
    // The registry is collected before the journal is read, so the discarded clock's destroy entry
    // is recorded. There must be exactly one unload and one destroy, with the unload first.
    kv::forms().collectReleased();
    EXPECT_EQ(count("unload Hodiny"), 1);
    EXPECT_EQ(count("destroy Hodiny"), 1);
    const auto unloaded = std::find(kv::test::formJournal().begin(), kv::test::formJournal().end(), "unload Hodiny");
    const auto destroyed = std::find(kv::test::formJournal().begin(), kv::test::formJournal().end(), "destroy Hodiny");
    EXPECT_LT(unloaded, destroyed);

    // The same on an unload from outside (the report card).
    ASSERT_TRUE(open(kv::form::Hadanka));
    // Reopening loaded a second clock, a new instance after the discarded one.
    EXPECT_EQ(count("load Hodiny"), 2);
    // An outside unload of the riddles also discards the clock, while the riddles' own instance
    // stays registered.
    kv::forms().unload(kv::form::Hadanka);
    EXPECT_EQ(kv::forms().find(kv::form::Hodiny), nullptr);
    EXPECT_NE(kv::forms().find(kv::form::Hadanka), nullptr);

    // Other exercise windows leave the clock's instance alone.
    kv::forms().collectReleased();
    // Mala's back button unloads the clock but keeps the same clock instance registered.
    ASSERT_TRUE(open(kv::form::Mala));
    kv::Form* clock = kv::forms().find(kv::form::Hodiny);
    ASSERT_NE(clock, nullptr);
    QTest::mouseClick(form->backButton(), Qt::LeftButton);
    EXPECT_EQ(kv::forms().find(kv::form::Hodiny), clock);
    EXPECT_FALSE(clock->isLoaded());
}
