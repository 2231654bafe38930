#include "exercises/forms/zatvorky.h"

#include "exercises/core/generators.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include "frame/core/result_store.h"

namespace kv::exercises {

namespace {
// What the child reads.
const QString kRewardTip = QStringLiteral(" Minifutbal ");
const QString kGradeTip = QStringLiteral(" Priebežné hodnotenie  ");
const QString kRightTip = QStringLiteral(" Vypočítaných príkladov ");
const QString kWrongTip = QStringLiteral(" Nevypočítaných príkladov ");
} // namespace

ExerciseConfig zatvorkyConfig()
{
    ExerciseConfig c;
    c.formName = form::Zatvorky;
    c.rules.problems = generatedEachRound(generateZatvorky);
    c.rules.store = [](double p) { frame::results().VysledokZatvorky = p; };
    c.rewardForm = form::frmStartUp;
    c.rewardTip = kRewardTip;
    c.gradeTip = kGradeTip;
    c.rightTip = kRightTip;
    c.wrongTip = kWrongTip;
    // One label holds the whole problem, from the left margin to the equals sign.
    c.rows = wholeProblemRows(600, 2775, 2895);
    c.rows[2].correctionTick.top = 1560;
    c.foot.reward = {5040, 6720, 615, 615};
    c.foot.grade = {1920, 6840, 615, 495};
    c.foot.animation = {3840, 6840, 855, 495};
    c.unloadReleases = false;
    // The football windows stay open when this window goes.
    c.backReleases = true;
    return c;
}

} // namespace kv::exercises
