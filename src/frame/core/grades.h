#pragma once
// Percentages to school grades. The exercise windows and the report card use the same bands, but
// the report card shows "0" for anything below 1 % (and above 100 %), so a set practised without
// a single right answer is not passed off as a "5".
#include <cstdint>
#include <optional>
#include <string>

namespace kv::frame {

// The five bands in the order they are tested; the index picks a window's colour for the grade.
enum class GradeBand : int { Five = 0, Four = 1, Three = 2, Two = 3, One = 4 };

struct ExerciseGrade {
    char digit;     // '5' .. '1'
    GradeBand band; // the band that gave it
    bool operator==(const ExerciseGrade&) const = default;
};

// The exercise windows' bands: p <= 20 "5", 20..40 "4", 40..60 "3", 60..80 "2", 80..100 "1",
// tested in that order, so a boundary takes the better grade (20 -> "4", 80 -> "1").
// Nothing when no band holds (above 100, NaN): the window then keeps the grade it showed.
std::optional<ExerciseGrade> exerciseGrade(double percent);

// The report card's bands: "5" from 1 to 20, then as above up to 100; "0" for everything else,
// an empty entry included.
std::string reportCardGrade(std::optional<double> percent);
std::string reportCardGrade(std::int16_t percent);

} // namespace kv::frame
