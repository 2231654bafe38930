#include "exercises/forms/hadanka.h"

#include "exercises/core/generators.h"
#include "exercises/core/hadanka_grading.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include "frame/core/result_store.h"

namespace kv::exercises {

namespace {
// What the child reads.
const QString kRewardTip = QStringLiteral("Piškôrky");
const QString kGradeTip = QStringLiteral(" Priebežné hodnotenie  ");
const QString kRightTip = QStringLiteral(" Vypočítaných príkladov ");
const QString kWrongTip = QStringLiteral(" Nevypočítaných príkladov ");

// Label numbers of each row: first operand, operator, second operand, right-hand side. The row
// whose box replaces an operand has no label for it (0).
struct RowLabels {
    int first, op, second, sum;
};
constexpr RowLabels kRowLabels[kRows] = {
    {1, 2, 0, 3},    {0, 6, 5, 7},    {9, 10, 0, 11},  {0, 14, 15, 13}, {0, 18, 19, 17},
    {21, 22, 0, 23}, {25, 26, 0, 27}, {31, 30, 0, 29}, {33, 34, 0, 35},
};

QString labelName(int n) { return QStringLiteral("Label%1").arg(n); }
} // namespace

std::array<RowLayout, kRows> hadankaRows()
{
    std::array<RowLayout, kRows> rows = templateRows();
    for (int k = 1; k <= kRows; ++k) {
        const int t = 360 + 600 * (k - 1);
        const RowLabels& n = kRowLabels[k - 1];
        RowLayout& r = rows[k - 1];
        const int boxHeight = r.box.height;
        r.op = {{2040, t, 375, 375}, labelName(n.op)};
        r.equalsLeft = 4200;
        r.sum = {{4680, t, 615, 375}, labelName(n.sum)};
        if (n.first == 0) {
            r.first = {};
            r.second = {{2640, t, 615, 375}, labelName(n.second)};
            r.box = {720, t, 735, boxHeight};
            r.tick = {1440, t - 60, 480, 480};
            r.cross = {1440, t - 60, 480, 480};
        } else {
            r.first = {{1080, t, k == 1 ? 375 : 495, 375}, labelName(n.first)};
            r.second = {};
            r.box = {2520, t, 735, boxHeight};
            r.tick = {3360, t - 60, 480, 480};
            r.cross = {3240, t - 60, 480, 480};
        }
    }
    // Row 8 has its marks on the left of its box.
    rows[7].tick = {1440, 4440, 480, 480};
    rows[7].cross = {1440, 4560, 480, 480};
    return rows;
}

ExerciseConfig hadankaConfig()
{
    ExerciseConfig c;
    c.formName = form::Hadanka;
    c.rules.problems = generatedEachRound(generateHadanka);
    // A whole percentage, rounded half to even; grade and reward follow the rounded value.
    c.rules.percent = [](std::int64_t right, std::int64_t answered) {
        return double(hadankaPercent(right, answered).value_or(0));
    };
    c.rules.store = [](double p) { frame::results().VysledokHadanka = static_cast<std::int16_t>(p); };
    c.rewardForm = form::Piskorky;
    c.rewardTip = kRewardTip;
    c.rewardBack = rgb(0, 192, 0);
    c.names.animationTimer = QStringLiteral("Timer2");
    c.gradeColours = {rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 255), rgb(255, 0, 0), rgb(255, 0, 0)};
    c.gradeTip = kGradeTip;
    c.rightTip = kRightTip;
    c.wrongTip = kWrongTip;
    c.rows = hadankaRows();
    c.foot.grade = {1920, 6840, 615, 495};
    c.foot.reward = {4920, 6720, 615, 615};
    c.foot.animation = {3840, 6840, 855, 495};
    // The instance lives for the whole run: counts and percentage carry over every visit.
    c.unloadReleases = false;
    c.backReleases = false;
    // Leaving the riddles discards the clock's instance, so its elapsed time starts again.
    c.afterUnload = [](ExerciseForm&) { kv::forms().release(form::Hodiny); };
    return c;
}

} // namespace kv::exercises
