/*
 * Drives ExerciseRules through its public calls and checks answer checking, box locking, focus
 * movement, the grading bands, the percent and store hooks, the animation frame counter and
 * regeneration on each round. Most tests build rules with makeRules, which wires a fixed nine-row
 * source and a Recorder for what the store hook receives, then calls load before any answer. The
 * answer helper enters right and wrong answers box by box and calls newRound whenever a round's
 * nine boxes are used, so one count of answers can span many rounds. The grading tests then
 * compare grade() with the percent, band and reward those counts should give.
 */
#include "exercises/core/exercise_rules.h"
#include "exercises/core/generators.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kv::exercises;

namespace {

// Nine rows whose results are 1 .. 9, the same every round.
ProblemSource countingRows()
{
    // Only result is set, so box k (1-based) expects the text of k; box 5 expects "5".
    auto make = [] {
        Round r;
        for (int k = 0; k < kRows; ++k)
            r[k].result = k + 1;
        return r;
    };
    // Both members give the same rows, the second wrapped in std::optional, so every round asks
    // for 1 .. 9 whichever member the rules call.
    return {make, [make] { return std::optional<Round>(make()); }};
}

// stored keeps the last percent passed to the store hook and stays empty if the hook never runs;
// writes counts the calls.
struct Recorder {
    std::optional<double> stored;
    int writes = 0;
};

// The store lambda holds rec by reference, so the Recorder must outlive the returned rules; each
// test declares it first for that reason.
ExerciseRules makeRules(Recorder& rec)
{
    RulesConfig c;
    c.problems = countingRows();
    c.store = [&rec](double p) {
        rec.stored = p;
        ++rec.writes;
    };
    ExerciseRules rules(std::move(c));
    rules.load();
    return rules;
}

// Gives `right` right and `wrong` wrong answers over as many rounds as it takes.
void answer(ExerciseRules& rules, long right, long wrong)
{
    // Boxes are 1-based; past box 9 a new round reopens them, so right = 5, wrong = 4 fills boxes
    // 1 .. 5 right and 6 .. 9 wrong in one round.
    int row = 1;
    auto next = [&] {
        if (row > kRows) {
            rules.newRound();
            row = 1;
        }
        return row++;
    };
    for (long i = 0; i < right; ++i) {
        const int r = next();
        // Typing the box number is right because countingRows gives box k the result k.
        rules.enter(r, std::to_string(r));
    }
    // "x" never matches a numeric result, so each of these counts as wrong.
    for (long i = 0; i < wrong; ++i)
        rules.enter(next(), "x");
}

} // namespace

// Only the exact plain text of the result passes: leading zeros, spaces, a sign, a decimal point,
// empty text and letters all fail.
TEST(AnswerCheck, TextMustEqualThePlainResult)
{
    struct Case {
        const char* typed;
        bool right;
    };
    for (const Case& c : {Case{"5", true}, Case{"05", false}, Case{" 5", false}, Case{"5 ", false},
                          Case{"5.0", false}, Case{"", false}, Case{"abc", false}, Case{"+5", false}})
        EXPECT_EQ(isRightAnswer(c.typed, 5), c.right) << '"' << c.typed << '"';
    EXPECT_TRUE(isRightAnswer("0", 0));
    EXPECT_TRUE(isRightAnswer("198", 198));
}

// An entry into an open box returns a Verdict and locks the box; a wrong or empty entry carries
// the plain result text as its correction.
TEST(AnswerCheck, EnterLocksCountsAndCorrects)
{
    Recorder rec;
    ExerciseRules rules = makeRules(rec);

    std::optional<Verdict> v = rules.enter(5, "5");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->right);
    EXPECT_FALSE(v->empty);
    EXPECT_TRUE(v->correction.empty());
    EXPECT_FALSE(rules.isOpen(5));
    EXPECT_EQ(rules.rightCount(), 1);

    // "03" is numerically 3 yet still wrong, since the text must match exactly.
    v = rules.enter(3, "03");
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->right);
    EXPECT_EQ(v->correction, "3");
    EXPECT_EQ(rules.wrongCount(), 1);

    // An empty box is wrong and asks for the message.
    v = rules.enter(4, "");
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->right);
    EXPECT_TRUE(v->empty);
    EXPECT_EQ(v->correction, "4");
    EXPECT_EQ(rules.wrongCount(), 2);

    // A locked box takes no answer.
    EXPECT_FALSE(rules.enter(5, "5"));
    // Boxes outside 1 .. 9 give no verdict, just as a locked box does, and the counts stay as they
    // were.
    EXPECT_FALSE(rules.enter(0, "5"));
    EXPECT_FALSE(rules.enter(10, "5"));
    EXPECT_EQ(rules.rightCount(), 1);

    // A new round opens every box and keeps the counts.
    rules.newRound();
    for (int k = 1; k <= kRows; ++k)
        EXPECT_TRUE(rules.isOpen(k));
    EXPECT_EQ(rules.rightCount(), 1);
    EXPECT_EQ(rules.wrongCount(), 2);
}

TEST(AnswerCheck, FocusGoesToTheNextOpenBoxOrWrapsToTheFirst)
{
    Recorder rec;
    ExerciseRules rules = makeRules(rec);
    // Focus goes to the box right after the entered one when that box is open; otherwise to box 1
    // if open; otherwise nowhere.
    EXPECT_EQ(rules.enter(1, "1")->focus, std::optional<int>(2));
    EXPECT_EQ(rules.enter(9, "9")->focus, std::nullopt); // the last box moves no focus
    // Box 9 locked, box 1 locked: nowhere to go.
    EXPECT_EQ(rules.enter(8, "8")->focus, std::nullopt);
    rules.newRound();
    rules.enter(9, "9");
    // Box 9 locked, box 1 open: back to the first box.
    EXPECT_EQ(rules.enter(8, "8")->focus, std::optional<int>(1));
    // Box 4 locked: the focus does not skip ahead to box 5, it wraps.
    rules.enter(4, "4");
    EXPECT_EQ(rules.enter(3, "3")->focus, std::optional<int>(1));
}

TEST(Grading, Bands)
{
    struct Case {
        double p;
        int grade;
    };
    for (const Case& c : {Case{0, 5}, Case{20, 4}, Case{20.5, 4}, Case{40, 3}, Case{60, 2}, Case{77.8, 2},
                          Case{79.49, 2}, Case{80, 1}, Case{88.9, 1}, Case{100, 1}, Case{100.5, 0}})
    {
        // The config is positional: an empty problem source, a percent hook returning c.p, and no
        // store. The cases show the bands: 0 gives 5, 20 and 20.5 give 4, 40 gives 3, 60 to 79.49
        // give 2, 80 to 100 give 1, and 100.5 gives 0.
        ExerciseRules rules({{}, [&c](std::int64_t, std::int64_t) { return c.p; }, {}});
        rules.load();
        rules.enter(1, "0"); // one right answer, so the grading runs
        EXPECT_EQ(rules.grade().grade, c.grade) << c.p;
    }
}

TEST(Grading, PercentGradeRewardAndStore)
{
    struct Case {
        long right, wrong;
        double percent;
        int grade;
        bool reward;
    };
    // The percent is right over all answers times 100: 8 and 1 give 88.9, grade 1 with reward; 7
    // and 2 give 77.8, grade 2 without; 31 and 8 span five rounds and give 79.49, still grade 2.
    // In every case here the reward goes with grade 1.
    for (const Case& c : {Case{8, 1, 800.0 / 9, 1, true}, Case{7, 2, 700.0 / 9, 2, false},
                          Case{4, 1, 80, 1, true}, Case{1, 4, 20, 4, false},
                          Case{31, 8, 3100.0 / 39, 2, false}}) {
        Recorder rec;
        ExerciseRules rules = makeRules(rec);
        answer(rules, c.right, c.wrong);
        const Grading g = rules.grade();
        EXPECT_FALSE(g.encouragement);
        EXPECT_DOUBLE_EQ(g.percent, c.percent) << c.right << "/" << c.wrong;
        EXPECT_EQ(g.grade, c.grade) << c.right << "/" << c.wrong;
        EXPECT_EQ(g.reward, c.reward) << c.right << "/" << c.wrong;
        // The store hook receives the same percent that grade reports.
        ASSERT_TRUE(rec.stored);
        EXPECT_DOUBLE_EQ(*rec.stored, c.percent);
        EXPECT_EQ(rules.answeredCount(), c.right + c.wrong);
    }
}

TEST(Grading, OnlyWrongAnswersGiveOnlyTheMessage)
{
    Recorder rec;
    // With no right answer, grade only asks for the encouragement message: grade 0, no reward, the
    // store hook never called, and answeredCount reads 0 although four wrong answers were entered.
    ExerciseRules rules = makeRules(rec);
    answer(rules, 0, 4);
    const Grading g = rules.grade();
    EXPECT_TRUE(g.encouragement);
    EXPECT_EQ(g.grade, 0);
    EXPECT_FALSE(g.reward);
    EXPECT_EQ(rec.writes, 0);
    EXPECT_EQ(rules.answeredCount(), 0);
}

TEST(Grading, AWorseRoundHidesTheRewardAgain)
{
    Recorder rec;
    ExerciseRules rules = makeRules(rec);
    answer(rules, 9, 0);
    EXPECT_TRUE(rules.grade().reward);
    rules.newRound();
    // The reward follows the latest grading: 100% first, then 77.8% gives grade 2 and the reward
    // is false again.
    answer(rules, 5, 4); // 14 of 18
    const Grading g = rules.grade();
    EXPECT_FALSE(g.reward);
    EXPECT_EQ(g.grade, 2);
}

// The counts and the number of answers the grading divides by are wide: a run far beyond 32767
// answers grades as exactly as the first round.
TEST(Grading, PastThe16BitLimitOfAnswers)
{
    Recorder rec;
    ExerciseRules rules = makeRules(rec);
    // 40000 answers take 4445 rounds through the helper; 36000 of 40000 is exactly 90%.
    answer(rules, 36000, 4000);
    const Grading g = rules.grade();
    EXPECT_EQ(rules.answeredCount(), 40000);
    EXPECT_DOUBLE_EQ(g.percent, 90.0);
    EXPECT_EQ(g.grade, 1);
    EXPECT_TRUE(g.reward);
}

TEST(Grading, ThePercentHookDecides)
{
    Recorder rec;
    RulesConfig c;
    c.problems = countingRows();
    // The hook overrides the counted ratio: one right and one wrong answer would be 50%, yet
    // grade, reward and stored value all follow the hook's 80.
    c.percent = [](std::int64_t, std::int64_t) { return 80.0; };
    c.store = [&rec](double p) { rec.stored = p; };
    ExerciseRules rules(std::move(c));
    rules.load();
    answer(rules, 1, 1);
    const Grading g = rules.grade();
    EXPECT_EQ(g.grade, 1);
    EXPECT_TRUE(g.reward);
    EXPECT_EQ(rec.stored, std::optional<double>(80.0));
}

TEST(Animation, FramesZeroToTenThenAgain)
{
    Recorder rec;
    ExerciseRules rules = makeRules(rec);
    // Twenty-two calls make two full cycles of eleven frames, which leaves the counter back at 0.
    for (int cycle = 0; cycle < 2; ++cycle)
        for (int f = 0; f <= 10; ++f)
            EXPECT_EQ(rules.nextAniFrame(), f);
    // A later load (riddles keep their instance) carries on where the counter stood.
    rules.load();
    EXPECT_EQ(rules.nextAniFrame(), 0);
    EXPECT_EQ(rules.nextAniFrame(), 1);
    rules.load();
    EXPECT_EQ(rules.nextAniFrame(), 2);
}

TEST(GeneratedRounds, EveryRoundIsDrawnAfresh)
{
    int calls = 0;
    ProblemSource source = generatedEachRound([&calls] {
        ++calls;
        Round r;
        for (int k = 0; k < kRows; ++k)
            r[k] = {std::to_string(calls), " x ", std::to_string(k), "", double(calls * k)};
        return r;
    });
    ExerciseRules rules({source, {}, {}});
    rules.load();
    // problem(3) is box 3, row index 2, so its result is calls times 2: 2 after load, 4 after
    // newRound.
    EXPECT_EQ(rules.problem(3).left, "1");
    EXPECT_EQ(rules.problem(3).op, " x ");
    EXPECT_EQ(rules.problem(3).result, 2);
    rules.newRound();
    EXPECT_EQ(rules.problem(3).left, "2");
    EXPECT_EQ(rules.problem(3).result, 4);
    // Exactly one call for load and one for newRound.
    EXPECT_EQ(calls, 2);
}
