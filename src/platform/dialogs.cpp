#include "dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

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

// QMessageBox wraps any text wider than half the screen (500 px at most), which breaks the
// program's lines in the middle. The text label is made at least as wide as its widest line, so
// each line stays one; only a line wider than the screen itself still wraps.
void keepLinesWhole(QMessageBox& box, const QString& text, QWidget* owner)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || Qt::mightBeRichText(text))
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // Room for the icon, the margins and the window frame beside the label.
    const int room = screen ? screen->availableGeometry().width() - 120 : widest;
    label->setMinimumWidth(qMin(widest + 1, room));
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
    const QString text = QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    keepLinesWhole(box, text, box.parentWidget());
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
        // Taken apart: copying the optional whole draws a false "may be used uninitialized" from GCC.
        const bool answered = inputs_.front().has_value();
        const QString text = answered ? *inputs_.front() : QString();
        inputs_.pop_front();
        if (!answered)
            return std::nullopt;
        return text;
    }
    return defaultText;
}

} // namespace kv
