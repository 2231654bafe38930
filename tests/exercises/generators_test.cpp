/*
 * Checks the round generators against scripted random draws. kv::ScriptedDraws supplies a fixed
 * list of floats to the draws the generators make, and usedUpExactly confirms a round took exactly
 * that many, which pins both the count and the order of draws: two per row for riddles,
 * multiplication and sums (18 a round), five per row for chained and bracketed sums (45). drawFor
 * picks a draw that maps to a chosen whole number, so each case places a row's draws at that row's
 * offset and reads back its texts, box and result. A last test seeds the generator and checks the
 * shapes and ranges of 500 rounds of every kind.
 */
#include "exercises/core/generators.h"

#include "platform/numtext.h"
#include "platform/rnd.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace kv::exercises;

namespace {

// A draw that gives `value` as the whole part of n times the draw.
float drawFor(int value, int n) { return (static_cast<float>(value) + 0.5f) / static_cast<float>(n); }

// The largest single-precision draw below 1.
constexpr float kTop = 0.99999994f;

// A round's draws: all zero except the given ones, placed from draw index `at`.
std::vector<float> drawsWith(std::size_t count, std::size_t at, const std::vector<float>& these)
{
    // Unlisted draws are 0, which drawBelow maps to 0, so other rows stay predictable; at() throws
    // if the offset plus the count runs past the script, catching a wrong offset.
    std::vector<float> draws(count, 0.0f);
    for (std::size_t i = 0; i < these.size(); ++i)
        draws.at(at + i) = these[i];
    return draws;
}

// std::stoi throws on text that starts with no number, so the last test checks texts against a
// pattern before reading them.
int number(const std::string& text) { return std::stoi(text); }

} // namespace

// drawBelow(n) must give the whole part of n times the draw exactly; the last case shows that a
// single-precision product would round up to n.
TEST(DrawBelow, IsTheExactWholePartOfNTimesTheDraw)
{
    struct Case {
        float draw;
        int n;
        int expected;
    };
    const Case cases[] = {
        {0.0f, 10, 0},
        {kTop, 10, 9},
        {kTop, 5, 4},
        {kTop, 25, 24},
        {kTop, 50, 49},
        {kTop, 100, 99},
        {0.35f, 10, 3},
        // 15099494 / 2^24 lies just below 0.9: ten times it is 8.99999976, whose single-precision
        // product would round up to 9.
        {15099494.0f / 16777216.0f, 10, 8},
    };
    for (const Case& c : cases) {
        // Each case scripts one draw, and usedUpExactly shows drawBelow takes exactly one draw per
        // call.
        kv::ScriptedDraws draws({c.draw});
        EXPECT_EQ(drawBelow(c.n), c.expected) << c.draw << " x " << c.n;
        EXPECT_TRUE(draws.usedUpExactly());
    }
}

// ---- Riddles ----

TEST(Hadanka, RowsFromScriptedDraws)
{
    // A riddle row shows x op y = sum with one operand empty: op is " - " when x > y, else " + ",
    // sum is x - y or x + y, and result is the hidden operand.
    struct Case {
        std::size_t row; // 0-based
        int x, y;
        const char* left;
        const char* op;
        const char* right;
        const char* sum;
        Box box;
        double result;
    };
    // Row 2 with 7 and 2 gives 7 - 2 = 5 with 7 hidden, so result is 7 and box is InFirst.
    const Case cases[] = {
        {0, 3, 3, "3", " + ", "", "6", Box::InSecond, 3},
        {1, 7, 2, "", " - ", "2", "5", Box::InFirst, 7},
        {7, 0, 9, "0", " + ", "", "9", Box::InSecond, 9},
        {3, 9, 9, "", " + ", "9", "18", Box::InFirst, 9},
        {4, 9, 0, "", " - ", "0", "9", Box::InFirst, 9},
        {8, 5, 4, "5", " - ", "", "1", Box::InSecond, 4},
        {2, 4, 5, "4", " + ", "", "9", Box::InSecond, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row + 1));
        // Each row takes two draws at offset 2 * row in an 18-draw script, x first, then y.
        kv::ScriptedDraws draws(drawsWith(18, 2 * c.row, {drawFor(c.x, 10), drawFor(c.y, 10)}));
        const Round round = generateHadanka();
        EXPECT_TRUE(draws.usedUpExactly());
        const Problem& row = round[c.row];
        EXPECT_EQ(row.left, c.left);
        EXPECT_EQ(row.op, c.op);
        EXPECT_EQ(row.right, c.right);
        EXPECT_EQ(row.sum, c.sum);
        EXPECT_EQ(row.box, c.box);
        EXPECT_EQ(row.result, c.result);
        EXPECT_EQ(kv::plain(row.result), kv::plain(c.result));
    }
}

TEST(Hadanka, HidesTheFirstOperandInRowsTwoFourAndFive)
{
    kv::ScriptedDraws draws(std::vector<float>(18, kTop));
    const Round round = generateHadanka();
    EXPECT_TRUE(draws.usedUpExactly());
    // Which operand is hidden depends on the row, not the draws: with every row at 9 + 9, rows 2,
    // 4 and 5 still hide the first.
    const Box expected[9] = {Box::InSecond, Box::InFirst,  Box::InSecond, Box::InFirst, Box::InFirst,
                             Box::InSecond, Box::InSecond, Box::InSecond, Box::InSecond};
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(round[k].box, expected[k]) << "row " << k + 1;
        // Equal top draws: 9 + 9.
        EXPECT_EQ(round[k].sum, "18");
        EXPECT_EQ(round[k].result, 9);
    }
}

// ---- Multiplication ----

TEST(Nasobilka, RowsFromScriptedDraws)
{
    // Multiplication rows take two factors 0 .. 9, show " x ", and always put the box after the
    // equals sign; result is the product.
    struct Case {
        std::size_t row;
        std::vector<float> draws;
        const char* left;
        const char* right;
        double result;
    };
    const std::vector<Case> cases = {
        {0, {drawFor(0, 10), drawFor(7, 10)}, "0", "7", 0},
        {4, {drawFor(9, 10), drawFor(9, 10)}, "9", "9", 81},
        {8, {drawFor(6, 10), drawFor(7, 10)}, "6", "7", 42},
        {5, {kTop, 0.0f}, "9", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row + 1));
        kv::ScriptedDraws draws(drawsWith(18, 2 * c.row, c.draws));
        const Round round = generateNasobilka();
        EXPECT_TRUE(draws.usedUpExactly());
        const Problem& row = round[c.row];
        EXPECT_EQ(row.left, c.left);
        EXPECT_EQ(row.op, " x ");
        EXPECT_EQ(row.right, c.right);
        EXPECT_EQ(row.result, c.result);
        EXPECT_EQ(row.box, Box::AfterEquals);
    }
}

TEST(Nasobilka, TwoRoundsDrawInRowOrderFirstFactorFirst)
{
    // Draw i maps to i mod 10, so the second round's row 0 gets draws 18 and 19, giving "8" and
    // "9"; the second round carries on where the first one stopped.
    std::vector<float> script;
    for (int i = 0; i < 36; ++i)
        script.push_back(drawFor(i % 10, 10));
    kv::ScriptedDraws draws(script);
    const Round first = generateNasobilka();
    const Round second = generateNasobilka();
    EXPECT_TRUE(draws.usedUpExactly());
    for (int i = 0; i < 18; ++i) {
        const Problem& row = (i < 9 ? first : second)[i % 9];
        const int k = i * 2;
        EXPECT_EQ(row.left, std::to_string(k % 10));
        EXPECT_EQ(row.right, std::to_string((k + 1) % 10));
    }
}

// ---- Small and large sums ----

TEST(Sums, RowsFromScriptedDraws)
{
    // Both numbers are below n; op is " - " only when a > b, so equal numbers are added (5 + 5 =
    // 10).
    struct Case {
        int n;
        int a, b;
        const char* op;
        double result;
    };
    const Case cases[] = {
        {10, 9, 9, " + ", 18}, {10, 0, 0, " + ", 0},   {10, 7, 3, " - ", 4},    {10, 3, 7, " + ", 10},
        {10, 5, 5, " + ", 10}, {10, 9, 0, " - ", 9},   {100, 99, 99, " + ", 198}, {100, 5, 40, " + ", 45},
        {100, 40, 5, " - ", 35}, {100, 9, 10, " + ", 19}, {100, 99, 0, " - ", 99}, {100, 0, 0, " + ", 0},
    };
    std::size_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b) + " below " + std::to_string(c.n));
        // Stepping by 4 modulo 9 visits rows 4, 8, 3, 7, 2, 6, 1, 5, 0, so twelve cases cover
        // every row.
        row = (row + 4) % 9; // spread the cases over the rows
        kv::ScriptedDraws draws(drawsWith(18, 2 * row, {drawFor(c.a, c.n), drawFor(c.b, c.n)}));
        // n selects the generator: small sums for 10, large sums for 100.
        const Round round = c.n == 10 ? generateMala() : generateVelka();
        EXPECT_TRUE(draws.usedUpExactly());
        EXPECT_EQ(round[row].left, std::to_string(c.a));
        EXPECT_EQ(round[row].op, c.op);
        EXPECT_EQ(round[row].right, std::to_string(c.b));
        EXPECT_EQ(round[row].result, c.result);
    }
}

TEST(Sums, TopDrawsGiveTheLargestNumbers)
{
    for (int n : {10, 100}) {
        kv::ScriptedDraws draws(std::vector<float>(18, kTop));
        // Top draws give a = b = n - 1; being equal they are added, so results are 18 and 198.
        const Round round = generateSums(n);
        EXPECT_TRUE(draws.usedUpExactly());
        for (const Problem& row : round) {
            EXPECT_EQ(number(row.left), n - 1);
            EXPECT_EQ(row.result, 2 * (n - 1));
        }
    }
}

// ---- Chained sums ----

TEST(Velkecisla, RowsFromScriptedDraws)
{
    // The whole expression sits in left; each operator between the first four numbers is "-" when
    // the running total exceeds the next number, else "+", and the fifth number is always added.
    // For 12, 7, 3, 5, 2: 12 > 7 gives 5, 5 > 3 gives 2, 2 < 5 gives 7, and adding 2 makes 9.
    struct Case {
        int a, b, c, d, e;
        const char* label;
        double result;
    };
    // The minus is written " -  " with two trailing spaces, the plus " + ", and the last join "+"
    // with no spaces.
    const Case cases[] = {
        {12, 7, 3, 5, 2, "12 -  7 -  3 + 5+2", 9},
        {0, 0, 0, 0, 0, "0 + 0 + 0 + 0+0", 0},
        {19, 19, 0, 0, 4, "19 + 19 -  0 -  0+4", 42},
        {7, 7, 14, 0, 0, "7 + 7 + 14 -  0+0", 28},
        {24, 19, 14, 9, 4, "24 -  19 + 14 -  9+4", 14},
        {3, 0, 3, 0, 1, "3 -  0 + 3 -  0+1", 7},
    };
    std::size_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Stepping by 5 modulo 9 places the six cases on rows 5, 1, 6, 2, 7, 3.
        row = (row + 5) % 9;
        // Five draws per row at offset 5 * row, with limits 25, 20, 15, 10 and 5 in that order.
        kv::ScriptedDraws draws(drawsWith(
            45, 5 * row,
            {drawFor(c.a, 25), drawFor(c.b, 20), drawFor(c.c, 15), drawFor(c.d, 10), drawFor(c.e, 5)}));
        const Round round = generateVelkecisla();
        EXPECT_TRUE(draws.usedUpExactly());
        EXPECT_EQ(round[row].left, c.label);
        EXPECT_EQ(round[row].op, "");
        EXPECT_EQ(round[row].right, "");
        EXPECT_EQ(round[row].result, c.result);
    }
}

TEST(Velkecisla, TopDrawsTakeTheLargestNumbers)
{
    kv::ScriptedDraws draws(std::vector<float>(45, kTop));
    const Round round = generateVelkecisla();
    EXPECT_TRUE(draws.usedUpExactly());
    for (const Problem& row : round) {
        // Top draws give 24, 19, 14, 9, 4: 24 - 19 = 5, 5 + 14 = 19, 19 - 9 = 10, plus 4 makes 14.
        EXPECT_EQ(row.left, "24 -  19 + 14 -  9+4");
        EXPECT_EQ(row.result, 14);
    }
}

// ---- Bracketed sums ----

TEST(Zatvorky, RowsFromScriptedDraws)
{
    // A bracketed row is (a op b) op (c op d) + e with limits 50, 40, 30, 20, 10; each operator,
    // the middle one too, is minus only when its left value is larger. For 49, 30, 29, 19, 9: 19
    // and 10, 19 > 10 gives 9, plus 9 makes 18.
    struct Case {
        int a, b, c, d, e;
        const char* label;
        double result;
    };
    const Case cases[] = {
        {12, 30, 5, 7, 3, "(12 + 30) -  (5 + 7)+3", 33},
        {0, 0, 0, 0, 0, "(0 + 0) + (0 + 0)+0", 0},
        {39, 39, 0, 0, 9, "(39 + 39) -  (0 + 0)+9", 87},
        {49, 0, 0, 0, 0, "(49 -  0) -  (0 + 0)+0", 49},
        {5, 5, 3, 7, 1, "(5 + 5) + (3 + 7)+1", 21},
        {0, 0, 29, 19, 0, "(0 + 0) + (29 -  19)+0", 10},
        {49, 30, 29, 19, 9, "(49 -  30) -  (29 -  19)+9", 18},
        {49, 39, 29, 19, 9, "(49 -  39) + (29 -  19)+9", 29},
    };
    std::size_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Stepping by 7 modulo 9 places the eight cases on rows 7, 5, 3, 1, 8, 6, 4, 2.
        row = (row + 7) % 9;
        kv::ScriptedDraws draws(drawsWith(
            45, 5 * row,
            {drawFor(c.a, 50), drawFor(c.b, 40), drawFor(c.c, 30), drawFor(c.d, 20), drawFor(c.e, 10)}));
        const Round round = generateZatvorky();
        EXPECT_TRUE(draws.usedUpExactly());
        EXPECT_EQ(round[row].left, c.label);
        EXPECT_EQ(round[row].op, "");
        EXPECT_EQ(round[row].right, "");
        EXPECT_EQ(round[row].result, c.result);
    }
}

namespace {

// A number with no leading zero, so "05" fails to match; kWideOp matches the two operator texts
// the chained and bracketed sums use.
const std::string kNum = "(0|[1-9][0-9]*)";
const std::string kWideOp = "( \\+ | -  )";

// Joins two values as the chained and bracketed sums do, checking the operator shown.
int apply(int left, const std::string& op, int right)
{
    // Besides computing, apply checks that minus was shown exactly when left > right, so equal
    // values must show plus.
    EXPECT_EQ(op == " -  ", left > right) << left << op << right;
    return op == " + " ? left + right : left - right;
}

} // namespace

TEST(Generators, ManyRoundsKeepTheirTextsAndRanges)
{
    const std::regex chained("^" + kNum + kWideOp + kNum + kWideOp + kNum + kWideOp + kNum + "\\+" + kNum + "$");
    const std::regex bracketed("^\\(" + kNum + kWideOp + kNum + "\\)" + kWideOp + "\\(" + kNum + kWideOp + kNum +
                               "\\)\\+" + kNum + "$");
    const std::regex digit("^[0-9]$");
    const std::regex whole("^" + kNum + "$");
    // A fixed seed, so every run draws the same 500 rounds.
    kv::Randomize(77.25);
    for (int i = 0; i < 500; ++i) {
        for (const Problem& row : generateHadanka()) {
            const bool firstHidden = row.box == Box::InFirst;
            const std::string& shown = firstHidden ? row.right : row.left;
            ASSERT_TRUE(std::regex_match(shown, digit));
            EXPECT_EQ(firstHidden ? row.left : row.right, "");
            // The hidden operand is read back from result, so x and y rebuild the equation
            // whichever side is empty.
            const int x = firstHidden ? static_cast<int>(row.result) : number(shown);
            const int y = firstHidden ? number(shown) : static_cast<int>(row.result);
            ASSERT_TRUE(x >= 0 && x <= 9 && y >= 0 && y <= 9);
            EXPECT_EQ(row.op, x > y ? " - " : " + ");
            EXPECT_EQ(number(row.sum), x > y ? x - y : x + y);
            // The sum has no leading zero or padding.
            EXPECT_EQ(row.sum, std::to_string(number(row.sum)));
        }
        for (const Problem& row : generateNasobilka()) {
            ASSERT_TRUE(std::regex_match(row.left, digit) && std::regex_match(row.right, digit));
            EXPECT_EQ(row.op, " x ");
            EXPECT_EQ(row.result, number(row.left) * number(row.right));
        }
        for (int n : {10, 100}) {
            for (const Problem& row : generateSums(n)) {
                ASSERT_TRUE(std::regex_match(row.left, whole));
                ASSERT_TRUE(std::regex_match(row.right, whole));
                const int a = number(row.left), b = number(row.right);
                ASSERT_TRUE(a < n && b < n);
                EXPECT_EQ(row.op, a > b ? " - " : " + ");
                EXPECT_EQ(row.result, a > b ? a - b : a + b);
            }
        }
        for (const Problem& row : generateVelkecisla()) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(row.left, m, chained)) << row.left;
            // kWideOp is a capture group too, so numbers are groups 1, 3, 5, 7 and 8 and operators
            // groups 2, 4 and 6.
            const int a = number(m[1]), b = number(m[3]), c = number(m[5]), d = number(m[7]), e = number(m[8]);
            ASSERT_TRUE(a < 25 && b < 20 && c < 15 && d < 10 && e < 5) << row.left;
            // Folding left to right matches the running total the generator compares against.
            const int s = apply(apply(apply(a, m[2], b), m[4], c), m[6], d);
            EXPECT_EQ(row.result, s + e);
            // Minus only on a larger left keeps totals non-negative; 42 is 19 + 19 - 0 - 0 + 4,
            // reached in the scripted cases.
            EXPECT_TRUE(row.result >= 0 && row.result <= 42);
        }
        for (const Problem& row : generateZatvorky()) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(row.left, m, bracketed)) << row.left;
            const int a = number(m[1]), b = number(m[3]), c = number(m[5]), d = number(m[7]), e = number(m[8]);
            ASSERT_TRUE(a < 50 && b < 40 && c < 30 && d < 20 && e < 10) << row.left;
            const int l = apply(a, m[2], b);
            const int r = apply(c, m[6], d);
            // The middle operator joins the two bracket values; 87 is (39 + 39) - (0 + 0) + 9,
            // also reached in the scripted cases.
            EXPECT_EQ(row.result, apply(l, m[4], r) + e);
            EXPECT_TRUE(row.result >= 0 && row.result <= 87);
        }
    }
}
