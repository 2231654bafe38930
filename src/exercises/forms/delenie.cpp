/*
 * Builds the division exercise's configuration: its problem sets, a writer that puts the value it
 * gets into the shared results, the start-up form as reward, and release of the instance on both
 * unload and back.
 */
#include "exercises/forms/delenie.h"

#include "exercises/core/delenie_sets.h"

#include "frame/core/result_store.h"
#include "platform/form_names.h"

namespace kv::exercises {

namespace {
const QString kRewardTip = QStringLiteral(" Minifutbal ");
const QString kGradeTip = QStringLiteral(" Priebežné hodnotenie ");
} // namespace

ExerciseConfig delenieConfig()
{
    ExerciseConfig c;
    c.formName = form::Delenie;
    c.rules.problems = delenieProblems();
    // Writes the value it is given into the shared results' VysledokDelenie field.
    c.rules.store = [](double p) { frame::results().VysledokDelenie = p; };
    c.rewardForm = form::frmStartUp;
    c.rewardTip = kRewardTip;
    c.gradeTip = kGradeTip;
    c.unloadReleases = true;
    c.backReleases = true;
    return c;
}

} // namespace kv::exercises
