/*
 * Maps percentages to grade digits by testing the bands in order, each later match overwriting the
 * earlier one.
 */
#include "frame/core/grades.h"

namespace kv::frame {

std::optional<ExerciseGrade> exerciseGrade(double p)
{
    // Each band that holds overwrites the one before: the later, better band wins a boundary.
    std::optional<ExerciseGrade> grade;
    // Traced: p = 40 matches "4" then "3" and returns '3'; a negative p gets '5'; p = 105 matches
    // nothing and returns empty.
    if (p <= 20)
        grade = ExerciseGrade{'5', GradeBand::Five};
    if (20 <= p && p <= 40)
        grade = ExerciseGrade{'4', GradeBand::Four};
    if (40 <= p && p <= 60)
        grade = ExerciseGrade{'3', GradeBand::Three};
    if (60 <= p && p <= 80)
        grade = ExerciseGrade{'2', GradeBand::Two};
    if (80 <= p && p <= 100)
        grade = ExerciseGrade{'1', GradeBand::One};
    return grade;
}

std::string reportCardGrade(std::optional<double> percent)
{
    // An empty entry counts as 0.
    const double p = percent.value_or(0.0);
    // Values matching no band keep "0": 0.5, negatives, and anything above 100.
    std::string caption = "0";
    if (p == 0)
        caption = "0";
    if (1 <= p && p <= 20)
        caption = "5";
    if (20 <= p && p <= 40)
        caption = "4";
    if (40 <= p && p <= 60)
        caption = "3";
    if (60 <= p && p <= 80)
        caption = "2";
    if (80 <= p && p <= 100)
        caption = "1";
    return caption;
}

// The whole percentage is widened to a double: 0 gives "0", 20 gives "4".
std::string reportCardGrade(std::int16_t percent) { return reportCardGrade(std::optional<double>(percent)); }

} // namespace kv::frame
