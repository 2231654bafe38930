/*
 * Checks the outline helpers: vertexAt reads a table with the origin outside it, regionPoints
 * scales, offsets and resizes the table into points, and polygonContains tests points by the
 * even-odd rule.
 */
#include "platform/outline.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
const Vertex kMenu[] = {{0, 0}, {241, 0}, {241, 276}, {2, 275}, {1, 276}, {0, 0}};
}

TEST(Outline, VertexOutsideTableIsOrigin)
{
    EXPECT_EQ(vertexAt(kMenu, 1).x, 241);
    EXPECT_EQ(vertexAt(kMenu, -1).x, 0);
    EXPECT_EQ(vertexAt(kMenu, 6).y, 0);
}

TEST(Outline, AtDesignResolutionPointsAreTheTable)
{
    const auto pts = regionPoints(kMenu, 1, 1, 0, 0, 15, 15);
    ASSERT_EQ(pts.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pts[i], (Point{kMenu[i].x, kMenu[i].y}));
}

TEST(Outline, LargerDpiScalesWithHalfToEven)
{
    const Vertex v[] = {{241, 531}, {10, 6}};
    // With 12 in place of 15, each coordinate grows by 15/12: 241 becomes 301.25, so 301, and 10
    // becomes 12.5, so the even 12.
    const auto pts = regionPoints(v, 1, 1, 0, 0, 12, 12);
    EXPECT_EQ(pts[0], (Point{301, 664}));
    EXPECT_EQ(pts[1], (Point{12, 8}));
}

TEST(Outline, ScaleAndOffsetApplyInOrder)
{
    const Vertex v[] = {{10, 20}};
    const auto pts = regionPoints(v, 2.0f, 0.5f, 3, -4, 15, 15);
    EXPECT_EQ(pts[0], (Point{23, 6}));
}

TEST(Outline, EvenOddContainment)
{
    const auto pts = regionPoints(kMenu, 1, 1, 0, 0);
    EXPECT_TRUE(polygonContains(pts, 120, 130));
    EXPECT_FALSE(polygonContains(pts, 245, 130)); // right margin of the 248-wide window is cut off
    EXPECT_FALSE(polygonContains(pts, 120, 280));
}
