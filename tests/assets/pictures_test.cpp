// Every picture listed in assets/pictures.txt is compiled in, at its listed size, and shows something.
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

#include <vector>

namespace {

// One entry from the list file: the resource name without extension and its expected size in
// pixels.
struct Listed {
    QString name;
    int width = 0;
    int height = 0;
};

std::vector<Listed> listedPictures()
{
    std::vector<Listed> listed;
    // The list comes from the source tree named by the environment variable; if it cannot be
    // opened the list is empty and the test's first assertion fails.
    QFile file(qEnvironmentVariable("KVADRIK_SOURCE_DIR") + QStringLiteral("/assets/pictures.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return listed;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Runs of spaces count as one separator, so aligned columns are fine; a width or height
        // that is not a number becomes 0 and fails the size checks.
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() == 3)
            listed.push_back({fields[0], fields[1].toInt(), fields[2].toInt()});
        else
            ADD_FAILURE() << "malformed line in pictures.txt: " << line.toStdString();
    }
    return listed;
}

TEST(Pictures, EveryListedPictureLoadsAtItsSizeAndIsNotBlank)
{
    const auto listed = listedPictures();
    ASSERT_FALSE(listed.empty()) << "assets/pictures.txt not found or empty (KVADRIK_SOURCE_DIR)";
    for (const Listed& p : listed) {
        SCOPED_TRACE(p.name.toStdString());
        const QImage image(QStringLiteral(":/pictures/%1.png").arg(p.name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), p.width);
        EXPECT_EQ(image.height(), p.height);
        // Converting to ARGB32 makes alpha part of each pixel's value, so a picture varying only
        // in transparency still counts as varied.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb first = argb.pixel(0, 0);
        bool varied = false;
        // The scan stops at the first pixel that differs from the top-left one; only a picture of
        // a single colour and alpha scans every pixel.
        for (int y = 0; y < argb.height() && !varied; ++y)
            for (int x = 0; x < argb.width() && !varied; ++x)
                varied = argb.pixel(x, y) != first;
        EXPECT_TRUE(varied) << "the picture is one colour";
    }
}

TEST(Pictures, WindowBackgroundsAreOpaque)
{
    // A shaped window shows its background picture edge to edge; a see-through pixel inside the
    // window would show whatever lies behind it.
    for (const char* name : {"uvod_background", "vysvedcenie_background", "kniha_background", "hodiny_face"}) {
        SCOPED_TRACE(name);
        const QImage image(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)));
        ASSERT_FALSE(image.isNull());
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int seeThrough = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                seeThrough += qAlpha(argb.pixel(x, y)) < 255 ? 1 : 0;
        EXPECT_EQ(seeThrough, 0);
    }
}

} // namespace
