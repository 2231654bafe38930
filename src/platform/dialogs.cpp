#include "dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace kv {
namespace {

QtDialogs qtDialogs;
Dialogs* current = nullptr;

// The window a box belongs to: the active one, unless it is on its way out (hidden by an unload).
QWidget* ownerWindow()
{
    QWidget* w = QApplication::activeWindow();
    return (w && w->isVisible()) ? w : nullptr;
}

QString titleOrProgram(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

} // namespace

Dialogs& dialogs() { return current ? *current : qtDialogs; }

Dialogs* setDialogs(Dialogs* d)
{
    Dialogs* previous = current;
    current = d;
    return previous;
}

int QtDialogs::msgBox(const QString& prompt, int style, const QString& title)
{
    // On the heap: the parent window may be unloaded (deleted) while the box is open.
    QPointer<QMessageBox> guard = new QMessageBox(ownerWindow());
    QMessageBox& box = *guard;
    box.setWindowTitle(titleOrProgram(title));
    // Line breaks are written CR LF; Qt wants one LF.
    box.setText(QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation:
        // Every Yes/No box of the program asks a question (style 68): it shows the question mark.
        box.setIcon((style & 0x7) == vbYesNo ? QMessageBox::Question : QMessageBox::Information);
        break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (style & 0x7) {
    case vbOKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case vbYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case vbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    if (style & vbMsgBoxSetForeground)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(Qt::ApplicationModal);
    const int result = box.exec();
    delete guard.data();
    switch (result) {
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    case QMessageBox::Cancel: return vbCancel;
    default:
        // Escape on a Yes/No box without Cancel closes it as No.
        return (style & 0x7) == vbYesNo ? vbNo : vbOK;
    }
}

std::optional<QString> QtDialogs::inputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText)
{
    bool ok = false;
    QString text = QInputDialog::getText(ownerWindow(), titleOrProgram(title), prompt,
                                         QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

ScriptedDialogs::ScriptedDialogs() : previous_(setDialogs(this)) {}
ScriptedDialogs::~ScriptedDialogs() { setDialogs(previous_); }

int ScriptedDialogs::msgBox(const QString& prompt, int style, const QString& title)
{
    calls.push_back({false, prompt, title, style, {}});
    if (onCall)
        onCall(calls.back());
    if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    const int buttons = style & 0x7;
    return (buttons == vbYesNo || buttons == vbYesNoCancel) ? vbYes : vbOK;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText)
{
    calls.push_back({true, prompt, title, 0, defaultText});
    if (onCall)
        onCall(calls.back());
    if (!inputs_.empty()) {
        auto a = inputs_.front();
        inputs_.pop_front();
        return a;
    }
    return defaultText;
}

} // namespace kv
