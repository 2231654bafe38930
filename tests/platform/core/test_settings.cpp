#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace kv;

TEST(Settings, WrittenValuesReadBackWithTheirBlanks)
{
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlHcolor"), QString());
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlHcolor", "x"), "x");
    SaveSetting("Tikar", "Hands", "mlHcolor", " 0");
    SaveSetting("Tikar", "Hands", "mlScolor", " 12");
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlHcolor"), " 0");
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlScolor"), " 12");
    // Already on disk: a fresh process would read it.
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Kvadrik/Tikar.conf";
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

TEST(Settings, HandEditedFileReadsAsText)
{
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Kvadrik";
    QDir().mkpath(dir);
    QFile f(dir + "/Edited.conf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Hands]\nmlHcolor=abc\nmlMcolor=4\nmlScolor=1, 2\n");
    f.close();
    EXPECT_EQ(GetSetting("Edited", "Hands", "mlHcolor"), "abc");
    EXPECT_EQ(GetSetting("Edited", "Hands", "mlMcolor"), "4");
    EXPECT_EQ(GetSetting("Edited", "Hands", "mlScolor", "d"), "d");
}
