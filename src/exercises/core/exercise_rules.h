#pragma once
// The rules every exercise window shares: nine rows with their expected results, the right and wrong
// counts, which answer boxes are still open, where the focus goes after an answer, the grading and the
// book animation's frame counter. Plain C++; the window forwards its events here and shows the result.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv::exercises {

constexpr int kRows = 9;

// Where a row's answer box stands: after the equals sign, or in place of one of the operands.
enum class Box { AfterEquals, InFirst, InSecond };

// One problem as its row shows it. Forms with a single problem label put the whole problem in
// `left`; the riddles also fill `sum`, the right-hand side after the equals sign, and leave empty the
// operand whose place the answer box takes.
struct Problem {
    std::string left;
    std::string op;
    std::string right;
    std::string sum;
    double result = 0; // typed text is compared with its plain text
    Box box = Box::AfterEquals;
};

using Round = std::array<Problem, kRows>;

// Where a form's problems come from: the round posed at load, and each further round. A further
// round that yields nothing leaves the previous problems in place (they are asked again).
struct ProblemSource {
    std::function<Round()> first;
    std::function<std::optional<Round>()> next;
};

struct RulesConfig {
    ProblemSource problems;
    // The percentage of right answers; the default is right / answered × 100 in double precision.
    // The riddles round it to a whole number.
    std::function<double(std::int64_t right, std::int64_t answered)> percent;
    // Writes the percentage into the form's entry of the result store.
    std::function<void(double)> store;
};

// What an Enter in an open box decided, in the order the window shows it.
struct Verdict {
    bool right = false;
    bool empty = false;         // the box was empty: the window shows the empty-box message
    std::string correction;     // wrong answers: the right result as the correction label shows it
    std::optional<int> focus;   // the row whose box takes the focus next; nothing: leave it
};

// What a grading decided.
struct Grading {
    bool encouragement = false; // no right answer yet: only the message, nothing else changes
    double percent = 0;
    int grade = 0;              // 1 (best) .. 5 (the frame's exercise bands); 0 when no band holds
                                // and the grade label stays
    bool reward = false;        // the reward button shows
};

// The text the empty box is compared as; no result in the program comes near it, so an empty box is
// always wrong.
inline constexpr std::string_view kEmptySubstitute = "550";

// Typed text against a result: character for character with the result's plain text, nothing
// trimmed ("5" is right for 5; "05", " 5", "5 ", "5.0" are not).
bool isRightAnswer(std::string_view typed, double result);

// right / answered × 100 in double precision, dividing first.
double exactPercent(std::int64_t right, std::int64_t answered);

class ExerciseRules {
public:
    explicit ExerciseRules(RulesConfig config);

    // The load: every box open, the first problems posed. Counts and the animation frame carry on.
    void load();
    // A new round: every box open again, the next problems (or the last ones once more).
    void newRound();

    bool isOpen(int row) const;
    const Problem& problem(int row) const;
    const Round& problems() const { return problems_; }

    // Enter in an open box: locks it, compares, counts. The focus is decided after the lock.
    // Nothing for a row that is out of range or already locked (a locked box gets no keys).
    std::optional<Verdict> enter(int row, std::string_view typed);

    // Where the focus goes after row's box was answered: the next row's box if open, else the first
    // box if open, else nowhere. Row 9 moves no focus.
    std::optional<int> focusAfter(int row) const;

    // The grading of the running counts. Writes the result store only once there is a right answer.
    Grading grade();

    // The counts never reset while the form instance lives. They are 64-bit, and so is the count
    // of answers the grading divides by: no number of answers overflows them.
    std::int64_t rightCount() const { return rightCount_; }
    std::int64_t wrongCount() const { return wrongCount_; }
    std::int64_t answeredCount() const { return answeredCount_; }

    // The book animation: the frame to draw at this tick (0 .. 10, then 0 again).
    int nextAniFrame();
    int aniFrame() const { return aniFrame_; }

private:
    RulesConfig config_;
    Round problems_{};
    std::array<bool, kRows> open_{};
    std::int64_t rightCount_ = 0;
    std::int64_t wrongCount_ = 0;
    std::int64_t answeredCount_ = 0;
    int aniFrame_ = 0;
};

} // namespace kv::exercises
