/*
 * Checks the grade functions and the result store against tables of percentages. reportCardGrade
 * turns an optional or whole-number percentage into a text grade, and the cases expect "0" when
 * nothing was written or the value lies outside 1 to 100. exerciseGrade gives a character and a
 * band for any percentage up to 100, and nothing above 100 or for NaN.
 */
#include "frame/core/grades.h"
#include "frame/core/result_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ReportCase {
    std::optional<double> percent;
    const char* grade;
};

TEST(ReportCardGrade, BandsWithBoundariesAndValuesNoBandMatches)
{
    // The rows come in pairs around each band edge, such as 59.99 giving "3" and 60.0 giving "2",
    // so a comparison off by one in either direction fails a row.
    const ReportCase cases[] = {
        {std::nullopt, "0"}, // never written
        {0.0, "0"},
        {0.9, "0"}, // below the first band: not a "5"
        {1.0, "5"},
        {20.0, "4"}, // a boundary takes the better grade
        {20.5, "4"},
        {40.0, "3"},
        {59.99, "3"},
        {60.0, "2"},
        {79.49, "2"},
        {80.0, "1"},
        {100.0, "1"},
        {100.01, "0"},
        {101.0, "0"},
        {-1.0, "0"},
        {-50.0, "0"},
    };
    for (const ReportCase& c : cases)
        EXPECT_EQ(kv::frame::reportCardGrade(c.percent), c.grade)
            << (c.percent ? std::to_string(*c.percent) : std::string("empty"));
}

TEST(ReportCardGrade, RiddlesWholePercentage)
{
    // The whole-number overload keeps the same bands, including "0" for 0, 101 and negative
    // values.
    const std::pair<std::int16_t, const char*> cases[] = {
        {0, "0"}, {1, "5"}, {20, "4"}, {79, "2"}, {80, "1"}, {100, "1"}, {101, "0"}, {-3, "0"}};
    for (const auto& [p, grade] : cases)
        EXPECT_EQ(kv::frame::reportCardGrade(p), grade) << p;
}

TEST(ExerciseGrade, BandsTestedInOrderBoundaryTakesTheBetterGrade)
{
    using kv::frame::GradeBand;
    // Unlike the report card, values below 20 never fall out of a band here: 0.0, 0.9 and -5.0 all
    // get '5'.
    const std::pair<double, kv::frame::ExerciseGrade> cases[] = {
        {0.0, {'5', GradeBand::Five}},    {0.9, {'5', GradeBand::Five}},
        {19.9, {'5', GradeBand::Five}},   {20.0, {'4', GradeBand::Four}},
        {40.0, {'3', GradeBand::Three}},  {60.0, {'2', GradeBand::Two}},
        {77.8, {'2', GradeBand::Two}},    {79.49, {'2', GradeBand::Two}},
        {80.0, {'1', GradeBand::One}},    {88.9, {'1', GradeBand::One}},
        {100.0, {'1', GradeBand::One}},   {-5.0, {'5', GradeBand::Five}},
    };
    for (const auto& [p, grade] : cases) {
        const std::optional<kv::frame::ExerciseGrade> g = kv::frame::exerciseGrade(p);
        // ASSERT ends this case before the empty optional would be dereferenced.
        ASSERT_TRUE(g.has_value()) << p;
        EXPECT_EQ(*g, grade) << p;
    }
}

TEST(ExerciseGrade, NoBandHoldsAboveHundredOrForNaN)
{
    EXPECT_FALSE(kv::frame::exerciseGrade(100.5).has_value());
    EXPECT_FALSE(kv::frame::exerciseGrade(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(ResultStore, StartsEmptyAndHoldsWhatIsWritten)
{
    kv::frame::results() = {};
    const kv::frame::ResultStore& r = kv::frame::results();
    EXPECT_FALSE(r.VysledokDelenie.has_value());
    EXPECT_FALSE(r.VysledokMala.has_value());
    EXPECT_FALSE(r.VysledokNasobilka.has_value());
    EXPECT_FALSE(r.VysledokVelka.has_value());
    EXPECT_FALSE(r.VysledokVelkecisla.has_value());
    EXPECT_FALSE(r.VysledokZatvorky.has_value());
    EXPECT_EQ(r.VysledokHadanka, 0);

    kv::frame::results().VysledokMala = 0.0;
    EXPECT_TRUE(kv::frame::results().VysledokMala.has_value()); // written 0 is not empty
    // The store is shared by the whole process, so it is reset here and later tests do not see
    // this write.
    kv::frame::results() = {};
}

} // namespace
