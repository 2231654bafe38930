#include "shaped.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPolygon>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The atoms a move needs, asked for once: the program keeps one X connection, and atoms live as
// long as the server.
struct MoveAtoms {
    xcb_atom_t moveResize;
    xcb_atom_t supported;
};

const MoveAtoms& moveAtoms(xcb_connection_t* c)
{
    static const MoveAtoms atoms{internAtom(c, "_NET_WM_MOVERESIZE"), internAtom(c, "_NET_SUPPORTED")};
    return atoms;
}

// Whether a window manager that moves windows for us runs (it lists _NET_WM_MOVERESIZE among the
// root window's _NET_SUPPORTED), asked at each press: one may start or stop while we run. Window
// managers list a hundred atoms or so; 4096 is far beyond any.
bool windowManagerMoves(xcb_connection_t* c, xcb_window_t root)
{
    const MoveAtoms& atoms = moveAtoms(c);
    if (atoms.supported == XCB_ATOM_NONE || atoms.moveResize == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atoms.supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    if (!reply)
        return false;
    const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int n = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
    const bool found = std::find(listed, listed + n, atoms.moveResize) != listed + n;
    std::free(reply);
    return found;
}

// Sends _NET_WM_MOVERESIZE for `window` to the window manager with `action` from the root
// position `at` (data32[2]: 8 moves, 11 cancels).
void sendMoveResize(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, QPoint at, std::uint32_t action)
{
    xcb_client_message_event_t msg{};
    msg.response_type = XCB_CLIENT_MESSAGE;
    msg.format = 32;
    msg.window = window;
    msg.type = moveAtoms(c).moveResize;
    msg.data.data32[0] = static_cast<std::uint32_t>(at.x());
    msg.data.data32[1] = static_cast<std::uint32_t>(at.y());
    msg.data.data32[2] = action;
    msg.data.data32[3] = 1; // the left button
    msg.data.data32[4] = 1; // from a normal application
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&msg));
    xcb_flush(c);
}

struct X11Window {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
};

X11Window x11Window(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->windowHandle())
        return {};
    xcb_connection_t* c = x11->connection();
    return {c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
            static_cast<xcb_window_t>(window->windowHandle()->winId())};
}

// A global position in the X server's pixels: Qt's are scaled by the device pixel ratio (1 unless
// the user scales Qt), from the top-left corner of the window's screen.
QPoint nativePosition(QWidget* window, QPoint global)
{
    const qreal ratio = window->devicePixelRatioF();
    const QScreen* screen = window->screen();
    if (ratio == 1.0 || !screen)
        return global;
    const QPoint origin = screen->geometry().topLeft();
    return origin + (global - origin) * ratio;
}

// Hands the move of `window` to the window manager, from the root position where the left button
// went down. QWindow::startSystemMove() would start it from where the pointer was when the press
// was handled: on a busy machine that may be a good way on, and the window would then lag behind
// the pointer by as much. False without a window manager that moves windows.
bool startSystemMove(QWidget* window, QPoint pressedAt)
{
    const X11Window w = x11Window(window);
    if (!w.c)
        return false;
    if (!windowManagerMoves(w.c, w.root))
        return false;
    // The button's implicit grab is ours; the window manager needs the pointer.
    xcb_ungrab_pointer(w.c, XCB_CURRENT_TIME);
    sendMoveResize(w.c, w.root, w.window, pressedAt, 8); // _NET_WM_MOVERESIZE_MOVE
    return true;
}

// Stops a move the window manager may still be doing for us (_NET_WM_MOVERESIZE_CANCEL): a window
// manager that took the move request only after the button was up would otherwise keep the window
// on the pointer until the next click.
void cancelSystemMove(QWidget* window)
{
    const X11Window w = x11Window(window);
    if (!w.c)
        return;
    if (moveAtoms(w.c).moveResize != XCB_ATOM_NONE)
        sendMoveResize(w.c, w.root, w.window, QPoint(), 11); // _NET_WM_MOVERESIZE_CANCEL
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
            const QPoint pressedAt = me->globalPosition().toPoint();
            if (me->button() == Qt::LeftButton && startSystemMove(window_, nativePosition(window_, pressedAt))) {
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
