#include "exercises/core/hadanka_grading.h"

#include "platform/numtext.h"

namespace kv::exercises {

std::optional<std::int16_t> hadankaPercent(std::int64_t right, std::int64_t answered)
{
    if (right <= 0 || answered < right)
        return std::nullopt;
    // Divide first, then scale, as every exercise does.
    return kv::CInt(static_cast<double>(right) / static_cast<double>(answered) * 100.0);
}

bool hadankaShowsReward(int percent) { return percent >= 80 && percent <= 100; }

} // namespace kv::exercises
