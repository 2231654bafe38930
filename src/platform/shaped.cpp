#include "shaped.h"

#include <QMouseEvent>
#include <QPolygon>
#include <QWidget>
#include <QWindow>

namespace kv {

QRegion MakeRegion(Outline outline, float scaleX, float scaleY, std::int16_t offX, std::int16_t offY,
                   int twipsPerPixel)
{
    QPolygon polygon;
    for (const Point& p : regionPoints(outline, scaleX, scaleY, offX, offY, twipsPerPixel, twipsPerPixel))
        polygon << QPoint(p.x, p.y);
    return QRegion(polygon, Qt::OddEvenFill);
}

void applyShape(QWidget* window, Outline outline)
{
    window->setMask(MakeRegion(outline, 1.0f, 1.0f, 0, 0));
}

namespace {

class BackgroundDrag : public QObject {
public:
    explicit BackgroundDrag(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Only the background: a press that a child ignored and passed up does not count.
            if (window_->childAt(me->position().toPoint()))
                return false;
            // The window system's move ends only with the left button (openbox keeps following the
            // pointer after a right or middle release), so the other buttons move the window here.
            QWindow* handle = window_->windowHandle();
            if (me->button() == Qt::LeftButton && handle && handle->startSystemMove())
                return true;
            // No window manager to move us: follow the mouse ourselves.
            following_ = true;
            grabOffset_ = me->globalPosition().toPoint() - window_->frameGeometry().topLeft();
            return true;
        }
        case QEvent::MouseMove:
            if (following_) {
                auto* me = static_cast<QMouseEvent*>(event);
                window_->move(me->globalPosition().toPoint() - grabOffset_);
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (following_ && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
                following_ = false;
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QWidget* window_;
    bool following_ = false;
    QPoint grabOffset_;
};

} // namespace

void enableBackgroundDrag(QWidget* window)
{
    window->installEventFilter(new BackgroundDrag(window));
}

} // namespace kv
