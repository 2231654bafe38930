#pragma once
// Small helpers every window uses: twips, the font table, pictures, data files, the screen.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kv {

// Layouts are written in twips, 15 to a design pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int twips(int t) { return (t >= 0 ? t + kTwipsPerPixel / 2 : t - kTwipsPerPixel / 2) / kTwipsPerPixel; }
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// The font table: the faces the layouts name, mapped to fonts a Linux desktop has.
enum class Face {
    SansSerif, // MS Sans Serif -> Liberation Sans
    Comic,     // Comic Sans MS -> Comic Neue
    Courier,   // Courier New -> Liberation Mono
};
// A font of the given point size at the design resolution (96 dots per inch).
QFont font(Face face, double points, bool bold = false, bool italic = false);

// A picture compiled into the program (":/pictures/<name>.png"); a null pixmap, with a warning,
// when it is missing.
QPixmap picture(const QString& name);

// A data file that lies beside the program (or in the installed share folder).
QString dataFile(const QString& name);

// The primary screen's size in pixels; tests may set another.
QSize screenSize();
void setScreenSizeOverride(QSize size); // an empty size clears the override

// Left/top in pixels that centre a window of the given size on the screen, by the twips rule:
// (screen - window) in twips, rounded half to even, halved with truncation.
QPoint centredPosition(QSize window);

// "r, g, b" as a colour, so layouts read like their tables.
inline QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// Back colour of a widget (labels, buttons), through its palette and autofill.
void setBackColor(QWidget* w, const QColor& c);
void setForeColor(QWidget* w, const QColor& c);

} // namespace kv
