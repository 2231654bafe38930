/*
 * Helpers shared by the windows: a fixed font table sized in pixels, pictures from the resource
 * file, data files looked up beside the program, the screen size with a test override, centring by
 * the twips rule, and palette colours for widgets.
 */
#include "ui.h"

#include "numtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtDebug>
#include <cmath>

namespace kv {
namespace {
// An empty size means no override, so screenSize() asks the real screen.
QSize screenOverride;
}

QFont font(Face face, double points, bool bold, bool italic)
{
    QString family;
    QFont::StyleHint hint = QFont::SansSerif;
    switch (face) {
    case Face::SansSerif: family = QStringLiteral("Liberation Sans"); break;
    case Face::Comic: family = QStringLiteral("Comic Neue"); hint = QFont::Cursive; break;
    case Face::Courier: family = QStringLiteral("Liberation Mono"); hint = QFont::Monospace; break;
    }
    QFont f(family);
    f.setStyleHint(hint);
    // Pixel size, so that text fits the layouts whatever DPI the X server reports.
    f.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QPixmap picture(const QString& name)
{
    QPixmap p(QStringLiteral(":/pictures/%1.png").arg(name));
    if (p.isNull())
        qWarning("kvadrik: picture '%s' is missing", qPrintable(name));
    return p;
}

QString dataFile(const QString& name)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        appDir + QLatin1Char('/') + name,
        QDir::cleanPath(appDir + QStringLiteral("/../share/kvadrik/") + name),
    };
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return c;
    // When neither place holds the file, the path beside the program is returned anyway, so the
    // caller's open fails there.
    return candidates.front();
}

QSize screenSize()
{
    if (!screenOverride.isEmpty())
        return screenOverride;
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->size();
    // Without any screen, as under some headless runs, a fixed 1024 by 768 is assumed.
    return QSize(1024, 768);
}

void setScreenSizeOverride(QSize size) { screenOverride = size; }

QPoint centredPosition(QSize window)
{
    const QSize screen = screenSize();
    // Both sizes go to twips so centring works at layout resolution; twips() then turns the result
    // back into pixels, rounding half away from zero, so 22 twips gives 1 px and 23 gives 2.
    const int left = centre(double(screen.width()) * kTwipsPerPixel, double(window.width()) * kTwipsPerPixel);
    const int top = centre(double(screen.height()) * kTwipsPerPixel, double(window.height()) * kTwipsPerPixel);
    return QPoint(twips(left), twips(top));
}

void setBackColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    // Window, Button and Base together cover labels, buttons and edit boxes, each of which paints
    // from a different role.
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
    // Without autofill a plain widget does not paint its Window role, and the colour would not
    // show.
    w->setAutoFillBackground(true);
}

void setForeColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

} // namespace kv
