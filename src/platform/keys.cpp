#include "keys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kv {
namespace {

// X11 key codes (evdev + 8) of the main block of a US keyboard.
int usKeyOfX11Code(quint32 code)
{
    static const int row1[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,     Qt::Key_6,
                               Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0, Qt::Key_Minus, Qt::Key_Equal};
    static const int row2[] = {Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R, Qt::Key_T,           Qt::Key_Y,
                               Qt::Key_U, Qt::Key_I, Qt::Key_O, Qt::Key_P, Qt::Key_BracketLeft, Qt::Key_BracketRight};
    static const int row3[] = {Qt::Key_A, Qt::Key_S,         Qt::Key_D,          Qt::Key_F,
                               Qt::Key_G, Qt::Key_H,         Qt::Key_J,          Qt::Key_K,
                               Qt::Key_L, Qt::Key_Semicolon, Qt::Key_Apostrophe, Qt::Key_QuoteLeft};
    static const int row4[] = {Qt::Key_Z, Qt::Key_X, Qt::Key_C,     Qt::Key_V,      Qt::Key_B,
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

xcb_connection_t* x11Connection()
{
    if (!onX11())
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// X's own default: 25 repeats a second.
constexpr int kDefaultRepeatIntervalMs = 40;

// The repeat interval of the core keyboard from XKB's keyboard controls (its GetControls request,
// sent raw: only this one field is read). 0 when the server does not say.
int xkbRepeatInterval(xcb_connection_t* c)
{
    static xcb_extension_t xkb = {"XKEYBOARD", 0};
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xkb);
    if (!ext || !ext->present)
        return 0;
    struct {
        std::uint8_t major = 0, minor = 0; // filled in by xcb
        std::uint16_t length = 0;
        std::uint16_t deviceSpec = 0x100; // the core keyboard
        std::uint16_t pad = 0;
    } request;
    iovec parts[4] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    constexpr std::uint8_t kGetControls = 6;
    const xcb_protocol_request_t protocol = {2, &xkb, kGetControls, 0};
    const unsigned int sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(c, sequence, &error);
    std::free(error);
    if (!reply)
        return 0;
    // The reply's fixed part: 8 bytes of header, 8 of modifier bytes, two 16-bit virtual modifier
    // masks, then the repeat delay and the repeat interval (ms).
    constexpr std::size_t kRepeatIntervalAt = 22;
    std::uint16_t interval = 0;
    std::memcpy(&interval, static_cast<const char*>(reply) + kRepeatIntervalAt, sizeof interval);
    std::free(reply);
    return interval;
}

// The X server's keyboard; nothing is down anywhere else.
class SystemKeyboard : public PhysicalKeyboard {
public:
    bool isDown(quint32 code) override
    {
        xcb_connection_t* c = code != 0 && code < 256 ? x11Connection() : nullptr;
        if (!c)
            return false;
        xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
        if (!keymap)
            return false;
        const bool down = (keymap->keys[code / 8] >> (code % 8)) & 1;
        std::free(keymap);
        return down;
    }

    int repeatIntervalMs() override
    {
        if (interval_ == 0) {
            xcb_connection_t* c = x11Connection();
            const int fromServer = c ? xkbRepeatInterval(c) : 0;
            interval_ = fromServer > 0 ? fromServer : kDefaultRepeatIntervalMs;
        }
        return interval_;
    }

private:
    int interval_ = 0;
};

PhysicalKeyboard* installedKeyboard = nullptr;

bool isPopup(QObject* o) { return o->isWidgetType() && static_cast<QWidget*>(o)->windowType() == Qt::Popup; }

// How long a release that waits for its repeat's press waits before the keymap is asked again.
constexpr int kPendingCheckMs = 250;

} // namespace

int usKey(const QKeyEvent& event)
{
    if (onX11() && event.nativeScanCode() != 0)
        if (int k = usKeyOfX11Code(event.nativeScanCode()))
            return k;
    return event.key();
}

PhysicalKeyboard& physicalKeyboard()
{
    static SystemKeyboard system;
    return installedKeyboard ? *installedKeyboard : system;
}

PhysicalKeyboard* setPhysicalKeyboard(PhysicalKeyboard* keyboard)
{
    PhysicalKeyboard* before = installedKeyboard;
    installedKeyboard = keyboard;
    return before;
}

KeyAdapter::KeyAdapter(QWidget* window, Handlers handlers)
    : QObject(window), window_(window), handlers_(std::move(handlers)), pendingCheck_(new QTimer(this))
{
    pendingCheck_->setSingleShot(true);
    pendingCheck_->setInterval(kPendingCheckMs);
    connect(pendingCheck_, &QTimer::timeout, this, &KeyAdapter::checkPending);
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
    for (int k : keys)
        letGo_[k] = scanCodes_[k];
    consumed_.clear();
    scanCodes_.clear();
    pending_.clear();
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
    scanCodes_.clear();
    pending_.clear();
    letGo_.clear();
    pendingCheck_->stop();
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

bool KeyAdapter::isRepeatAfter(quint64 releasedAt, quint64 pressedAt) const
{
    // X timestamps are milliseconds that wrap at 32 bits.
    const auto gap = static_cast<std::uint32_t>(pressedAt - releasedAt);
    return gap == 0 || gap < static_cast<std::uint32_t>(physicalKeyboard().repeatIntervalMs());
}

bool KeyAdapter::press(int key, quint32 scanCode, Qt::KeyboardModifiers modifiers)
{
    letGo_.erase(key);
    held_.insert(key);
    scanCodes_[key] = scanCode;
    const bool used = handlers_.press && handlers_.press(key, modifiers);
    // The handler may have let the key go already (it hid the window, say).
    if (used && held_.count(key))
        consumed_.insert(key);
    return used;
}

void KeyAdapter::letGo(int key, quint64 timestamp)
{
    if (scanCodes_[key] != 0)
        lastRelease_[key] = timestamp;
    held_.erase(key);
    consumed_.erase(key);
    scanCodes_.erase(key);
    pending_.erase(key);
    if (handlers_.release)
        handlers_.release(key);
}

bool KeyAdapter::keyPressed(const QKeyEvent& event)
{
    const int key = usKey(event);
    const quint32 scanCode = event.nativeScanCode();
    if (held_.count(key)) {
        if (const auto p = pending_.find(key); p != pending_.end()) {
            const quint64 releasedAt = p->second;
            pending_.erase(p);
            if (!event.isAutoRepeat() && !isRepeatAfter(releasedAt, event.timestamp())) {
                // Released and pressed again: the release was real after all.
                letGo(key, releasedAt);
                return press(key, scanCode, event.modifiers());
            }
        }
        // The key repeat of a held key.
        const bool used = consumed_.count(key) != 0;
        if (used && handlers_.repeat)
            handlers_.repeat(key);
        return used;
    }
    if (scanCode != 0) {
        // The repeat of a key that is not held: a late half of a repeat whose release has been
        // handled, or a key let go when the window lost the keyboard. Held only while still down.
        const auto last = lastRelease_.find(key);
        const bool repeat =
            event.isAutoRepeat() || (last != lastRelease_.end() && isRepeatAfter(last->second, event.timestamp()));
        if (repeat && !physicalKeyboard().isDown(scanCode))
            return false;
    } else if (event.isAutoRepeat()) {
        return false;
    }
    return press(key, scanCode, event.modifiers());
}

bool KeyAdapter::keyReleased(const QKeyEvent& event)
{
    const int key = usKey(event);
    const bool used = consumed_.count(key) != 0;
    if (event.isAutoRepeat() || !held_.count(key))
        return used;
    const quint32 scanCode = event.nativeScanCode();
    if (scanCode != 0 && physicalKeyboard().isDown(scanCode)) {
        // The X server has the key down again: the first half of a repeat whose press is still on
        // its way (or a new press, which the press's timestamp will tell).
        pending_[key] = event.timestamp();
        pendingCheck_->start();
        return used;
    }
    letGo(key, event.timestamp());
    return used;
}

void KeyAdapter::checkPending()
{
    // A release whose press never came: let go once the key is up.
    std::map<int, quint64> waiting = pending_;
    for (const auto& [key, releasedAt] : waiting)
        if (pending_.count(key) && !physicalKeyboard().isDown(scanCodes_[key]))
            letGo(key, releasedAt);
    if (!pending_.empty())
        pendingCheck_->start();
}

void KeyAdapter::regainKeyboard()
{
    // Another window has the keyboard, or a popup still has it. (A popup that was the active window
    // and has closed leaves it to the window below, as on Qt's offscreen platform.)
    const QWidget* active = QApplication::activeWindow();
    if (letGo_.empty() || QApplication::activePopupWidget() ||
        (active && active != window_ && active->windowType() != Qt::Popup))
        return;
    const std::map<int, quint32> keys = std::move(letGo_);
    letGo_.clear();
    for (const auto& [key, scanCode] : keys)
        if (!held_.count(key) && physicalKeyboard().isDown(scanCode))
            press(key, scanCode, QGuiApplication::keyboardModifiers());
}

bool KeyAdapter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A popup (a menu) has the keyboard: what it hands on to the window is not the game's.
        if (!belongsToWindow(watched) || QApplication::activePopupWidget())
            return false;
        const auto& ke = *static_cast<QKeyEvent*>(event);
        return event->type() == QEvent::KeyPress ? keyPressed(ke) : keyReleased(ke);
    }
    case QEvent::Show:
        if (isPopup(watched) && !held_.empty())
            releaseAll();
        return false;
    case QEvent::Hide:
        if (watched == window_ && !held_.empty())
            releaseAll();
        else if (isPopup(watched) && !letGo_.empty())
            QTimer::singleShot(0, this, &KeyAdapter::regainKeyboard); // once the popup is gone
        return false;
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
        if (watched == window_ && !held_.empty())
            releaseAll();
        return false;
    case QEvent::WindowActivate:
        if (watched == window_ && !letGo_.empty())
            QTimer::singleShot(0, this, &KeyAdapter::regainKeyboard);
        return false;
    default: return false;
    }
}

} // namespace kv
