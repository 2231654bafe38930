#include "exercises/forms/velkecisla.h"

#include "exercises/core/generators.h"
#include "exercises/core/kalkulacka_pair.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include "frame/core/result_store.h"

#include <QEvent>
#include <QPushButton>

namespace kv::exercises {

namespace {
// What the child reads.
const QString kRewardTip = QStringLiteral(" Stavix ");
const QString kGradeTip = QStringLiteral(" Priebežné hodnotenie  ");
const QString kRightTip = QStringLiteral(" Vypočítaných príkladov ");
const QString kWrongTip = QStringLiteral(" Nevypočítaných príkladov ");
const QString kKalkulacka = QStringLiteral("Kalkulačka");


using Page = KalkulackaPair::Page;

// Shows whichever "Kalkulačka" button the pair says and moves it on when the pointer reaches it.
// Clicks and keys are not connected to anything: the buttons never do more than jump.
class KalkulackaButtons : public QObject {
public:
    KalkulackaButtons(QPushButton* left, QPushButton* right, QObject* parent)
        : QObject(parent), left_(left), right_(right)
    {
        for (QPushButton* b : {left_, right_}) {
            b->setMouseTracking(true);
            b->installEventFilter(this);
        }
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove) {
            const Page page = watched == left_ ? Page::Left : Page::Right;
            if (pair_.visible() == page) {
                pair_.pointerOver(page);
                apply();
            }
        }
        return false;
    }

private:
    void apply()
    {
        left_->setVisible(pair_.visible() == Page::Left);
        right_->setVisible(pair_.visible() == Page::Right);
    }

    QPushButton* left_;
    QPushButton* right_;
    KalkulackaPair pair_; // made with the window: the right-page button after each load
};

void addKalkulacka(ExerciseForm&, QWidget* window)
{
    auto make = [&](const QString& name, int left) {
        auto* b = new QPushButton(kKalkulacka, window);
        b->setObjectName(name);
        b->setGeometry(twipsRect(left, 5760, 1095, 375));
        b->setFont(kv::font(Face::SansSerif, 8.25));
        return b;
    };
    QPushButton* left = make(QStringLiteral("Command4"), 1200);
    QPushButton* right = make(QStringLiteral("Command5"), 5760);
    new KalkulackaButtons(left, right, window);
}
} // namespace

ExerciseConfig velkecislaConfig()
{
    ExerciseConfig c;
    c.formName = form::Velkecisla;
    c.rules.problems = generatedEachRound(generateVelkecisla);
    c.rules.store = [](double p) { frame::results().VysledokVelkecisla = p; };
    c.rewardForm = form::frmTumblix;
    c.rewardTip = kRewardTip;
    c.gradeTip = kGradeTip;
    c.rightTip = kRightTip;
    c.wrongTip = kWrongTip;
    // One label holds the whole problem; there is no operator or second operand.
    c.rows = wholeProblemRows(1080, 2295, 2295);
    c.rows[2].correctionTick.top = 1560;
    c.foot.reward = {4920, 6720, 615, 615};
    c.foot.grade = {1920, 6840, 615, 495};
    c.foot.animation = {3840, 6840, 855, 495};
    c.unloadReleases = false;
    c.backReleases = true;
    c.addControls = addKalkulacka;
    // The falling-blocks game goes with this window, and its next opening starts a fresh game.
    c.beforeBackUnload = [](ExerciseForm&) {
        kv::forms().unload(form::frmTumblix);
        kv::forms().release(form::frmTumblix);
    };
    return c;
}

} // namespace kv::exercises
