/*
 * Checks the shape helpers: MakeRegion turns a vertex list into a QRegion filled by the even-odd
 * rule, applyShape sets that region as a widget's mask, and enableBackgroundDrag lets a frameless
 * window be dragged from its bare background.
 */
#include "platform/shaped.h"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kv;

namespace {
// A closed outline, its last vertex repeating the first, with a small kink near the bottom left
// corner.
const Vertex kMenu[] = {{0, 0}, {241, 0}, {241, 276}, {2, 275}, {1, 276}, {0, 0}};
}

TEST(Shaped, RegionIsTheEvenOddPolygon)
{
    const QRegion r = MakeRegion(kMenu, 1, 1, 0, 0);
    EXPECT_TRUE(r.contains(QPoint(120, 130)));
    EXPECT_TRUE(r.contains(QPoint(1, 1)));
    EXPECT_FALSE(r.contains(QPoint(245, 10)));
    EXPECT_FALSE(r.contains(QPoint(120, 280)));
    EXPECT_LE(r.boundingRect().right(), 241);

    // An extra argument of 12 reaches past the outline's right edge at 241: (290, 10) falls
    // inside, (303, 10) outside.
    const QRegion big = MakeRegion(kMenu, 1, 1, 0, 0, 12);
    EXPECT_TRUE(big.contains(QPoint(290, 10)));
    EXPECT_FALSE(big.contains(QPoint(303, 10)));
}

TEST(Shaped, SelfCrossingTraceLeavesSliversOut)
{
    // A bow tie: the even-odd rule keeps both triangles, drops nothing in between them.
    const Vertex bow[] = {{0, 0}, {20, 20}, {20, 0}, {0, 20}};
    const QRegion r = MakeRegion(bow, 1, 1, 0, 0);
    // (3, 10) lies in the left triangle; (10, 2) lies above the crossing at (10, 10), outside
    // both.
    EXPECT_TRUE(r.contains(QPoint(3, 10)));
    EXPECT_FALSE(r.contains(QPoint(10, 2)));
}

TEST(Shaped, ApplyShapeSetsTheMask)
{
    QWidget w(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w.resize(248, 285);
    applyShape(&w, kMenu);
    EXPECT_EQ(w.mask(), MakeRegion(kMenu, 1, 1, 0, 0));
}

TEST(Shaped, DragByBackgroundWithAnyButtonButNotByALabel)
{
    QWidget w(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w.resize(248, 285);
    auto* label = new QLabel("1+1 = ?", &w);
    label->setGeometry(96, 24, 113, 17);
    enableBackgroundDrag(&w);
    w.move(100, 100);
    w.show();
    // Without this wait the drags could run before the window is mapped.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        const QPoint start = w.pos();
        // A 20-pixel drag from (5, 150) to (25, 170), clear of the label at 96..209 by 24..41.
        QTest::mousePress(&w, button, {}, QPoint(5, 150));
        QTest::mouseMove(&w, QPoint(25, 170));
        QTest::mouseRelease(&w, button, {}, QPoint(25, 170));
        EXPECT_NE(w.pos(), start) << int(button);
    }

    const QPoint start = w.pos();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&w, QPoint(60, 60));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.pos(), start);
}
