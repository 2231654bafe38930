/*
 * Builds the configurations of the small and large sum windows. Each function starts from a
 * default ExerciseConfig and sets only what differs, so any field it leaves alone keeps whatever
 * ExerciseConfig starts with.
 */
#include "exercises/forms/mala_velka.h"

#include "exercises/core/generators.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include "frame/core/result_store.h"

namespace kv::exercises {

namespace {
// What the child reads.
const QString kMalaRewardTip = QStringLiteral(" Bludisko ");
const QString kMalaGradeTip = QStringLiteral(" Priebežné hodnotenie  ");
const QString kVelkaRewardTip = QStringLiteral(" Klavír ");
// Differs from the small window's grade tip only by one trailing space, so the two are kept apart.
const QString kVelkaGradeTip = QStringLiteral(" Priebežné hodnotenie ");
const QString kRightTip = QStringLiteral(" Vypočítaných príkladov ");
const QString kWrongTip = QStringLiteral(" Nevypočítaných príkladov ");
} // namespace

ExerciseConfig malaConfig()
{
    ExerciseConfig c;
    c.formName = form::Mala;
    c.rules.problems = generatedEachRound(generateMala);
    // The percentage is stored as a double, not cut to a whole number as the riddles' is.
    c.rules.store = [](double p) { frame::results().VysledokMala = p; };
    c.rewardForm = form::Bludisko;
    c.rewardTip = kMalaRewardTip;
    c.rewardBack = rgb(0, 192, 0);
    c.gradeColours = {rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 255), rgb(255, 0, 0), rgb(255, 0, 0)};
    c.gradeTip = kMalaGradeTip;
    c.rightTip = kRightTip;
    c.wrongTip = kWrongTip;
    // Only the third row (index 2) has its correction tick moved.
    c.rows[2].correctionTick.top = 1560;
    c.foot.reward = {4920, 6600, 615, 615};
    c.foot.grade = {1920, 6840, 615, 495};
    c.foot.animation = {3840, 6840, 855, 495};
    return c;
}

// Sets no grade colours and no right or wrong tips, so the large window shows ExerciseConfig's own
// values for them.
ExerciseConfig velkaConfig()
{
    ExerciseConfig c;
    c.formName = form::Velka;
    c.rules.problems = generatedEachRound(generateVelka);
    c.rules.store = [](double p) { frame::results().VysledokVelka = p; };
    c.rewardForm = form::Klavir;
    c.rewardTip = kVelkaRewardTip;
    c.gradeTip = kVelkaGradeTip;
    c.foot.reward = {4920, 6720, 615, 615};
    // The grade box starts at 2040, where the small window's starts at 1920.
    c.foot.grade = {2040, 6840, 615, 495};
    c.foot.animation = {3840, 6840, 615, 495};
    return c;
}

} // namespace kv::exercises
