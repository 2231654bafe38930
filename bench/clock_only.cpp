// The floating clock alone, as the program shows it, so its own idle cost can be measured.
#include "frame/forms/register.h"
#include "platform/form_names.h"
#include "platform/forms.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // As the program does: repaints go out without shared-memory images.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    kv::frame::registerForms();
    kv::forms().show(kv::form::Hodiny);
    const int rc = QApplication::exec();
    kv::forms().discardAll();
    return rc;
}
