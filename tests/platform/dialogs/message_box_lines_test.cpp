// The program's message boxes show every line of their text as one line, also on an 800 x 600
// screen, where Qt would wrap anything wider than 400 pixels.
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

namespace {

struct Shown {
    int labelHeight = 0;     // the text label as laid out in the open box
    int oneLineEach = 0;     // the same text in the same font, never wrapped
    int lineSpacing = 0;
    QRect box;               // the box's frame on the screen
    QRect screen;
};

// Opens the real box with the prompt, measures it once it is on the screen, and closes it.
Shown showAndMeasure(const QString& prompt, int style)
{
    Shown shown;
    const QString text = QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    bool found = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() != text)
                continue;
            found = true;
            shown.labelHeight = label->heightForWidth(label->width());
            if (shown.labelHeight < 0)
                shown.labelHeight = label->height();
            QLabel plain(text);
            plain.setFont(label->font());
            shown.oneLineEach = plain.sizeHint().height();
            shown.lineSpacing = QFontMetrics(label->font()).lineSpacing();
        }
        shown.box = box->frameGeometry();
        shown.screen = box->screen()->availableGeometry();
        box->button(QMessageBox::Ok)->click();
    });
    QtDialogs real;
    EXPECT_EQ(real.msgBox(prompt, style, QStringLiteral("T")), vbOK);
    EXPECT_TRUE(found) << "no label with the text in the box";
    return shown;
}

} // namespace

TEST(MessageBoxLines, ScreenIs800x600)
{
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 600));
}

TEST(MessageBoxLines, EveryLineOfTheProgramsTextsStaysWhole)
{
    const struct {
        const char* what;
        const char* prompt;
        int style;
    } cases[] = {
        {"display check at 800 x 600",
         "Váš monitor je teraz nastavený v grafickom zobrazení na hodnotu 800 * 600\r\n"
         "Pre tento program odporúčam nastavenie na 1024 * 768",
         vbInformation},
        {"one long line, no icon",
         "Pre tento program odporúčam nastavenie na 1024 * 768, a to hneď teraz, prosím",
         vbOKOnly},
        {"short text", "Koniec", vbExclamation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Shown shown = showAndMeasure(QString::fromUtf8(c.prompt), c.style);
        // As tall as the lines unwrapped (a pixel may go to the wrapping layout's rounding).
        EXPECT_LT(shown.labelHeight, shown.oneLineEach + shown.lineSpacing / 2);
        EXPECT_TRUE(shown.screen.contains(shown.box)) << "box " << shown.box.width() << " px wide";
    }
}

TEST(MessageBoxLines, ALineWiderThanTheScreenWrapsInsideIt)
{
    const QString endless = QString::fromUtf8("dlhý riadok ").repeated(20);
    const Shown shown = showAndMeasure(endless, vbOKOnly);
    EXPECT_GT(shown.labelHeight, shown.oneLineEach + shown.lineSpacing / 2);
    EXPECT_LE(shown.box.width(), shown.screen.width());
}
