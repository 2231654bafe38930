// The clock window's outline, taken from the clock picture at build time.
#include "hodiny_outline.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using kv::Outline;
using kv::Vertex;

// Reads at most count vertices from from, stopping early at the end of the outline, so a short
// outline yields a shorter list that then fails the comparison.
std::vector<std::pair<int, int>> asPairs(Outline outline, std::size_t from, std::size_t count)
{
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = from; i < from + count && i < outline.size(); ++i)
        pairs.emplace_back(outline[i].x, outline[i].y);
    return pairs;
}

TEST(ClockOutline, HasItsVerticesStartAndEnd)
{
    const Outline outline = kv::hodinyOutline();
    // The last five vertices come back to the start's neighbourhood, and (73, 15) appears in both
    // lists, where the outline crosses itself.
    ASSERT_EQ(outline.size(), 255u);
    const std::vector<std::pair<int, int>> start = {{67, 30}, {67, 25}, {68, 22}, {70, 19}, {73, 15},
                                                    {76, 12}, {80, 10}, {85, 9},  {90, 8}};
    const std::vector<std::pair<int, int>> end = {{73, 15}, {77, 13}, {81, 10}, {86, 8}, {91, 8}};
    EXPECT_EQ(asPairs(outline, 0, start.size()), start);
    EXPECT_EQ(asPairs(outline, outline.size() - end.size(), end.size()), end);
}

TEST(ClockOutline, StaysInItsBoundsWithItsExtremePoints)
{
    const Outline outline = kv::hodinyOutline();
    ASSERT_FALSE(outline.empty());
    for (const Vertex& v : outline) {
        EXPECT_TRUE(v.x >= 14 && v.x <= 235) << v.x << ", " << v.y;
        EXPECT_TRUE(v.y >= 8 && v.y <= 186) << v.x << ", " << v.y;
    }
    const auto lowest = std::max_element(outline.begin(), outline.end(),
                                         [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
    const auto rightmost = std::max_element(outline.begin(), outline.end(),
                                            [](const Vertex& a, const Vertex& b) { return a.x < b.x; });
    // Together with the bounds check, this pins the lowest and rightmost points exactly, and the
    // counts below make each of them unique.
    EXPECT_EQ(std::make_pair(int(lowest->x), int(lowest->y)), std::make_pair(75, 186));
    EXPECT_EQ(std::make_pair(int(rightmost->x), int(rightmost->y)), std::make_pair(235, 37));
    EXPECT_EQ(std::count_if(outline.begin(), outline.end(), [](const Vertex& v) { return v.y == 186; }), 1);
    EXPECT_EQ(std::count_if(outline.begin(), outline.end(), [](const Vertex& v) { return v.x == 235; }), 1);
}

TEST(ClockOutline, RunsClockwiseAndCrossesItselfTwiceNearItsStart)
{
    const Outline outline = kv::hodinyOutline();
    const std::size_t n = outline.size();
    ASSERT_GT(n, 3u);
    // Shoelace sum: twice the signed area. With y growing downwards, a positive sum means the
    // vertices run clockwise as seen on screen.
    long long area2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex a = outline[i];
        const Vertex b = outline[(i + 1) % n];
        // Products are taken in long long so large coordinates cannot overflow int.
        area2 += static_cast<long long>(a.x) * b.y - static_cast<long long>(b.x) * a.y;
    }
    EXPECT_GT(area2, 0) << "clockwise on the screen (y grows downwards)";

    // Proper crossings of two edges that share no vertex.
    auto side = [](Vertex p, Vertex q, Vertex r) {
        // Sign of the cross product: +1 or -1 for which side of p to q the point r lies, 0 when
        // collinear.
        const long long c = static_cast<long long>(q.x - p.x) * (r.y - p.y) - static_cast<long long>(q.y - p.y) * (r.x - p.x);
        return (c > 0) - (c < 0);
    };
    std::vector<std::pair<double, double>> crossings;
    for (std::size_t i = 0; i < n; ++i) {
        // Starting at i + 2 skips the next edge, which shares a vertex with edge i and would
        // always seem to touch it.
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // neighbours through the closing edge
            const Vertex a = outline[i], b = outline[(i + 1) % n], c = outline[j], d = outline[(j + 1) % n];
            // Only strict opposite sides count, so edges that merely touch at a point or overlap
            // collinearly are not crossings.
            if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0)
                crossings.emplace_back((a.x + b.x + c.x + d.x) / 4.0, (a.y + b.y + c.y + d.y) / 4.0);
        }
    }
    ASSERT_EQ(crossings.size(), 2u);
    for (const auto& [x, y] : crossings) {
        EXPECT_LT(x, 100.0);
        EXPECT_LT(y, 35.0);
    }
}

TEST(ClockOutline, MatchesTheClockPicture)
{
    // Outside the window's shape the picture is black; inside it, never.
    const QImage face = QImage(QStringLiteral(":/pictures/hodiny_face.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(face.size(), QSize(239, 190));
    // The picture is tested at pixel centres against the outline, so a pixel counts as inside when
    // its middle is.
    const std::vector<kv::Point> polygon = kv::regionPoints(kv::hodinyOutline(), 1, 1, 0, 0);
    int agree = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QRgb c = face.pixel(x, y);
            // A pixel counts as shown when any channel exceeds 24, so near-black noise at the edge
            // still counts as black.
            const bool shown = std::max({qRed(c), qGreen(c), qBlue(c)}) > 24;
            agree += shown == kv::polygonContains(polygon, x + 0.5, y + 0.5) ? 1 : 0;
        }
    }
    const int total = face.width() * face.height();
    // Of 239 by 190 = 45410 pixels, at least 98 percent, about 44502, must agree, leaving roughly
    // 900 for edge pixels.
    EXPECT_GE(agree * 100.0 / total, 98.0) << agree << " of " << total << " pixels agree";
}

} // namespace
