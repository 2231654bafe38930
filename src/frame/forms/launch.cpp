/*
 * Measures the desktop when loaded, shows a recommendation when the width is not 1024 pixels,
 * opens the main menu and then releases itself. The start-up form never puts its own window on
 * screen.
 */
#include "frame/forms/launch.h"

#include "platform/form_names.h"
#include "platform/dialogs.h"
#include "platform/numtext.h"
#include "platform/ui.h"

#include <QWidget>

namespace kv::frame {
namespace {
const char* const kPrompt1 = "Váš monitor je teraz nastavený v grafickom zobrazení na hodnotu ";
const char* const kTimes = " * ";
const char* const kPrompt2 = "Pre tento program odporúčam nastavenie na 1024 * 768";
const char* const kTitle = "Grafické nastavenie";
} // namespace

// Overwrites both static fields on each call, so they always hold the latest measurement.
void Dektop::GetDesktopSize()
{
    const QSize s = screenSize();
    DesktopWidth = s.width();
    DesktopHeight = s.height();
}

// Builds the message from the first prompt, then the width and height joined by kTimes, then a CR
// LF break, then the second prompt.
QString displayMessage(std::int32_t width, std::int32_t height)
{
    return QString::fromUtf8(kPrompt1) + QString::fromStdString(Str(width)) + QString::fromUtf8(kTimes) +
           QString::fromStdString(Str(height)) + QStringLiteral("\r\n") + QString::fromUtf8(kPrompt2);
}

FrmLaunch::FrmLaunch() : Form(form::frmLaunch) {}

QWidget* FrmLaunch::createWindow() { return new QWidget; }

void FrmLaunch::onLoad()
{
    Dektop::GetDesktopSize();
    // Only the width is checked. A 1024 x 600 desktop gets no message, while a 1280 x 1024 one
    // does.
    if (Dektop::DesktopWidth != 1024)
        dialogs().msgBox(displayMessage(Dektop::DesktopWidth, Dektop::DesktopHeight), vbInformation,
                         QString::fromUtf8(kTitle));
    // The menu is shown before the release, so a window is still open when this form goes.
    forms().show(form::Uvod);
    // Unloaded from inside its own load handler, so the platform never shows it.
    forms().release(name());
}

} // namespace kv::frame
