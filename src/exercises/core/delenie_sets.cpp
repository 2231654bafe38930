/*
 * Builds the division window's rows from three fixed tables of nine divisions, and steps a
 * program-wide counter to pick the table for each new round. delenieProblems gives the window set
 * 1 at load and delenieNextRound after that.
 */
#include "exercises/core/delenie_sets.h"

#include "platform/numtext.h"

#include <utility>

namespace kv::exercises {

std::int16_t OpakujCount = 0;

namespace {

using Division = std::pair<int, int>;
using Set = std::array<Division, kRows>;

constexpr std::array<Set, 3> kSets = {{
    {{{1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 3}, {4, 1}, {4, 2}, {4, 4}, {5, 1}}},
    {{{5, 5}, {6, 1}, {6, 2}, {6, 3}, {6, 6}, {7, 1}, {7, 7}, {8, 1}, {8, 2}}},
    {{{8, 4}, {8, 8}, {9, 1}, {9, 3}, {9, 9}, {10, 1}, {10, 2}, {10, 5}, {10, 10}}},
}};

} // namespace

Round delenieSet(int set)
{
    Round round;
    if (set < 1 || set > 3)
        return round;
    for (int k = 0; k < kRows; ++k) {
        const auto [n, d] = kSets[set - 1][k];
        round[k].left = kv::plain(n);
        round[k].op = " : ";
        round[k].right = kv::plain(d);
        round[k].result = double(n) / double(d);
    }
    return round;
}

std::optional<Round> delenieNextRound()
{
    ++OpakujCount;
    if (OpakujCount >= 1 && OpakujCount <= 3)
        return delenieSet(OpakujCount);
    // Trace from 0: the first three rounds give sets 1, 2 and 3; the fourth step resets to 0 and
    // returns nothing, so set 3 is asked again; the fifth gives set 1.
    if (OpakujCount == 4)
        OpakujCount = 0;
    return std::nullopt;
}

ProblemSource delenieProblems()
{
    return {[] { return delenieSet(1); }, delenieNextRound};
}

} // namespace kv::exercises
