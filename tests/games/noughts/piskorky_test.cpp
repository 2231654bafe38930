/*
 * Tests the noughts-and-crosses form through its widgets. SetUp registers the forms, shows the
 * Piskorky form and keeps its window; the helpers read the nine cell labels and the buttons by
 * object name, and click cells the way a child would. The computer's replies arrive later from the
 * event loop, so settle() waits for them. ScriptedDraws supplies the random numbers behind each
 * reply, and ScriptedDialogs records every message box. TearDown releases the form and collects
 * it, so each test starts with empty counters.
 */
#include "games/noughts/forms/piskorky.h"
#include "games/noughts/forms/register.h"
#include "platform/form_names.h"
#include "platform/dialogs.h"
#include "platform/rnd.h"
#include "platform/ui.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Expected both as the window caption and as the title of every result message.
const QString kTitle = QStringLiteral("Piškôrky");

class PiskorkyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration comes before show, so the registry has an entry to build the form from.
        kv::noughts::registerForms();
        kv::forms().show(kv::form::Piskorky);
        form = kv::forms().get<kv::noughts::Piskorky>(kv::form::Piskorky);
        // ASSERT in SetUp ends the test here, so no helper dereferences a null form or window.
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->isLoaded());
        window = form->window();
    }

    void TearDown() override
    {
        // Release followed by collection drops the form; the close test shows that a new form
        // starts again at zero wins and losses.
        kv::forms().release(kv::form::Piskorky);
        kv::forms().collectReleased();
    }

    // Cells are labels named s0 to s8; the board strings below list them in that order.
    QLabel* cell(int i) const { return window->findChild<QLabel*>(QStringLiteral("s%1").arg(i)); }
    QLabel* label(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString board() const
    {
        // Builds a nine-character string with "." for an empty cell and the cell's text otherwise.
        // After a cross on cell 4 and a reply on cell 0 it reads "O...X....".
        QString s;
        for (int i = 0; i < 9; ++i)
            s += cell(i)->text().isEmpty() ? QStringLiteral(".") : cell(i)->text();
        return s;
    }
    // Lets the event loop turn until the game has nothing more to do.
    bool settle() const
    {
        // qWaitFor keeps processing events and polls the condition for up to 2000 ms. It returns
        // false on timeout, so every caller wraps it in ASSERT_TRUE.
        return QTest::qWaitFor([this] { return !form->game().tickDue(); }, 2000);
    }
    void click(int i) const { QTest::mouseClick(cell(i), Qt::LeftButton); }

    // Records each dialog call with its prompt, style and title; the onCall hook runs while the
    // call is in progress.
    kv::ScriptedDialogs dialogs;
    kv::noughts::Piskorky* form = nullptr;
    QWidget* window = nullptr;
};

TEST_F(PiskorkyTest, OpensAtItsLayoutWithEmptyBoardAndZeroCounters)
{
    EXPECT_EQ(window->windowTitle(), kTitle);
    // Sizes and positions are given in twips and converted to pixels by kv::twips and
    // kv::twipsRect.
    EXPECT_EQ(window->size(), QSize(kv::twips(4200), kv::twips(2595)));
    EXPECT_EQ(cell(0)->geometry(), kv::twipsRect(240, 120, 615, 615));
    EXPECT_EQ(cell(5)->geometry(), kv::twipsRect(1800, 960, 615, 615));
    EXPECT_EQ(cell(7)->geometry(), kv::twipsRect(1080, 1800, 615, 615));
    EXPECT_EQ(board(), QStringLiteral("........."));
    EXPECT_EQ(button("Command1")->text(), QStringLiteral("Nová hra"));
    EXPECT_EQ(button("Command1")->geometry(), kv::twipsRect(2760, 240, 975, 375));
    EXPECT_EQ(button("Command2")->text(), QStringLiteral("Koniec"));
    EXPECT_EQ(button("Command2")->geometry(), kv::twipsRect(2760, 840, 975, 375));
    // "Koniec" comes first in the tab order.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(button("Command2")->hasFocus());
    // Tab is sent to whichever widget has focus, so this checks the tab order rather than a fixed
    // widget.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(button("Command1")->hasFocus());
    EXPECT_EQ(label("Label1_0")->text(), QStringLiteral("Výhry"));
    EXPECT_EQ(label("Label1_1")->text(), QStringLiteral("Prehry"));
    EXPECT_EQ(label("Label1_2")->text(), QStringLiteral("0"));
    EXPECT_EQ(label("Label1_3")->text(), QStringLiteral("0"));
    EXPECT_EQ(cell(0)->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    EXPECT_EQ(label("Label1_2")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(label("Label1_3")->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // The grabbed window is probed pixel by pixel: the corner, a point on the red grid and a point
    // on the yellow divider.
    const QImage image = window->grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(kv::twips(840), kv::twips(1300)), QColor(255, 0, 0)); // grid
    EXPECT_EQ(image.pixelColor(kv::twips(3240), kv::twips(2000)), QColor(255, 255, 0)); // divider
}

TEST_F(PiskorkyTest, ClickShowsTheCrossAndTheReplyFollowsFromTheEventLoop)
{
    // A draw of 0.0 makes the computer pick the first empty cell, which is cell 0 here.
    // usedUpExactly fails if a draw is left over or one too many is taken.
    kv::ScriptedDraws draws({0.0f}); // the first empty cell
    click(4);
    EXPECT_EQ(board(), QStringLiteral("....X...."));
    // The reply is still pending, so this click must not place a mark.
    click(8); // the computer's turn: ignored
    EXPECT_EQ(board(), QStringLiteral("....X...."));
    ASSERT_TRUE(settle());
    EXPECT_EQ(board(), QStringLiteral("O...X...."));
    EXPECT_TRUE(draws.usedUpExactly());
    // Both cells are taken. Neither click may start a reply, which tickDue confirms.
    click(0); // the computer's nought
    click(4); // the child's own cross
    EXPECT_FALSE(form->game().tickDue());
    EXPECT_EQ(board(), QStringLiteral("O...X...."));
}

struct GameCase {
    const char* name;
    std::vector<int> clicks;
    // Two values are enough for each of the listed games; usedUpExactly checks that exactly two
    // are taken.
    std::vector<float> draws; // the computer's two random answers
    QString board;
    QString prompt;
    // Compared as a number with the style recorded for the result message.
    int style;
    // Indices from 0 to 7 of the strokes that are shown while the message is open.
    std::vector<int> strokes;
    const char* wins;
    const char* losses;
};

class PiskorkyEndings : public PiskorkyTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(PiskorkyEndings, FullGameEndsWithItsMessageThenTheCounter)
{
    const GameCase& c = GetParam();
    kv::ScriptedDraws draws(c.draws);
    QString countersDuringMessage;
    std::vector<int> strokesDuringMessage;
    // Runs while the result message is open. It captures the counters and the visible strokes at
    // that moment, so the test can tell that strokes are drawn before the message and the counters
    // change only after it.
    dialogs.onCall = [&](const kv::ScriptedDialogs::Call&) {
        countersDuringMessage = label("Label1_2")->text() + label("Label1_3")->text();
        auto* w = static_cast<kv::noughts::PiskorkyWindow*>(window);
        for (int k = 0; k < 8; ++k)
            if (w->strokeShown(k))
                strokesDuringMessage.push_back(k);
    };
    // Each cross is followed by settle(), so the computer's reply lands before the next click.
    for (int i : c.clicks) {
        click(i);
        ASSERT_TRUE(settle());
    }
    EXPECT_TRUE(draws.usedUpExactly());
    EXPECT_EQ(board(), c.board);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].prompt, c.prompt);
    EXPECT_EQ(dialogs.calls[0].style, c.style);
    EXPECT_EQ(dialogs.calls[0].title, kTitle);
    // "00" is the two counters joined, so neither has changed while the message is up.
    EXPECT_EQ(countersDuringMessage, QStringLiteral("00"));
    EXPECT_EQ(strokesDuringMessage, c.strokes);
    EXPECT_EQ(label("Label1_2")->text(), QString::fromLatin1(c.wins));
    EXPECT_EQ(label("Label1_3")->text(), QString::fromLatin1(c.losses));

    // After the result the board takes no more moves.
    for (int i = 0; i < 9; ++i)
        click(i);
    EXPECT_EQ(board(), c.board);
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

// Each game is named after its case. "won" ends with crosses on 0, 3, 6 and 2, 4, 6, so two
// strokes are expected. "lost" ends with noughts on 2, 4, 6, giving one stroke. "draw" fills the
// board with no stroke, and both counters stay at 0.
INSTANTIATE_TEST_SUITE_P(
    Endings, PiskorkyEndings,
    ::testing::Values(
        GameCase{"won", {0, 2, 4, 3, 6}, {0.0625f, 0.75f}, QStringLiteral("XOXXXOXOO"),
                 QStringLiteral("Výborne!\r\n Vyhral si."), 64, {3, 7}, "1", "0"},
        GameCase{"lost", {0, 5, 7}, {0.4375f, 0.5833f}, QStringLiteral("X.O.OXOX."),
                 QStringLiteral("Prehral si.\r\n Nevadí, skús to znova!"), 64, {7}, "0", "1"},
        GameCase{"draw", {0, 2, 4, 5, 7}, {0.0625f, 0.0833f}, QStringLiteral("XOXOXXOXO"),
                 QStringLiteral("Si úplne slabý hráč!\r\nUž to radšej vzdaj a venuj sa matematike."), 48, {},
                 "0", "0"}),
    [](const ::testing::TestParamInfo<GameCase>& game) { return std::string(game.param.name); });

TEST_F(PiskorkyTest, WinningStrokeIsDrawnInYellow)
{
    // Same clicks and draws as the "won" case.
    kv::ScriptedDraws draws({0.0625f, 0.75f});
    for (int i : {0, 2, 4, 3, 6}) {
        click(i);
        ASSERT_TRUE(settle());
    }
    const QImage image = window->grab().toImage();
    // On the left column's stroke, between the cells' marks.
    EXPECT_EQ(image.pixelColor(kv::twips(360), 61), QColor(255, 255, 0));
}

TEST_F(PiskorkyTest, NewGameDropsThePendingReplyAndKeepsTheCounters)
{
    {
        // The "lost" game. The block scope ends the draw script before the next one is created.
        kv::ScriptedDraws draws({0.4375f, 0.5833f});
        for (int i : {0, 5, 7}) {
            click(i);
            ASSERT_TRUE(settle());
        }
    }
    ASSERT_EQ(label("Label1_3")->text(), QStringLiteral("1"));

    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    EXPECT_EQ(board(), QStringLiteral("........."));
    // New game also hides the stroke from the finished game.
    EXPECT_FALSE(static_cast<kv::noughts::PiskorkyWindow*>(window)->strokeShown(7));

    // An empty script: any draw would count as an overdraw. So usedUpExactly later proves that the
    // dropped reply never ran.
    kv::ScriptedDraws none({});
    click(4);
    QTest::mouseClick(button("Command1"), Qt::LeftButton); // before the reply comes
    // Gives the event loop time in which a pending reply could still fire.
    QTest::qWait(20);
    EXPECT_EQ(board(), QStringLiteral("........."));
    EXPECT_TRUE(none.usedUpExactly());
    EXPECT_EQ(label("Label1_2")->text(), QStringLiteral("0"));
    EXPECT_EQ(label("Label1_3")->text(), QStringLiteral("1"));
    // The single call is the loss message from the first game.
    EXPECT_TRUE(dialogs.calls.size() == 1u);
}

TEST_F(PiskorkyTest, CloseReleasesSoTheNextOpeningStartsAtZero)
{
    {
        kv::ScriptedDraws draws({0.4375f, 0.5833f});
        for (int i : {0, 5, 7}) {
            click(i);
            ASSERT_TRUE(settle());
        }
    }
    ASSERT_EQ(label("Label1_3")->text(), QStringLiteral("1"));

    // The second button closes the form. It is then neither loaded nor findable, and collection
    // frees it before the reopen.
    QTest::mouseClick(button("Command2"), Qt::LeftButton);
    EXPECT_FALSE(kv::forms().isLoaded(kv::form::Piskorky));
    EXPECT_EQ(kv::forms().find(kv::form::Piskorky), nullptr);
    kv::forms().collectReleased();

    kv::forms().show(kv::form::Piskorky);
    form = kv::forms().get<kv::noughts::Piskorky>(kv::form::Piskorky);
    window = form->window();
    EXPECT_EQ(label("Label1_2")->text(), QStringLiteral("0"));
    EXPECT_EQ(label("Label1_3")->text(), QStringLiteral("0"));
    EXPECT_EQ(board(), QStringLiteral("........."));
}

} // namespace
