// Kvadrik: arithmetic practice for young school children.
#include "app_forms.h"
#include "platform/audio/system_audio.h"
#include "platform/form_names.h"
#include "platform/forms.h"
#include "platform/settings.h"
#include "platform/translations.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, kill) end the program as the report card's OK
// does, with the status a shell gives a program ended by that signal (128 + its number), but
// through the event loop: the handler only writes to a pipe, and Qt and the windows are taken
// down in order by main(). Left to their default, the signals would kill the process mid-event.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void onTerminationSignal(int sig)
{
    const int savedErrno = errno;
    if (!caughtSignal)
        caughtSignal = sig;
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

class TerminationSignals {
public:
    TerminationSignals()
    {
        if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        // Read in whatever event loop runs, a message box's included: exit() ends them all.
        notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier_, &QSocketNotifier::activated, [] {
            char drain[16];
            while (read(signalPipe[0], drain, sizeof drain) > 0) {}
            QCoreApplication::exit(status());
        });
        struct sigaction sa {};
        sa.sa_handler = onTerminationSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaction(sig, &sa, nullptr);
    }

    // 0 while no signal came.
    static int status() { return caughtSignal ? 128 + caughtSignal : 0; }

private:
    QSocketNotifier* notifier_ = nullptr; // owned by the application
};

} // namespace

int main(int argc, char** argv)
{
    kv::SystemAudio::prepareEnvironment();

    // Our windows place themselves (centred menu, clock in the corner), which Wayland does not allow:
    // there we run through XWayland unless the user asked for a platform.
    if (waylandSession() && !platformChosen(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // Our windows repaint small areas often (the book's animation, the clock's hands): without
    // shared-memory images each repaint goes out at once instead of waiting for a round trip with
    // the X server, which wakes the program several times a frame. The user may still choose.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");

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

    // Sound and MIDI for the games; nothing is opened before a game first plays something, and a
    // machine without a sound device stays silent without a word.
    kv::SystemAudio audio;
    TerminationSignals endOnSignals;

    kv::registerAppForms();
    kv::forms().show(kv::form::frmLaunch);

    // A signal during the start-up message has already ended that box's loop; exec() would not see it.
    const int rc = TerminationSignals::status() ? TerminationSignals::status() : QApplication::exec();
    // The program ends at once: no unload handler runs. The windows go while Qt is still whole,
    // the sound services before the application, and the settings still in memory are written:
    // what cannot be is said on the terminal (once: a save that failed during the run said so).
    kv::forms().discardAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!kv::flushSettings())
        kv::reportUnsavedSettings();
    return rc;
}
