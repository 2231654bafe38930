/*
 * Checks the dialog service two ways. A ScriptedDialogs object takes the place of the service
 * while it lives, records each call and hands out queued answers, then puts the previous service
 * back. A QtDialogs object opens real message boxes, which BoxProbe answers from the event loop
 * while recording what each box showed. A last test checks that the Slovak translations rename the
 * standard buttons.
 */
#include "platform/dialogs.h"
#include "platform/translations.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

TEST(Dialogs, ScriptedRecordsAndAnswers)
{
    ScriptedDialogs script;
    script.answer(vbNo);
    // The queued vbNo is used up here, so the next two calls find the queue empty.
    EXPECT_EQ(dialogs().msgBox("Schovať hodiny?", 68, "Hodiny"), vbNo);
    EXPECT_EQ(dialogs().msgBox("a", 4, "t"), vbYes); // queue empty: first button
    EXPECT_EQ(dialogs().msgBox("b", 64, "t"), vbOK);
    ASSERT_EQ(script.calls.size(), 3u);
    EXPECT_EQ(script.calls[0].prompt, QString::fromUtf8("Schovať hodiny?"));
    EXPECT_EQ(script.calls[0].style, 68);
    EXPECT_EQ(script.calls[0].title, "Hodiny");
    // A queued nullopt stands for a cancelled input box; once it is used, the next call gets back
    // its default text "x".
    script.answerInput(std::nullopt);
    EXPECT_FALSE(dialogs().inputBox("Meno", "T", "x").has_value());
    EXPECT_EQ(dialogs().inputBox("Meno", "T", "x"), QString("x"));
}

TEST(Dialogs, ScriptedServiceUninstallsItself)
{
    Dialogs* before = &dialogs();
    {
        ScriptedDialogs script;
        EXPECT_EQ(&dialogs(), &script);
    }
    EXPECT_EQ(&dialogs(), before);
}

namespace {
// Answers the real box that is about to open and records what it showed.
struct BoxProbe {
    // Filled in by the timer callback while the box is open, and read by the test after msgBox
    // returns.
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Must be one of the buttons the box shows; the callback clicks it without checking.
    QMessageBox::StandardButton press;
    void arm()
    {
        // A zero timer fires once the event loop turns, which happens inside the modal box's own
        // loop. If no box is active yet, the callback arms itself again for the next turn.
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return arm();
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // The click closes the box, so msgBox returns the value that matches this button.
            box->button(press)->click();
        });
    }
};
} // namespace

TEST(Dialogs, RealBoxShowsStyleAndAnswers)
{
    QtDialogs real;
    BoxProbe probe;
    probe.press = QMessageBox::No;
    probe.arm();
    // Style 68 gives a question icon and exactly two buttons.
    EXPECT_EQ(real.msgBox("Schovať hodiny?", 68, "Hodiny"), vbNo);
    EXPECT_EQ(probe.icon, QMessageBox::Question);
    EXPECT_EQ(probe.title, "Hodiny");
    EXPECT_EQ(probe.buttons.size(), 2);

    BoxProbe info;
    info.press = QMessageBox::Ok;
    info.arm();
    // The CRLF pair in the prompt reaches the box as a single newline.
    EXPECT_EQ(real.msgBox("riadok 1\r\nriadok 2", 64, "T"), vbOK);
    EXPECT_EQ(info.icon, QMessageBox::Information);
    EXPECT_EQ(info.text, "riadok 1\nriadok 2");

    BoxProbe warn;
    warn.press = QMessageBox::Ok;
    warn.arm();
    EXPECT_EQ(real.msgBox("x", 48, "T"), vbOK);
    EXPECT_EQ(warn.icon, QMessageBox::Warning);
}

TEST(Dialogs, StandardButtonsSpeakSlovak)
{
    // The texts checked below come from this translation, so it has to be installed before the box
    // makes its buttons.
    ASSERT_TRUE(kv::installSlovakTranslations());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("Án&o"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8("&Nie"));
    // The ampersand is removed before comparing, so only the letters of Cancel are checked and not
    // where its accelerator sits.
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), QString::fromUtf8("Zrušiť"));
}
