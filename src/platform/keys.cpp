#include "keys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kv {
namespace {

// X11 key codes (evdev + 8) of the main block of a US keyboard.
int usKeyOfX11Code(quint32 code)
{
    static const int row1[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6,
                               Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0, Qt::Key_Minus, Qt::Key_Equal};
    static const int row2[] = {Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R, Qt::Key_T, Qt::Key_Y,
                               Qt::Key_U, Qt::Key_I, Qt::Key_O, Qt::Key_P, Qt::Key_BracketLeft,
                               Qt::Key_BracketRight};
    static const int row3[] = {Qt::Key_A, Qt::Key_S, Qt::Key_D, Qt::Key_F, Qt::Key_G, Qt::Key_H,
                               Qt::Key_J, Qt::Key_K, Qt::Key_L, Qt::Key_Semicolon, Qt::Key_Apostrophe,
                               Qt::Key_QuoteLeft};
    static const int row4[] = {Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V, Qt::Key_B,
                               Qt::Key_N, Qt::Key_M, Qt::Key_Comma, Qt::Key_Period, Qt::Key_Slash};
    if (code >= 10 && code <= 21)
        return row1[code - 10];
    if (code >= 24 && code <= 35)
        return row2[code - 24];
    if (code >= 38 && code <= 49)
        return row3[code - 38];
    if (code == 51)
        return Qt::Key_Backslash;
    if (code >= 52 && code <= 61)
        return row4[code - 52];
    return 0;
}

bool onX11()
{
    static const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    return xcb;
}

} // namespace

int usKey(const QKeyEvent& event)
{
    if (onX11() && event.nativeScanCode() != 0)
        if (int k = usKeyOfX11Code(event.nativeScanCode()))
            return k;
    return event.key();
}

KeyAdapter::KeyAdapter(QWidget* window, Handlers handlers)
    : QObject(window), window_(window), handlers_(std::move(handlers))
{
    // Keys go to the focused control first: watch them at the application, for this window only.
    qApp->installEventFilter(this);
}

KeyAdapter::~KeyAdapter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void KeyAdapter::releaseAll()
{
    const std::set<int> keys = std::move(held_);
    held_.clear();
    consumed_.clear();
    if (handlers_.release)
        for (int k : keys)
            handlers_.release(k);
}

void KeyAdapter::detach(bool releaseHeld)
{
    if (releaseHeld)
        releaseAll();
    handlers_ = {};
    held_.clear();
    consumed_.clear();
}

bool KeyAdapter::belongsToWindow(QObject* receiver) const
{
    if (!receiver->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(receiver);
    if (w->window() != window_)
        return false;
    // A key travels from the focused control up to the window; take it once, at its first stop.
    QWidget* focus = QApplication::focusWidget();
    return w == (focus && focus->window() == window_ ? focus : window_);
}

bool KeyAdapter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!belongsToWindow(watched))
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = usKey(*ke);
        if (event->type() == QEvent::KeyPress) {
            if (ke->isAutoRepeat() || held_.count(key)) {
                const bool used = consumed_.count(key) != 0;
                if (used && ke->isAutoRepeat() && handlers_.repeat)
                    handlers_.repeat(key);
                return used;
            }
            held_.insert(key);
            const bool used = handlers_.press && handlers_.press(key, ke->modifiers());
            if (used)
                consumed_.insert(key);
            return used;
        }
        if (ke->isAutoRepeat())
            return consumed_.count(key) != 0;
        const bool used = consumed_.erase(key) != 0;
        if (held_.erase(key) && handlers_.release)
            handlers_.release(key);
        return used;
    }
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        if (watched == window_ && !held_.empty())
            releaseAll();
        return false;
    default:
        return false;
    }
}

} // namespace kv
