/*
 * Converts generator rows into the window's Round and wraps a generator as a problem source.
 */
#include "generated_source.h"

namespace kv::exercises {

Round toRound(const kv::generators::Round& generated)
{
    Round round;
    for (int k = 0; k < kRows; ++k) {
        const kv::generators::Row& row = generated[k];
        round[k] = {row.left, row.op, row.right, row.sum, row.result};
    }
    return round;
}

ProblemSource generatedEachRound(std::function<kv::generators::Round()> generate)
{
    auto first = [generate] { return toRound(generate()); };
    // next reuses first, so every new round is a fresh draw and never comes back empty.
    return {first, [first] { return std::optional<Round>(first()); }};
}

} // namespace kv::exercises
