#include "exercises/core/delenie_sets.h"
#include "exercises/forms/delenie.h"
#include "exercises/forms/exercise_form.h"
#include "exercises/forms/register.h"
#include "frame/core/result_store.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/forms.h"
#include "platform/numtext.h"
#include "platform/ui.h"
#include "support/recording_form.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv::exercises;

namespace {

const QString kEmptyPrompt =
    QStringLiteral("Okienko nesmie byť prázdne, alebo obsahovať TEXT!\r\n Vždy zadajte číslo - prosím");
const QString kEmptyTitle = QStringLiteral("Chyba - nebolo zadané číslo");
const QString kNoRightPrompt = QStringLiteral("Miláčik, doposiaľ si nevypočítal jediný príklad správne. \r\n"
                                              "Je to náhoda, však?\r\n"
                                              "Sústreď sa - ideme znova...");
const QString kNoRightTitle = QStringLiteral("Kvadrik pre najmenších");

void registerOnce()
{
    static const bool done = [] {
        kv::exercises::registerForms();
        // Stand-ins for the windows the exercise opens: the clock, the menu, the reward game.
        for (const char* name : {kv::form::Hodiny, kv::form::Uvod, kv::form::frmStartUp})
            kv::test::addRecordingForm(name);
        return true;
    }();
    (void)done;
}

kv::test::RecordingForm* stub(const char* name) { return kv::test::recordingForm(name); }

QColor backOf(QWidget* w) { return w->palette().color(QPalette::Window); }

class Delenie : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerOnce();
        OpakujCount = 0;
        kv::frame::results() = {};
        kv::forms().show(kv::form::Delenie);
        form = kv::forms().get<ExerciseForm>(kv::form::Delenie);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->isLoaded());
    }
    void TearDown() override
    {
        for (const char* name : {kv::form::Delenie, kv::form::Hodiny, kv::form::Uvod, kv::form::frmStartUp})
            kv::forms().release(name);
        kv::forms().collectReleased();
        OpakujCount = 0;
    }

    QLineEdit* box(int k) { return form->answerBox(k); }
    QWidget* focus() { return form->window()->focusWidget(); }
    QString text(int label) { return form->label(label)->text(); }
    bool shown(int image) { return !form->image(image)->isHidden(); }

    // Types the text into box k (as a whole) and presses Enter there.
    void answer(int k, const QString& typed)
    {
        box(k)->setText(typed);
        QTest::keyClick(box(k), Qt::Key_Return);
    }
    // The operands of row 1 .. 9 as "n:d".
    std::vector<std::string> operands()
    {
        std::vector<std::string> v;
        for (int k = 1; k <= kRows; ++k)
            v.push_back((text(4 * k - 3) + ":" + text(4 * k - 1)).toStdString());
        return v;
    }
    static std::vector<std::string> operandsOf(int set)
    {
        std::vector<std::string> v;
        for (const Problem& p : delenieSet(set))
            v.push_back(p.left + ":" + p.right);
        return v;
    }

    kv::ScriptedDialogs dialogs;
    ExerciseForm* form = nullptr;
};

} // namespace

TEST_F(Delenie, LoadShowsTheFirstSetAndTheDesignState)
{
    EXPECT_EQ(operands(), operandsOf(1));
    EXPECT_EQ(text(2), " : ");
    EXPECT_EQ(text(37), "0");
    EXPECT_EQ(text(38), "0");
    EXPECT_EQ(text(39), "");
    EXPECT_TRUE(form->rewardButton()->isHidden());
    EXPECT_EQ(form->rewardButton()->toolTip(), " Minifutbal ");
    EXPECT_EQ(form->newProblemsButton()->toolTip(), " Nové príklady ");
    EXPECT_EQ(form->backButton()->toolTip(), " Návrat do MENU ");
    EXPECT_EQ(form->label(39)->toolTip(), " Priebežné hodnotenie ");
    for (int k = 1; k <= kRows; ++k) {
        EXPECT_TRUE(box(k)->isEnabled());
        EXPECT_EQ(box(k)->maxLength(), 7);
    }
    EXPECT_EQ(focus(), box(1));
    EXPECT_TRUE(form->animationTimer()->isActive());
    EXPECT_FALSE(form->nextRoundTimer()->isActive());
    // Borderless, book-shaped, centred, and the clock shows beside it.
    QWidget* w = form->window();
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(w->mask().isEmpty());
    EXPECT_FALSE(w->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(w->mask().contains(QPoint(100, 100)));
    EXPECT_EQ(w->pos(), kv::centredPosition(w->size()));
    // The equals signs and frames are drawn on the page, so a press on them moves the window; a
    // press on a label belongs to the label.
    EXPECT_EQ(w->childAt(kv::twips(3480) + 5, kv::twips(360 + 120)), nullptr);
    EXPECT_EQ(w->childAt(kv::twips(5880), kv::twips(7000)), nullptr);
    EXPECT_EQ(w->childAt(kv::twips(1080) + 5, kv::twips(360) + 5), form->label(1));
    ASSERT_NE(stub(kv::form::Hodiny), nullptr);
    EXPECT_TRUE(stub(kv::form::Hodiny)->isLoaded());
}

TEST_F(Delenie, AnswersAreComparedAsTyped)
{
    // Set 1: row 1 is 1 : 1, row 2 is 2 : 1.
    answer(1, "1");
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));
    EXPECT_FALSE(shown(3));
    EXPECT_EQ(text(37), "1");
    EXPECT_FALSE(box(1)->isEnabled());
    EXPECT_FALSE(box(1)->hasFrame());

    answer(2, "02");
    EXPECT_FALSE(shown(4));
    EXPECT_TRUE(shown(5));
    EXPECT_TRUE(shown(6));
    EXPECT_EQ(text(8), "2");
    EXPECT_EQ(text(38), "1");
    EXPECT_EQ(text(37), "1");
    EXPECT_TRUE(dialogs.calls.empty()); // only an empty box brings a message
}

TEST_F(Delenie, AnEmptyBoxLocksMovesTheFocusThenShowsTheMessage)
{
    struct AtMessage {
        bool locked = false;
        QWidget* focus = nullptr;
        bool crossShown = true;
        QString wrongCount;
    } seen;
    dialogs.onCall = [&](const kv::ScriptedDialogs::Call&) {
        seen = {!box(3)->isEnabled(), focus(), shown(8), text(38)};
    };
    answer(3, "");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].prompt, kEmptyPrompt);
    EXPECT_EQ(dialogs.calls[0].style, 64);
    EXPECT_EQ(dialogs.calls[0].title, kEmptyTitle);
    EXPECT_TRUE(seen.locked);
    EXPECT_EQ(seen.focus, box(4));
    EXPECT_FALSE(seen.crossShown);
    EXPECT_EQ(seen.wrongCount, "0");
    // Then the marks: cross, the correction (2 : 2 = 1) with its tick, the wrong count.
    EXPECT_TRUE(shown(8));
    EXPECT_EQ(text(12), "1");
    EXPECT_TRUE(shown(9));
    EXPECT_EQ(text(38), "1");
}

TEST_F(Delenie, FocusFollowsTheRowsAndWrapsToTheFirstBox)
{
    answer(1, "1");
    EXPECT_EQ(focus(), box(2));
    // Other keys only type.
    QTest::keyClick(box(2), Qt::Key_7);
    EXPECT_EQ(box(2)->text(), "7");
    EXPECT_TRUE(box(2)->isEnabled());
    EXPECT_EQ(focus(), box(2));

    form->ShowOpakuj();
    answer(9, "5"); // set 1 again (counter 1), row 9 is 5 : 1
    answer(8, "4");
    EXPECT_EQ(focus(), box(1));
}

TEST_F(Delenie, AfterBoxNineTheFocusStaysWithThePageAndASpacePressesNothing)
{
    // A whole round typed where the focus is, all right: the reward shows after box 9.
    const Round set1 = delenieSet(1);
    for (int k = 1; k <= kRows; ++k) {
        ASSERT_EQ(focus(), box(k));
        QTest::keyClicks(focus(), QString::fromStdString(kv::plain(set1[k - 1].result)));
        QTest::keyClick(focus(), Qt::Key_Return);
    }
    ASSERT_FALSE(form->rewardButton()->isHidden());
    EXPECT_EQ(focus(), form->window());

    // Neither the reward game nor a new round: the Space reaches no button.
    QTest::keyClick(focus(), Qt::Key_Space);
    EXPECT_EQ(stub(kv::form::frmStartUp), nullptr);
    EXPECT_FALSE(box(1)->isEnabled());
    EXPECT_TRUE(form->nextRoundTimer()->isActive());
}

TEST_F(Delenie, WithNoOpenBoxToGoToTheFocusStaysWithThePage)
{
    answer(9, "5");
    answer(1, "2");
    box(8)->setFocus();
    answer(8, "4");
    EXPECT_EQ(focus(), form->window());
    QTest::keyClick(focus(), Qt::Key_Space);
    EXPECT_FALSE(box(1)->isEnabled()); // no new round
}

TEST_F(Delenie, AReleaseWithoutItsPressDoesNothing)
{
    // The Enter that closes a message box is released over the next box: that box stays open.
    QTest::keyRelease(box(4), Qt::Key_Return);
    EXPECT_TRUE(box(4)->isEnabled());
    EXPECT_EQ(form->rules().wrongCount(), 0);
    QTest::keyRelease(box(9), Qt::Key_1);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Delenie, BoxNineAnsweredFirstGradesAndArmsTheNextRound)
{
    answer(9, "5");
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(text(39), "1");
    EXPECT_FALSE(form->rewardButton()->isHidden());
    EXPECT_TRUE(form->nextRoundTimer()->isActive());
    EXPECT_EQ(form->nextRoundTimer()->interval(), 3000);
    EXPECT_EQ(kv::frame::results().VysledokDelenie, std::optional<double>(100.0));
    box(2)->setText("9");

    form->Timer1_Timer();
    EXPECT_FALSE(form->nextRoundTimer()->isActive());
    for (int k = 1; k <= kRows; ++k) {
        EXPECT_TRUE(box(k)->isEnabled());
        EXPECT_TRUE(box(k)->hasFrame());
        EXPECT_EQ(box(k)->text(), "");
    }
    for (int n = 1; n <= 27; ++n)
        EXPECT_FALSE(shown(n)) << n;
    // The unanswered boxes were not counted; counts, grade and reward stay.
    EXPECT_EQ(text(37), "1");
    EXPECT_EQ(text(38), "0");
    EXPECT_EQ(text(39), "1");
    EXPECT_FALSE(form->rewardButton()->isHidden());
    EXPECT_EQ(focus(), box(1));
}

TEST_F(Delenie, TypingIntoBoxNineBeforeAnyRightAnswer)
{
    QTest::keyClick(box(9), Qt::Key_1);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].prompt, kNoRightPrompt);
    EXPECT_EQ(dialogs.calls[0].style, 65600);
    EXPECT_EQ(dialogs.calls[0].title, kNoRightTitle);
    EXPECT_TRUE(box(9)->isEnabled());
    EXPECT_FALSE(form->nextRoundTimer()->isActive());

    // Enter answers it (1 is wrong for 5 : 1) and grades again: the message once more, nothing else.
    QTest::keyClick(box(9), Qt::Key_Return);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].prompt, kNoRightPrompt);
    EXPECT_EQ(text(38), "1");
    EXPECT_EQ(text(39), "");
    EXPECT_TRUE(form->rewardButton()->isHidden());
    EXPECT_TRUE(form->nextRoundTimer()->isActive());
    EXPECT_FALSE(kv::frame::results().VysledokDelenie.has_value());
}

TEST_F(Delenie, GradingTable)
{
    struct Case {
        int right, wrong;
        const char* grade;
        QColor colour;
        bool reward;
    };
    const Case cases[] = {
        {8, 1, "1", QColor(0, 255, 0), true},  {7, 2, "2", QColor(0, 0, 255), false},
        {4, 1, "1", QColor(0, 255, 0), true},  {1, 4, "4", QColor(255, 128, 255), false},
        {31, 8, "2", QColor(0, 0, 255), false}, {3, 3, "3", QColor(255, 255, 128), false},
        {1, 8, "5", QColor(255, 0, 0), false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // Rows 1 .. 8 of as many rounds as it takes; box 9, which grades, comes last.
        int row = 0;
        auto next = [&] {
            if (row == 8) {
                form->ShowOpakuj();
                row = 0;
            }
            return ++row;
        };
        for (int i = 0; i < c.right + c.wrong - 1; ++i) {
            const int k = next();
            const Problem& p = form->rules().problem(k);
            answer(k, i < c.right ? QString::number(p.result) : QStringLiteral("x"));
        }
        form->ShowOpakuj();
        answer(9, c.wrong > 0 ? QStringLiteral("x") : QStringLiteral("5"));
        EXPECT_EQ(text(39).toStdString(), c.grade) << c.right << "/" << c.wrong;
        EXPECT_EQ(backOf(form->label(39)), c.colour) << c.right << "/" << c.wrong;
        EXPECT_EQ(!form->rewardButton()->isHidden(), c.reward) << c.right << "/" << c.wrong;
        EXPECT_TRUE(dialogs.calls.empty());
        ASSERT_TRUE(kv::frame::results().VysledokDelenie.has_value());
        EXPECT_DOUBLE_EQ(*kv::frame::results().VysledokDelenie, 100.0 * c.right / (c.right + c.wrong));
    }
}

TEST_F(Delenie, OnlyWrongAnswersShowOnlyTheMessage)
{
    answer(1, "9");
    answer(9, "9");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, kNoRightTitle);
    EXPECT_EQ(text(39), "");
    EXPECT_TRUE(form->rewardButton()->isHidden());
    EXPECT_FALSE(kv::frame::results().VysledokDelenie.has_value());
}

TEST_F(Delenie, SetsOverTwoVisits)
{
    std::vector<std::vector<std::string>> rounds{operands()};
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(form->newProblemsButton(), Qt::LeftButton);
        rounds.push_back(operands());
    }
    EXPECT_EQ(rounds, (std::vector<std::vector<std::string>>{operandsOf(1), operandsOf(1), operandsOf(2),
                                                              operandsOf(3), operandsOf(3), operandsOf(1)}));
    // The counter stands at 1. Back to the menu: the menu shows, the window and its clock go, and
    // the instance is discarded.
    answer(1, "1");
    QTest::mouseClick(form->backButton(), Qt::LeftButton);
    ASSERT_NE(stub(kv::form::Uvod), nullptr);
    EXPECT_TRUE(stub(kv::form::Uvod)->isLoaded());
    EXPECT_FALSE(stub(kv::form::Hodiny)->isLoaded());
    EXPECT_EQ(kv::forms().find(kv::form::Delenie), nullptr);
    kv::forms().collectReleased();

    kv::forms().show(kv::form::Delenie);
    form = kv::forms().get<ExerciseForm>(kv::form::Delenie);
    EXPECT_EQ(operands(), operandsOf(1));
    EXPECT_EQ(text(37), "0");
    EXPECT_EQ(form->rules().rightCount(), 0);
    EXPECT_EQ(form->rules().aniFrame(), 0);
    QTest::mouseClick(form->newProblemsButton(), Qt::LeftButton);
    EXPECT_EQ(operands(), operandsOf(2));
}

TEST_F(Delenie, TheRepeatedSetIsCheckedAgainstItsOwnResults)
{
    for (int i = 0; i < 4; ++i)
        form->ShowOpakuj();
    EXPECT_EQ(operands(), operandsOf(3));
    answer(1, "2"); // 8 : 4
    EXPECT_TRUE(shown(1));
    answer(2, "1.0"); // 8 : 8
    EXPECT_TRUE(shown(5));
}

TEST_F(Delenie, NewProblemsCancelsAPendingRound)
{
    answer(9, "5");
    ASSERT_TRUE(form->nextRoundTimer()->isActive());
    QTest::mouseClick(form->newProblemsButton(), Qt::LeftButton);
    EXPECT_FALSE(form->nextRoundTimer()->isActive());
    EXPECT_EQ(text(37), "1");
    EXPECT_EQ(operands(), operandsOf(1)); // counter 1
}

TEST_F(Delenie, TheNextRoundWaitsForAMessageBoxToClose)
{
    answer(9, "5");
    ASSERT_TRUE(form->nextRoundTimer()->isActive());
    // The timer comes due while the empty-box message of row 1 is open.
    dialogs.onCall = [&](const kv::ScriptedDialogs::Call&) {
        form->Timer1_Timer();
        EXPECT_FALSE(box(1)->isEnabled()); // the round did not change under the message
    };
    answer(1, "");
    // The mark of row 1 went with the old round; the new round follows at once.
    EXPECT_EQ(text(38), "1");
    EXPECT_FALSE(shown(2));
    EXPECT_EQ(text(4), "");
    EXPECT_TRUE(box(1)->isEnabled());
    EXPECT_FALSE(form->nextRoundTimer()->isActive());
}

// A round gives box 1 the focus, and a button that loses the focus while held down drops its
// click: the round waits until the reward pressed just as it came due is released.
TEST_F(Delenie, TheNextRoundWaitsForAButtonHeldDown)
{
    answer(9, "5");
    QPushButton* reward = form->rewardButton();
    form->window()->activateWindow();
    QTest::mousePress(reward, Qt::LeftButton);
    ASSERT_TRUE(reward->isDown());
    form->Timer1_Timer();
    EXPECT_FALSE(box(9)->isEnabled()); // still the answered round
    EXPECT_TRUE(form->nextRoundTimer()->isActive());
    QTest::mouseRelease(reward, Qt::LeftButton);
    ASSERT_NE(stub(kv::form::frmStartUp), nullptr);
    EXPECT_TRUE(stub(kv::form::frmStartUp)->isLoaded());
    // The timer's next turn brings the round.
    form->Timer1_Timer();
    EXPECT_TRUE(box(9)->isEnabled());
    EXPECT_FALSE(form->nextRoundTimer()->isActive());
}

TEST_F(Delenie, RewardOpensTheFootballStartWindowAndUnloadTakesTheClock)
{
    answer(9, "5");
    QTest::mouseClick(form->rewardButton(), Qt::LeftButton);
    ASSERT_NE(stub(kv::form::frmStartUp), nullptr);
    EXPECT_TRUE(stub(kv::form::frmStartUp)->isLoaded());
    EXPECT_TRUE(form->isLoaded());

    // Unloading from outside (the report card does so) discards the instance too.
    kv::forms().unload(kv::form::Delenie);
    EXPECT_FALSE(stub(kv::form::Hodiny)->isLoaded());
    EXPECT_EQ(kv::forms().find(kv::form::Delenie), nullptr);
    EXPECT_TRUE(stub(kv::form::frmStartUp)->isLoaded()); // the game stays
}

// The book animation, built on a configuration pointing at a given file.
class BookAnimationTest : public ::testing::Test {
protected:
    void SetUp() override { registerOnce(); }
    void TearDown() override
    {
        kv::forms().release(kv::form::Hodiny);
        kv::forms().collectReleased();
    }

    std::unique_ptr<ExerciseForm> open(const QString& file)
    {
        ExerciseConfig c = delenieConfig();
        c.formName = "BookTest";
        c.unloadReleases = false;
        c.animationFile = file;
        auto f = std::make_unique<ExerciseForm>(std::move(c));
        f->load();
        return f;
    }
    static bool allWhite(const QImage& img)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) != QColor(Qt::white))
                    return false;
        return true;
    }
    // Ticks n times and checks the window works as usual.
    void tickAndCheckBoxStaysWhite(ExerciseForm& f)
    {
        ASSERT_NE(f.animation(), nullptr);
        for (int i = 0; i < 12; ++i)
            f.Timer3_Timer();
        EXPECT_TRUE(allWhite(f.animation()->canvas()));
        EXPECT_EQ(f.label(1)->text(), "1");
    }
    QTemporaryDir dir;
};

TEST_F(BookAnimationTest, DrawsTheGeneratedBookThroughItsMaskWithoutClearing)
{
    const QString path = qEnvironmentVariable("KVADRIK_BIN_DIR") + QStringLiteral("/kniha.ANI");
    if (!QFile::exists(path))
        GTEST_SKIP() << "kniha.ANI has not been generated";
    const std::vector<QImage> frames = loadAnimation(path);
    ASSERT_EQ(frames.size(), 11u);
    for (const QImage& f : frames)
        ASSERT_FALSE(f.isNull());

    auto form = open(path);
    const QImage before = form->animation()->canvas();
    EXPECT_TRUE(allWhite(before));
    form->Timer3_Timer();
    EXPECT_EQ(form->rules().aniFrame(), 1);
    const QImage one = form->animation()->canvas();
    EXPECT_FALSE(allWhite(one.copy(0, 0, 32, 32)));
    EXPECT_TRUE(allWhite(one.copy(32, 0, one.width() - 32, one.height())));

    // Each frame goes over what the earlier ones left: compose them the same way by hand.
    QImage expected = before;
    {
        QPainter p(&expected);
        for (int i = 0; i < 12; ++i)
            p.drawImage(QRect(0, 0, 32, 32), frames[size_t(i % 11)]);
    }
    for (int i = 1; i < 12; ++i)
        form->Timer3_Timer();
    EXPECT_EQ(form->rules().aniFrame(), 1); // 0 .. 10, then 0 again
    EXPECT_EQ(form->animation()->canvas(), expected);
    form->unload();
}

TEST_F(BookAnimationTest, AMissingFileLeavesTheBoxWhite)
{
    auto form = open(dir.filePath(QStringLiteral("kniha.ANI")));
    tickAndCheckBoxStaysWhite(*form);
    form->unload();
}

TEST_F(BookAnimationTest, MalformedFilesLeaveTheBoxWhite)
{
    std::vector<QByteArray> cases = {
        QByteArray(),
        QByteArray("not an animated cursor"),
        QByteArray("RIFF\x04\x00\x00\x00" "ACON", 12),
        // A header chunk that claims far more than the file holds.
        QByteArray("RIFF\xff\xff\x00\x00" "ACON" "anih\xff\xff\x00\x00" "\x24\x00\x00\x00", 24),
        QByteArray(4096, '\xff'),
    };
    // The real book cut off in the middle of its frames.
    QFile book(qEnvironmentVariable("KVADRIK_BIN_DIR") + QStringLiteral("/kniha.ANI"));
    if (book.open(QIODevice::ReadOnly)) {
        const QByteArray whole = book.readAll();
        cases.push_back(whole.left(whole.size() / 2));
    }
    int n = 0;
    for (const QByteArray& bytes : cases) {
        const QString path = dir.filePath(QStringLiteral("bad%1.ani").arg(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EXPECT_TRUE(loadAnimation(path).empty()) << n;
        auto form = open(path);
        tickAndCheckBoxStaysWhite(*form);
        form->unload();
    }
}

TEST_F(Delenie, ACloseRequestFromTheWindowSystemChangesNothing)
{
    QWidget* w = form->window();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(kv::forms().isLoaded(kv::form::Delenie));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(kv::forms().isLoaded(kv::form::Hodiny));
}
