// The chained sums: the two "Kalkulačka" buttons that jump away from the pointer and do nothing
// else, and the back button that closes the falling-blocks game as well.
#include "six_forms_support.h"

#include "platform/form_names.h"
#include "platform/ui.h"

#include <QPushButton>
#include <QTest>

using namespace six;

namespace {

class Velkecisla : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        ASSERT_TRUE(open(kv::form::Velkecisla));
        left = child<QPushButton>("Command4");
        right = child<QPushButton>("Command5");
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
    }
    // Which page shows its button: 'L' or 'R' ('?' when not exactly one does).
    char visible() const
    {
        if (left->isHidden() == right->isHidden())
            return '?';
        return left->isHidden() ? 'R' : 'L';
    }
    void reach(QPushButton* b) { QTest::mouseMove(b, b->rect().center()); }

    QPushButton* left = nullptr;
    QPushButton* right = nullptr;
};

} // namespace

TEST_F(Velkecisla, TheKalkulackaButtonsStandOnBothPages)
{
    EXPECT_EQ(left->text(), "Kalkulačka");
    EXPECT_EQ(right->text(), "Kalkulačka");
    EXPECT_EQ(left->geometry(), kv::twipsRect(1200, 5760, 1095, 375));
    EXPECT_EQ(right->geometry(), kv::twipsRect(5760, 5760, 1095, 375));
    EXPECT_EQ(visible(), 'R');
}

TEST_F(Velkecisla, TheButtonJumpsWhenThePointerReachesIt)
{
    // Start the pointer on the page, away from both buttons.
    QTest::mouseMove(form->window(), QPoint(kv::twips(4000), kv::twips(3000)));
    reach(right);
    EXPECT_EQ(visible(), 'L');
    reach(left);
    EXPECT_EQ(visible(), 'R');
    reach(right);
    EXPECT_EQ(visible(), 'L');

    // A new round leaves it where it is; the next load starts on the right page again.
    QTest::mouseClick(form->newProblemsButton(), Qt::LeftButton);
    EXPECT_EQ(visible(), 'L');
    kv::forms().unload(kv::form::Velkecisla);
    ASSERT_TRUE(open(kv::form::Velkecisla));
    left = child<QPushButton>("Command4");
    right = child<QPushButton>("Command5");
    EXPECT_EQ(visible(), 'R');
}

TEST_F(Velkecisla, ClicksAndKeysOnAKalkulackaButtonDoNothing)
{
    answer(1, QString::number(shownAnswer(1)));
    const QString problems = form->label(1)->text() + form->label(5)->text();
    for (QPushButton* b : {right, left}) {
        // Make `b` the visible one without the pointer: the twin was reached last time round.
        if (b->isHidden())
            reach(b == left ? right : left);
        ASSERT_FALSE(b->isHidden());
        b->setFocus();
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::keyClick(b, Qt::Key_Space);
        QTest::keyClick(b, Qt::Key_Return);
        QTest::keyClick(b, Qt::Key_Enter);
        EXPECT_FALSE(b->isHidden());
        EXPECT_EQ(visible(), b == left ? 'L' : 'R');
        EXPECT_TRUE(form->isLoaded());
        EXPECT_EQ(form->label(1)->text() + form->label(5)->text(), problems);
        EXPECT_EQ(form->rules().rightCount(), 1);
        EXPECT_EQ(form->rules().wrongCount(), 0);
        EXPECT_FALSE(kv::forms().isLoaded(kv::form::Uvod));
        EXPECT_TRUE(dialogs.calls.empty());
    }
}

TEST_F(Velkecisla, TheBackButtonClosesTheFallingBlocksGameToo)
{
    // Not there yet: the back button works as usual and makes no game.
    QTest::mouseClick(form->backButton(), Qt::LeftButton);
    EXPECT_EQ(kv::forms().find(kv::form::frmTumblix), nullptr);
    EXPECT_TRUE(kv::forms().isLoaded(kv::form::Uvod));
    EXPECT_EQ(kv::forms().find(kv::form::Velkecisla), nullptr);

    // Open: unloaded, then its instance discarded, before this window goes.
    kv::test::addRecordingForm(kv::form::frmTumblix);
    kv::forms().show(kv::form::frmTumblix);
    ASSERT_TRUE(open(kv::form::Velkecisla));
    kv::forms().unload(kv::form::Uvod);
    kv::test::formJournal().clear();
    QTest::mouseClick(form->backButton(), Qt::LeftButton);
    EXPECT_EQ(kv::forms().find(kv::form::frmTumblix), nullptr);
    ASSERT_GE(kv::test::formJournal().size(), 3u);
    EXPECT_EQ(kv::test::formJournal()[0], "load Uvod");
    EXPECT_EQ(kv::test::formJournal()[1], "unload frmTumblix");
    EXPECT_EQ(kv::test::formJournal()[2], "unload Hodiny");

    // Registered but never opened: nothing is created.
    ASSERT_TRUE(open(kv::form::Velkecisla));
    QTest::mouseClick(form->backButton(), Qt::LeftButton);
    EXPECT_EQ(kv::forms().find(kv::form::frmTumblix), nullptr);
    EXPECT_EQ(kv::forms().find(kv::form::Velkecisla), nullptr);
}
