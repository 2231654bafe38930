/*
 * Checks the outline tables: their vertex counts, sample vertices of the book outline and a zero
 * read one index past its end. It also checks the polygons that regionPoints makes from them,
 * through polygonContains and by scaling at 12 twips a pixel.
 */
#include "frame/core/outlines.h"

#include <gtest/gtest.h>

namespace {

TEST(Outlines, TablesHaveTheirVertexCountsAndEnds)
{
    EXPECT_EQ(kv::frame::uvodOutline().size(), 6u);
    EXPECT_EQ(kv::frame::vysvedcenieOutline().size(), 5u);
    ASSERT_EQ(kv::frame::knihaOutline().size(), 35u);
    EXPECT_EQ(kv::vertexAt(kv::frame::knihaOutline(), 0).x, 10);
    EXPECT_EQ(kv::vertexAt(kv::frame::knihaOutline(), 19).y, 422);
    EXPECT_EQ(kv::vertexAt(kv::frame::knihaOutline(), 34).x, 26);
    EXPECT_EQ(kv::vertexAt(kv::frame::knihaOutline(), 35).x, 0); // outside the table
}

TEST(Outlines, ReportCardIsItsRectangle)
{
    const auto poly = kv::regionPoints(kv::frame::vysvedcenieOutline(), 1, 1, 0, 0);
    EXPECT_TRUE(kv::polygonContains(poly, 6.5, 3.5));
    EXPECT_TRUE(kv::polygonContains(poly, 356.5, 457.5));
    EXPECT_FALSE(kv::polygonContains(poly, 5.5, 100));
    EXPECT_FALSE(kv::polygonContains(poly, 100, 458.5));
}

// Each coordinate grows by 15/12 and rounds half to even: 12.5 goes down to 12 but 7.5 goes up to
// 8.
TEST(Outlines, OpenBookAt120DotsPerInch)
{
    // 12 twips a pixel: 531 -> 663.75 -> 664, 10 (12.5) -> 12, 6 (7.5) -> 8.
    const auto poly = kv::regionPoints(kv::frame::knihaOutline(), 1, 1, 0, 0, 12, 12);
    EXPECT_EQ(poly[0], (kv::Point{12, 8}));
    EXPECT_EQ(poly[16].x, 664);
}

} // namespace
