/*
 * Fills nine-row rounds from the shared random generator through drawBelow, choosing plus or minus
 * so that no result goes below zero. The chained and bracketed generators work their sums left to
 * right through join, which picks the operator text and also returns the running value.
 * generatedEachRound turns any of these generators into a problem source.
 */
#include "exercises/core/generators.h"

#include "platform/numtext.h"
#include "platform/rnd.h"

#include <cmath>

namespace kv::exercises {
namespace {

const std::string kPlus = " + ";
const std::string kMinus = " - ";
const std::string kTimes = " x ";
// The chained and bracketed sums use a wider minus and a bare plus before the last number.
const std::string kWideMinus = " -  ";
const std::string kLastPlus = "+";

std::string text(int value) { return kv::plain(value); }

// A ≤ B adds, otherwise subtracts: a tie takes the plus and nothing goes below zero.
int join(int a, int b, std::string& op)
{
    // join(3, 7) gives " + " and 10; join(7, 3) gives the wide minus and 4; the tie join(5, 5)
    // takes the plus and gives 10.
    if (a <= b) {
        op = kPlus;
        return a + b;
    }
    op = kWideMinus;
    return a - b;
}

} // namespace

int drawBelow(int n)
{
    // The draw is multiplied by n and floored: with n = 10, a draw of 0.37 gives 3.
    return static_cast<int>(std::floor(n * static_cast<double>(kv::Rnd())));
}

Round generateHadanka()
{
    Round round;
    for (std::size_t k = 0; k < round.size(); ++k) {
        const int x = drawBelow(10);
        const int y = drawBelow(10);
        Problem& row = round[k];
        // Equal operands take the plus, so x - y is never negative. sum is the value the row shows
        // after the equals sign.
        row.op = x > y ? kMinus : kPlus;
        row.sum = text(x > y ? x - y : x + y);
        // Rows 2, 4 and 5 hide the first operand, the others the second.
        if (k == 1 || k == 3 || k == 4) {
            row.box = Box::InFirst;
            row.right = text(y);
            row.result = x;
        } else {
            row.box = Box::InSecond;
            row.left = text(x);
            row.result = y;
        }
    }
    return round;
}

Round generateNasobilka()
{
    Round round;
    for (Problem& row : round) {
        const int a = drawBelow(10);
        const int b = drawBelow(10);
        row.op = kTimes;
        row.result = a * b;
        row.left = text(a);
        row.right = text(b);
    }
    return round;
}

Round generateSums(int n)
{
    Round round;
    for (Problem& row : round) {
        const int a = drawBelow(n);
        const int b = drawBelow(n);
        // Minus is used only when a is larger, so results run from 0 to 2n-2.
        if (a > b) {
            row.op = kMinus;
            row.result = a - b;
        } else {
            row.op = kPlus;
            row.result = a + b;
        }
        row.left = text(a);
        row.right = text(b);
    }
    return round;
}

Round generateVelkecisla()
{
    Round round;
    for (Problem& row : round) {
        const int a = drawBelow(25);
        const int b = drawBelow(20);
        const int c = drawBelow(15);
        const int d = drawBelow(10);
        const int e = drawBelow(5);
        std::string op1, op2, op3;
        const int s1 = join(a, b, op1);
        const int s2 = join(s1, c, op2);
        const int s3 = join(s2, d, op3);
        // With a=20, b=5, c=3, d=9 and e=4: 20-5=15, 15-3=12, 12-9=3, and the final plus gives 7.
        row.result = s3 + e;
        row.left = text(a) + op1 + text(b) + op2 + text(c) + op3 + text(d) + kLastPlus + text(e);
    }
    return round;
}

Round generateZatvorky()
{
    Round round;
    for (Problem& row : round) {
        const int a = drawBelow(50);
        const int b = drawBelow(40);
        const int c = drawBelow(30);
        const int d = drawBelow(20);
        const int e = drawBelow(10);
        std::string leftOp, rightOp, middleOp;
        const int l = join(a, b, leftOp);
        const int r = join(c, d, rightOp);
        // The middle operator compares the two bracket values, so their difference is never
        // negative either.
        const int m = join(l, r, middleOp);
        row.result = m + e;
        row.left = "(" + text(a) + leftOp + text(b) + ")" + middleOp + "(" + text(c) + rightOp + text(d) + ")" +
                   kLastPlus + text(e);
    }
    return round;
}

ProblemSource generatedEachRound(std::function<Round()> generate)
{
    // The load and every new round call the same generator. next always yields a round, so earlier
    // problems are never posed again unchanged.
    return {generate, [generate] { return std::optional<Round>(generate()); }};
}

} // namespace kv::exercises
