#include "shaped.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPolygon>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdlib>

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

// Stops a move the window manager may still be doing for us (_NET_WM_MOVERESIZE_CANCEL): a window
// manager that took the move request only after the button was up would otherwise keep the window
// on the pointer until the next click.
void cancelSystemMove(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->windowHandle())
        return;
    xcb_connection_t* c = x11->connection();
    static const char kName[] = "_NET_WM_MOVERESIZE";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
    if (!atom)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t msg{};
    msg.response_type = XCB_CLIENT_MESSAGE;
    msg.format = 32;
    msg.window = xcb_window_t(window->windowHandle()->winId());
    msg.type = atom->atom;
    msg.data.data32[2] = 11; // _NET_WM_MOVERESIZE_CANCEL
    msg.data.data32[4] = 1;  // from a normal application
    free(atom);
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&msg));
    xcb_flush(c);
}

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
            if (me->button() == Qt::LeftButton && handle && handle->startSystemMove()) {
                state_ = State::SystemMove;
                return true;
            }
            // No window manager to move us: follow the mouse ourselves.
            state_ = State::Following;
            grabOffset_ = me->globalPosition().toPoint() - window_->frameGeometry().topLeft();
            return true;
        }
        case QEvent::MouseMove:
            if (state_ == State::Following) {
                auto* me = static_cast<QMouseEvent*>(event);
                window_->move(me->globalPosition().toPoint() - grabOffset_);
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (state_ == State::Idle || static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
                return false;
            // A window manager that moves the window holds the pointer, so we see no release; if we
            // see one, it came before the move began and the move must not outlive it.
            if (state_ == State::SystemMove)
                cancelSystemMove(window_);
            state_ = State::Idle;
            return true;
        default:
            return false;
        }
    }

private:
    enum class State { Idle, SystemMove, Following };
    QWidget* window_;
    State state_ = State::Idle;
    QPoint grabOffset_;
};

} // namespace

void enableBackgroundDrag(QWidget* window)
{
    window->installEventFilter(new BackgroundDrag(window));
}

} // namespace kv
