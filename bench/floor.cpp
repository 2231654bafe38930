// The floor of the benchmarks: one plain Qt Widgets window of the main menu's size, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kvadrik Floor"));
    window.resize(248, 285);
    window.show();
    return QApplication::exec();
}
