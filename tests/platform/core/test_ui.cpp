/*
 * Checks twips-to-pixel conversion, the font table and window centring on a real or overridden
 * screen size.
 */
#include "platform/ui.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace kv;

TEST(Ui, TwipsToDesignPixels)
{
    // Fifteen twips make a pixel: 3720 / 15 = 248, 4275 / 15 = 285, 855 / 15 = 57.
    EXPECT_EQ(twips(15), 1);
    EXPECT_EQ(twips(3720), 248);
    EXPECT_EQ(twips(4275), 285);
    EXPECT_EQ(twips(855), 57);
    EXPECT_EQ(twipsRect(360, 240, 855, 375), QRect(24, 16, 57, 25));
}

TEST(Ui, FontTableMapsFacesAndPoints)
{
    // Points become pixels at four thirds: 27.75 pt gives 37 px, 12 pt gives 16 px.
    const QFont courier = font(Face::Courier, 27.75, true);
    EXPECT_EQ(courier.family(), "Liberation Mono");
    EXPECT_EQ(courier.pixelSize(), 37);
    EXPECT_TRUE(courier.bold());
    EXPECT_EQ(font(Face::SansSerif, 12).pixelSize(), 16);
    EXPECT_EQ(font(Face::Comic, 12, true).family(), "Comic Neue");
    // The fonts are installed, not substituted.
    EXPECT_EQ(QFontInfo(font(Face::SansSerif, 12)).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(courier).family(), "Liberation Mono");
    EXPECT_EQ(QFontInfo(font(Face::Comic, 12)).family(), "Comic Neue");
}

TEST(Ui, CentringFollowsTheTwipsRule)
{
    setScreenSizeOverride(QSize(1024, 768));
    // (1024 − 248) / 2 = 388 and (768 − 285) / 2 = 241.5, kept as 241; at 800 x 600 the same gives
    // 276 and 157.
    EXPECT_EQ(centredPosition(QSize(248, 285)), QPoint(388, 241));
    setScreenSizeOverride(QSize(800, 600));
    EXPECT_EQ(centredPosition(QSize(248, 285)), QPoint(276, 157));
    setScreenSizeOverride(QSize(100, 100)); // smaller than the window: off the top-left, no crash
    // (100 − 536) / 2 = −218 and (100 − 501) / 2 = −200.5, kept as −200.
    EXPECT_EQ(centredPosition(QSize(536, 501)), QPoint(-218, -200));
    setScreenSizeOverride(QSize());
    EXPECT_EQ(screenSize(), QSize(1024, 768)); // the offscreen test screen
}
