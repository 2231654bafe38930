// The six exercise windows built on the template: their own layouts, colours and tooltips, a full
// round answered through key events, which of unload and the back button discard the instance,
// and the reward buttons.
#include "six_forms_support.h"

#include "exercises/forms/register.h"

#include "platform/form_names.h"
#include "platform/rnd.h"
#include "platform/ui.h"

#include "frame/core/result_store.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

using namespace six;
using kv::exercises::kRows;
using kv::twipsRect;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kGreenBack(0, 192, 0);
// Grade colours for grades 1 to 5, where index 0 is grade 1. The first set is the template's five;
// in the second, grades 1 and 2 are green, 3 cyan, and 4 and 5 red.
const std::array<QColor, 5> kTemplateColours = {QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 128),
                                                QColor(255, 128, 255), QColor(255, 0, 0)};
const std::array<QColor, 5> kRedCyanGreen = {QColor(0, 255, 0), QColor(0, 255, 0), QColor(0, 255, 255),
                                             QColor(255, 0, 0), QColor(255, 0, 0)};
// Tooltips are compared to the letter; the two grade tips differ only by one trailing blank.
const QString kGradeTip = QStringLiteral(" Priebežné hodnotenie ");
const QString kGradeTip2 = QStringLiteral(" Priebežné hodnotenie  ");
const QString kRightTip = QStringLiteral(" Vypočítaných príkladov ");
const QString kWrongTip = QStringLiteral(" Nevypočítaných príkladov ");

// The expected foot of one window: the object names of its reward, new-problems and back buttons
// and of its animation timer; the reward's game form; rectangles in twips; tooltips, where an
// empty QString means none; colours; and whether the back button discards the instance.
struct FormCase {
    const char* form;
    const char* reward;
    QRect rewardAt;
    QColor rewardBack;
    QString rewardTip;
    const char* game;
    const char* newProblems;
    const char* back;
    QRect gradeAt;
    QString gradeTip;
    QString rightTip;
    QString wrongTip;
    QRect animationAt;
    const char* animationTimer;
    QColor wrongText;
    int image9Top;
    std::array<QColor, 5> colours;
    // The result-store entry, as a percentage (empty while never written).
    std::function<std::optional<double>()> stored;
    bool backReleases;
};

const std::vector<FormCase>& formCases()
{
    using R = kv::frame::ResultStore;
    // Turns a pointer to an optional<double> member of the result store into a getter that reads
    // the current store. The riddles' entry is read directly and wrapped instead, so it never
    // reads as empty.
    auto entry = [](std::optional<double> R::*m) { return [m] { return kv::frame::results().*m; }; };
    // Built once, on the first call. Only the riddles keep their instance on the back button.
    static const std::vector<FormCase> cases = {
        {"Hadanka", "Command1", twipsRect(4920, 6720, 615, 615), kGreenBack, QStringLiteral("Piškôrky"), "Piskorky",
         "Command2", "Command3", twipsRect(1920, 6840, 615, 495), kGradeTip2, kRightTip, kWrongTip,
         twipsRect(3840, 6840, 855, 495), "Timer2", QColor(255, 0, 0), 1500, kRedCyanGreen,
         [] { return std::optional<double>(kv::frame::results().VysledokHadanka); }, false},
        {"Nasobilka", "Command3", twipsRect(4800, 6720, 615, 615), kWhite, QStringLiteral(" Zavid "), "frmPuzzle",
         "Command4", "Command5", twipsRect(1920, 6720, 735, 615), kGradeTip, QString(), QString(),
         twipsRect(3840, 6840, 615, 495), "Timer3", QColor(192, 0, 0), 1500, kTemplateColours,
         entry(&R::VysledokNasobilka), true},
        {"Mala", "Command1", twipsRect(4920, 6600, 615, 615), kGreenBack, QStringLiteral(" Bludisko "), "Bludisko",
         "Command2", "Command3", twipsRect(1920, 6840, 615, 495), kGradeTip2, kRightTip, kWrongTip,
         twipsRect(3840, 6840, 855, 495), "Timer3", QColor(255, 0, 0), 1560, kRedCyanGreen, entry(&R::VysledokMala),
         true},
        {"Velka", "Command1", twipsRect(4920, 6720, 615, 615), kWhite, QStringLiteral(" Klavír "), "Klavir",
         "Command2", "Command3", twipsRect(2040, 6840, 615, 495), kGradeTip, QString(), QString(),
         twipsRect(3840, 6840, 615, 495), "Timer3", QColor(255, 0, 0), 1500, kTemplateColours,
         entry(&R::VysledokVelka), true},
        {"Velkecisla", "Command1", twipsRect(4920, 6720, 615, 615), kWhite, QStringLiteral(" Stavix "), "frmTumblix",
         "Command2", "Command3", twipsRect(1920, 6840, 615, 495), kGradeTip2, kRightTip, kWrongTip,
         twipsRect(3840, 6840, 855, 495), "Timer3", QColor(255, 0, 0), 1560, kTemplateColours,
         entry(&R::VysledokVelkecisla), true},
        {"Zatvorky", "Command1", twipsRect(5040, 6720, 615, 615), kWhite, QStringLiteral(" Minifutbal "),
         "frmStartUp", "Command2", "Command3", twipsRect(1920, 6840, 615, 495), kGradeTip2, kRightTip, kWrongTip,
         twipsRect(3840, 6840, 855, 495), "Timer3", QColor(255, 0, 0), 1560, kTemplateColours,
         entry(&R::VysledokZatvorky), true},
    };
    return cases;
}

// The background and text colours as set on the widget's palette.
QColor backOf(QWidget* w) { return w->palette().color(QPalette::Window); }
QColor textOf(QWidget* w) { return w->palette().color(QPalette::WindowText); }

class SixForms : public FormsTest {};

} // namespace

// The picture and the icon's 32 by 32 pixmap are both converted to ARGB32, so pixels are compared
// rather than storage formats.
TEST_F(SixForms, EveryRewardButtonShowsTheTemplatesOnePicture)
{
    const QImage picture = kv::picture(QStringLiteral("reward")).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(32, 32));
    for (const kv::exercises::ExerciseEntry& e : kv::exercises::exerciseEntries()) {
        SCOPED_TRACE(e.formName);
        ASSERT_TRUE(open(e.formName));
        QPushButton* reward = form->rewardButton();
        EXPECT_EQ(reward->iconSize(), QSize(32, 32));
        EXPECT_EQ(reward->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32), picture);
        // Each window is unloaded before the next entry, so every window is checked with only
        // itself open.
        kv::forms().unload(e.formName);
    }
}

TEST_F(SixForms, FootControlsNamesPlacesTooltipsAndColours)
{
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.form);
        ASSERT_TRUE(open(c.form));
        auto* reward = child<QPushButton>(c.reward);
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(reward, form->rewardButton());
        EXPECT_EQ(reward->geometry(), c.rewardAt);
        EXPECT_EQ(backOf(reward), c.rewardBack);
        EXPECT_EQ(reward->toolTip(), c.rewardTip);
        // The reward stays hidden until a round earns it.
        EXPECT_TRUE(reward->isHidden());
        auto* fresh = child<QPushButton>(c.newProblems);
        auto* back = child<QPushButton>(c.back);
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(fresh, form->newProblemsButton());
        EXPECT_EQ(back, form->backButton());
        EXPECT_EQ(fresh->geometry(), twipsRect(6000, 6600, 615, 615));
        EXPECT_EQ(back->geometry(), twipsRect(6840, 6600, 615, 615));
        EXPECT_EQ(fresh->toolTip(), " Nové príklady ");
        EXPECT_EQ(back->toolTip(), " Návrat do MENU ");

        QLabel* grade = labelNamed("Label39");
        ASSERT_NE(grade, nullptr);
        EXPECT_EQ(grade->geometry(), c.gradeAt);
        EXPECT_EQ(grade->toolTip(), c.gradeTip);
        EXPECT_EQ(textOf(grade), QColor(0, 0, 0));
        EXPECT_EQ(grade->text(), "");
        EXPECT_EQ(labelNamed("Label37")->toolTip(), c.rightTip);
        EXPECT_EQ(labelNamed("Label38")->toolTip(), c.wrongTip);
        EXPECT_EQ(textOf(labelNamed("Label37")), QColor(0, 128, 0));
        EXPECT_EQ(textOf(labelNamed("Label38")), c.wrongText);
        EXPECT_EQ(child<QWidget>("Picture3")->geometry(), c.animationAt);
        auto* animation = child<QTimer>(c.animationTimer);
        ASSERT_NE(animation, nullptr);
        // The animation timer runs at 150 ms from the load, while Timer1, set to 3000 ms for the
        // next round, is idle.
        EXPECT_TRUE(animation->isActive());
        EXPECT_EQ(animation->interval(), 150);
        auto* next = child<QTimer>("Timer1");
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->isActive());
        EXPECT_EQ(next->interval(), 3000);
        EXPECT_EQ(child<QWidget>("Image9")->y(), kv::twips(c.image9Top));
        EXPECT_EQ(form->config().gradeColours, c.colours);
        // Borderless and book-shaped like every exercise window, with the clock beside it.
        EXPECT_TRUE(form->window()->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(form->window()->mask().isEmpty());
        EXPECT_TRUE(kv::forms().isLoaded(kv::form::Hodiny));
        kv::forms().unload(c.form);
    }
}

TEST_F(SixForms, ProblemRowsOfTheTemplateForms)
{
    for (const char* name : {"Nasobilka", "Mala", "Velka"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(name));
        // The multiplication form shows " x " in a 9.75-point bold face; Mala and Velka show plus
        // or minus at 13.5 points.
        const QString op = name == std::string("Nasobilka") ? " x " : "";
        const double points = name == std::string("Nasobilka") ? 9.75 : 13.5;
        for (int k = 1; k <= kRows; ++k) {
            const int t = 360 + 600 * (k - 1);
            QLabel* first = labelNamed(QStringLiteral("Label%1").arg(4 * k - 3));
            QLabel* oper = labelNamed(QStringLiteral("Label%1").arg(4 * k - 2));
            QLabel* second = labelNamed(QStringLiteral("Label%1").arg(4 * k - 1));
            ASSERT_TRUE(first && oper && second);
            // Row 1's first operand is 375 twips wide; the other rows use 495.
            EXPECT_EQ(first->geometry(), twipsRect(1080, t, k == 1 ? 375 : 495, 375));
            EXPECT_EQ(oper->x(), kv::twips(1800));
            EXPECT_EQ(second->x(), kv::twips(2640));
            EXPECT_EQ(oper->font().bold(), true);
            // The size is compared with what kv::font builds for the same face and size, rather
            // than with a raw number.
            EXPECT_EQ(oper->font().pointSizeF(), kv::font(kv::Face::SansSerif, points, true).pointSizeF());
            if (!op.isEmpty())
                EXPECT_EQ(oper->text(), op);
            else
                EXPECT_TRUE(oper->text() == " + " || oper->text() == " - ") << oper->text().toStdString();
            // Every answer box of these forms starts at 4560.
            EXPECT_EQ(child<QLineEdit>(QStringLiteral("Text%1").arg(k))->x(), kv::twips(4560));
        }
        kv::forms().unload(name);
    }
}

TEST_F(SixForms, OneLabelHoldsTheWholeProblemOfChainedAndBracketedSums)
{
    // The texts to the letter: " + ", " -  " (two blanks after the minus), a bare "+" before the last number.
    const QRegularExpression chained(QStringLiteral("^\\d+( \\+ | -  )\\d+( \\+ | -  )\\d+( \\+ | -  )\\d+\\+\\d+$"));
    const QRegularExpression bracketed(
        QStringLiteral("^\\(\\d+( \\+ | -  )\\d+\\)( \\+ | -  )\\(\\d+( \\+ | -  )\\d+\\)\\+\\d+$"));
    struct Case {
        const char* form;
        int left, firstWidth, width;
        const QRegularExpression& shape;
    };
    // Zatvorky starts further left, at 600, and is wider: 2775 in row 1 and 2895 after that.
    // Velkecisla is 2295 wide in every row.
    for (const Case& c : {Case{"Velkecisla", 1080, 2295, 2295, chained}, Case{"Zatvorky", 600, 2775, 2895, bracketed}}) {
        SCOPED_TRACE(c.form);
        ASSERT_TRUE(open(c.form));
        for (int k = 1; k <= kRows; ++k) {
            QLabel* problem = labelNamed(QStringLiteral("Label%1").arg(4 * k - 3));
            ASSERT_NE(problem, nullptr);
            EXPECT_EQ(problem->geometry(), twipsRect(c.left, 360 + 600 * (k - 1), k == 1 ? c.firstWidth : c.width, 375));
            EXPECT_EQ(problem->font().bold(), false);
            EXPECT_TRUE(c.shape.match(problem->text()).hasMatch()) << problem->text().toStdString();
            // These forms have no operator or second-operand label; only the problem label 4k-3
            // and label 4k exist.
            EXPECT_EQ(labelNamed(QStringLiteral("Label%1").arg(4 * k - 2)), nullptr);
            EXPECT_EQ(labelNamed(QStringLiteral("Label%1").arg(4 * k - 1)), nullptr);
            EXPECT_NE(labelNamed(QStringLiteral("Label%1").arg(4 * k)), nullptr);
        }
        kv::forms().unload(c.form);
    }
}

TEST_F(SixForms, AFullRoundAnsweredRightGradesOneAndShowsTheReward)
{
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.form);
        ASSERT_TRUE(open(c.form));
        // Nothing above zero is stored before the round, so the 100 read afterwards must come from
        // this round.
        ASSERT_FALSE(c.stored().value_or(0) > 0);
        // Each row's value is checked against the rules before it is typed.
        answerRoundRight();
        EXPECT_TRUE(dialogs.calls.empty());
        EXPECT_EQ(labelNamed("Label37")->text(), "9");
        EXPECT_EQ(labelNamed("Label38")->text(), "0");
        EXPECT_EQ(labelNamed("Label39")->text(), "1");
        EXPECT_EQ(backOf(labelNamed("Label39")), c.colours[0]);
        EXPECT_FALSE(form->rewardButton()->isHidden());
        EXPECT_EQ(c.stored(), std::optional<double>(100.0));
        // n runs 1, 4, ..., 25: the right mark of each of the nine rows.
        for (int n = 1; n <= 27; n += 3)
            EXPECT_FALSE(child<QWidget>(QStringLiteral("Image%1").arg(n))->isHidden()) << n;
        // A completed round starts Timer1 for the next round.
        EXPECT_TRUE(form->nextRoundTimer()->isActive());
        // The next round comes with new problems and open boxes; counts, grade and reward stay.
        form->Timer1_Timer();
        for (int k = 1; k <= kRows; ++k)
            EXPECT_TRUE(form->answerBox(k)->isEnabled());
        EXPECT_EQ(labelNamed("Label37")->text(), "9");
        EXPECT_FALSE(form->rewardButton()->isHidden());
        kv::forms().unload(c.form);
    }
}

TEST_F(SixForms, AWrongAnswerShowsTheExpectedTextAsCorrection)
{
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.form);
        ASSERT_TRUE(open(c.form));
        // Row 2's expected answer is worked out from its labels, then typed with a leading zero.
        const long expected = shownAnswer(2);
        answer(2, QStringLiteral("0") + QString::number(expected)); // a leading zero is wrong
        // Label 8 (4k for row 2) shows the expected value as the correction, Image5 (3k-1) shows
        // the wrong mark, and the wrong count becomes 1.
        EXPECT_EQ(form->label(8)->text(), QString::number(expected));
        EXPECT_FALSE(child<QWidget>("Image5")->isHidden());
        EXPECT_EQ(labelNamed("Label38")->text(), "1");
        kv::forms().unload(c.form);
    }
}

TEST_F(SixForms, EachRoundDrawsItsOwnProblemsFromTheSharedGenerator)
{
    struct Case {
        const char* form;
        // Draws per round: two per row for the two-operand forms, and five per row for the chained
        // and bracketed sums, so 9 × 5 = 45.
        std::size_t draws;
    };
    for (const Case& c : {Case{"Hadanka", 18}, Case{"Nasobilka", 18}, Case{"Mala", 18}, Case{"Velka", 18},
                          Case{"Velkecisla", 45}, Case{"Zatvorky", 45}}) {
        SCOPED_TRACE(c.form);
        // The load and one new round, nothing else: every row's numbers come from its own draws.
        std::vector<float> script;
        // The script holds twice the per-round count: one set for the load and one for the
        // new-problems click.
        for (std::size_t i = 0; i < 2 * c.draws; ++i)
            script.push_back(float((i * 7) % 10) / 10.0f + 0.05f);
        kv::ScriptedDraws draws(script);
        ASSERT_TRUE(open(c.form));
        QTest::mouseClick(form->newProblemsButton(), Qt::LeftButton);
        // The check fails if the two rounds drew fewer or more than the script; the message gives
        // the leftover and the excess.
        EXPECT_TRUE(draws.usedUpExactly()) << draws.remaining() << " left, " << draws.overdraws() << " over";
        // What the labels show is what the rules expect.
        for (int k = 1; k <= kRows; ++k)
            EXPECT_EQ(double(shownAnswer(k)), form->rules().problem(k).result) << k;
        // The form is released so the next case's open builds a new instance on its own script.
        kv::forms().release(c.form);
    }
}

TEST_F(SixForms, ScriptedDrawsShowTheWorkedExamples)
{
    // The middle of the value's slot when [0, 1) is split into n slots. For example, at(12, 25) is
    // 12.5 / 25 = 0.5.
    auto at = [](int value, int n) { return (float(value) + 0.5f) / float(n); };
    struct Case {
        const char* form;
        std::vector<float> row1;
        int label;
        QString shown;
        int expected;
    };
    // Worked results: 12 - 7 - 3 + 5 + 2 = 9, 19 + 19 - 0 - 0 + 4 = 42, (12 + 30) - (5 + 7) + 3 =
    // 33, (39 + 39) - (0 + 0) + 9 = 87, and 9 x 9 = 81. Velka's 5 and 40 put 40 in label 3 with a
    // result of 45, while 40 and 5 give a minus and 35. The riddle's 3 and 3 hide an operand of 3.
    const Case cases[] = {
        {"Velkecisla", {at(12, 25), at(7, 20), at(3, 15), at(5, 10), at(2, 5)}, 1, "12 -  7 -  3 + 5+2", 9},
        {"Velkecisla", {at(19, 25), at(19, 20), at(0, 15), at(0, 10), at(4, 5)}, 1, "19 + 19 -  0 -  0+4", 42},
        {"Zatvorky", {at(12, 50), at(30, 40), at(5, 30), at(7, 20), at(3, 10)}, 1, "(12 + 30) -  (5 + 7)+3", 33},
        {"Zatvorky", {at(39, 50), at(39, 40), at(0, 30), at(0, 20), at(9, 10)}, 1, "(39 + 39) -  (0 + 0)+9", 87},
        {"Nasobilka", {at(9, 10), at(9, 10)}, 1, "9", 81},
        {"Velka", {at(5, 100), at(40, 100)}, 3, "40", 45},
        {"Velka", {at(40, 100), at(5, 100)}, 2, " - ", 35},
        {"Hadanka", {at(3, 10), at(3, 10)}, 1, "3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        std::vector<float> script = c.row1;
        // Rows 2 to 9 draw zeros, padding the script to nine times row 1's count.
        script.resize(c.row1.size() * 9, 0.0f);
        kv::ScriptedDraws draws(script);
        ASSERT_TRUE(open(c.form));
        EXPECT_TRUE(draws.usedUpExactly());
        EXPECT_EQ(form->label(c.label)->text(), c.shown);
        EXPECT_EQ(form->rules().problem(1).result, c.expected);
        answer(1, QString::number(c.expected));
        // Image1 is row 1's right mark.
        EXPECT_FALSE(child<QWidget>("Image1")->isHidden());
        kv::forms().release(c.form);
    }
}

TEST_F(SixForms, WhichOfUnloadAndTheBackButtonDiscardTheInstance)
{
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.form);
        ASSERT_TRUE(open(c.form));
        // The instance is kept to compare with what the registry returns after each way of
        // leaving.
        kv::exercises::ExerciseForm* instance = form;
        answer(1, QString::number(shownAnswer(1)));

        // Unloading from outside (the report card does so) keeps the instance and its counts.
        kv::forms().unload(c.form);
        // The outside unload takes the clock down too.
        EXPECT_FALSE(kv::forms().isLoaded(kv::form::Hodiny));
        ASSERT_EQ(kv::forms().find(c.form), instance);
        // The right answer of row 1 survives the unload.
        EXPECT_EQ(instance->rules().rightCount(), 1);

        // The back button shows the menu and takes the clock along.
        ASSERT_TRUE(open(c.form));
        EXPECT_EQ(form, instance);
        QTest::mouseClick(form->backButton(), Qt::LeftButton);
        EXPECT_TRUE(kv::forms().isLoaded(kv::form::Uvod));
        EXPECT_FALSE(kv::forms().isLoaded(kv::form::Hodiny));
        EXPECT_FALSE(kv::forms().isLoaded(c.form));
        // The back button discards the instance exactly where backReleases is set, which is every
        // window but the riddles.
        EXPECT_EQ(kv::forms().find(c.form) == nullptr, c.backReleases);
        kv::forms().collectReleased();
        ASSERT_TRUE(open(c.form));
        // A discarded instance is rebuilt on open with a right count of 0, while a kept one still
        // has 1.
        EXPECT_EQ(form->rules().rightCount(), c.backReleases ? 0 : 1);
        kv::forms().unload(c.form);
        // The menu is unloaded as well, so the next case starts with nothing open.
        kv::forms().unload(kv::form::Uvod);
    }
}

TEST_F(SixForms, TheRewardButtonOpensItsGameThroughTheRegistry)
{
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.form);
        for (bool gameExists : {false, true}) {
            SCOPED_TRACE(gameExists);
            // The registry is rebuilt on each pass, so the game added in the true pass does not
            // linger.
            freshRegistry();
            if (gameExists)
                kv::test::addRecordingForm(c.game);
            ASSERT_TRUE(open(c.form));
            // A single right answer at row 9 is enough for the reward to show.
            answer(9, QString::number(shownAnswer(9)));
            ASSERT_FALSE(form->rewardButton()->isHidden());
            QTest::mouseClick(form->rewardButton(), Qt::LeftButton);
            // Without a registered game, the click opens nothing and creates no instance.
            EXPECT_EQ(kv::forms().isLoaded(c.game), gameExists);
            if (!gameExists) {
                EXPECT_EQ(kv::forms().find(c.game), nullptr);
            }
            EXPECT_TRUE(form->isLoaded()); // the exercise stays open behind its game
            // Closing the exercise leaves the game alone, except the chained sums' back button.
            QTest::mouseClick(form->backButton(), Qt::LeftButton);
            // Only frmTumblix, the chained sums' game, goes down with its exercise's back button.
            const bool closesGame = c.game == std::string("frmTumblix");
            EXPECT_EQ(kv::forms().isLoaded(c.game), gameExists && !closesGame);
            EXPECT_EQ(kv::forms().find(c.game) != nullptr, gameExists && !closesGame);
            // Both are released and collected so the next pass starts with neither instance.
            kv::forms().release(c.form);
            kv::forms().release(c.game);
            kv::forms().collectReleased();
        }
    }
}
