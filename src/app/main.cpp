// Kvadrik: arithmetic practice for young school children.
#include "app_forms.h"
#include "platform/forms.h"
#include "platform/translations.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStyleFactory>
#include <cstring>

namespace {

bool platformChosen(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return false;
}

bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

} // namespace

int main(int argc, char** argv)
{
    // Our windows place themselves (centred menu, clock in the corner), which Wayland does not allow:
    // there we run through XWayland unless the user asked for a platform.
    if (waylandSession() && !platformChosen(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kvadrik"));
    QApplication::setOrganizationName(QStringLiteral("Kvadrik"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/kvadrik.png")));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Windows come and go as the child moves between them; the report card ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // Standard buttons in Slovak (Áno, Nie, Zrušiť).
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    kv::installSlovakTranslations();

    kv::registerAppForms();
    kv::forms().show("frmLaunch");

    const int rc = QApplication::exec();
    // The program ends at once: no unload handler runs.
    kv::forms().discardAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rc;
}
