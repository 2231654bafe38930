/*
 * Keeps one exercise window's state: the current nine problems, which answer boxes are open, and
 * the running right and wrong counts. load or newRound reopens every box and asks the problem
 * source. Each enter locks a row, scores it and picks the next focus, and grade turns the counts
 * into a percentage and a grade band.
 */
#include "exercises/core/exercise_rules.h"

#include "frame/core/grades.h"
#include "platform/numtext.h"

namespace kv::exercises {

bool isRightAnswer(std::string_view typed, double result) { return typed == kv::plain(result); }

double exactPercent(std::int64_t right, std::int64_t answered)
{
    return double(right) / double(answered) * 100.0;
}

ExerciseRules::ExerciseRules(RulesConfig config) : config_(std::move(config))
{
    // Without a percent function the plain right / answered × 100 is used, so grade() always has
    // one to call.
    if (!config_.percent)
        config_.percent = exactPercent;
}

void ExerciseRules::load()
{
    open_.fill(true);
    if (config_.problems.first)
        problems_ = config_.problems.first();
}

void ExerciseRules::newRound()
{
    open_.fill(true);
    if (config_.problems.next)
        if (std::optional<Round> round = config_.problems.next())
            problems_ = std::move(*round);
}

bool ExerciseRules::isOpen(int row) const { return row >= 1 && row <= kRows && open_[row - 1]; }

const Problem& ExerciseRules::problem(int row) const
{
    static const Problem none;
    return row >= 1 && row <= kRows ? problems_[row - 1] : none;
}

std::optional<Verdict> ExerciseRules::enter(int row, std::string_view typed)
{
    if (!isOpen(row))
        return std::nullopt;
    open_[row - 1] = false;

    Verdict v;
    v.focus = focusAfter(row);
    v.empty = typed.empty();
    const double result = problems_[row - 1].result;
    // An empty box is compared as the substitute text, so it is scored wrong and gets a
    // correction.
    v.right = isRightAnswer(v.empty ? kEmptySubstitute : typed, result);
    if (v.right) {
        ++rightCount_;
    } else {
        v.correction = kv::plain(result);
        ++wrongCount_;
    }
    return v;
}

std::optional<int> ExerciseRules::focusAfter(int row) const
{
    // Row 9 and out-of-range rows move no focus. For example, after row 3 the focus goes to row 4
    // if it is open, otherwise to row 1 if it is open.
    if (row < 1 || row >= kRows)
        return std::nullopt;
    if (isOpen(row + 1))
        return row + 1;
    if (isOpen(1))
        return 1;
    return std::nullopt;
}

Grading ExerciseRules::grade()
{
    Grading g;
    // Returning here means the percentage is never computed while there are no right answers, and
    // nothing is divided by zero.
    if (rightCount_ == 0) {
        g.encouragement = true;
        return g;
    }
    answeredCount_ = rightCount_ + wrongCount_;
    g.percent = config_.percent(rightCount_, answeredCount_);
    if (config_.store)
        config_.store(g.percent);
    const std::optional<frame::ExerciseGrade> band = frame::exerciseGrade(g.percent);
    // The band's digit character becomes its number, so '2' gives 2.
    g.grade = band ? band->digit - '0' : 0;
    g.reward = 80 <= g.percent && g.percent <= 100;
    return g;
}

int ExerciseRules::nextAniFrame()
{
    if (aniFrame_ == 11)
        aniFrame_ = 0;
    return aniFrame_++;
}

} // namespace kv::exercises
