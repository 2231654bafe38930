#include "delenie.h"

#include "exercises/core/delenie_sets.h"

#include "frame/result_store.h"

namespace kv::exercises {

namespace {
const QString kRewardTip = QStringLiteral(" Minifutbal ");
const QString kGradeTip = QStringLiteral(" Priebežné hodnotenie ");
} // namespace

ExerciseConfig delenieConfig()
{
    ExerciseConfig c;
    c.formName = "Delenie";
    c.rules.problems = delenieProblems();
    c.rules.store = [](double p) { kv::results().VysledokDelenie = p; };
    c.rewardForm = "frmStartUp";
    c.rewardTip = kRewardTip;
    c.rewardPicture = QStringLiteral("reward_football");
    c.gradeTip = kGradeTip;
    c.unloadReleases = true;
    c.backReleases = true;
    return c;
}

} // namespace kv::exercises
