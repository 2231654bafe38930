/*
 * Configures the multiplication-table window: problems drawn each round, the puzzle as reward,
 * renamed buttons and its own wrong-answer colour; right and wrong tips keep ExerciseConfig's
 * values.
 */
#include "exercises/forms/nasobilka.h"

#include "exercises/core/generators.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include "frame/core/result_store.h"

namespace kv::exercises {

namespace {
// What the child reads.
const QString kRewardTip = QStringLiteral(" Zavid ");
const QString kGradeTip = QStringLiteral(" Priebežné hodnotenie ");
} // namespace

ExerciseConfig nasobilkaConfig()
{
    ExerciseConfig c;
    c.formName = form::Nasobilka;
    c.rules.problems = generatedEachRound(generateNasobilka);
    c.rules.store = [](double p) { frame::results().VysledokNasobilka = p; };
    c.rewardForm = form::frmPuzzle;
    c.rewardTip = kRewardTip;
    // This window's buttons are numbered differently: reward, new problems, back.
    c.names.reward = QStringLiteral("Command3");
    c.names.newProblems = QStringLiteral("Command4");
    c.names.back = QStringLiteral("Command5");
    c.gradeTip = kGradeTip;
    c.wrongText = rgb(192, 0, 0);
    c.operatorPoints = 9.75;
    c.foot.animation = {3840, 6840, 615, 495};
    // Unloading keeps the instance, but the back button releases it, so a later opening builds a
    // new form from this configuration.
    c.unloadReleases = false;
    c.backReleases = true;
    return c;
}

} // namespace kv::exercises
