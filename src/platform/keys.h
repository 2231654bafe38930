#pragma once
// Keys for game windows. A KeyAdapter sees every key of its window before the window's controls
// do (whatever control has the focus) and hands the game clean presses and releases:
//  - the key repeat of a held key is dropped: one press, then one release when the key goes up
//    (a game that wants the repeats gets them through the optional repeat handler, never as
//    release/press pairs). X11 repeats a held key as a release and a press with the same
//    timestamp; Qt marks them, but on a busy machine the press can reach the program after the
//    release has been handled, and neither is marked. So a release of a key the X server still
//    has down waits for the press that follows it, and a press with the timestamp of the key's
//    last release (or within the keyboard's repeat interval of it while the key is still down)
//    is a repeat as well;
//  - the set of held keys is kept, and every held key is released (the release handler runs) when
//    the window loses the keyboard: another window takes it (a message box, an input box, any
//    window of this program or another), a popup opens (a menu), the window is hidden, or
//    releaseAll() is called (before unload). While a popup is open the window takes no keys. When
//    the window has the keyboard back, a key let go that way that the X server still has down is
//    pressed again: a key held through a menu keeps acting, one let go meanwhile stays up;
//  - letters, digits and punctuation are named by their position on a US keyboard (usKey()), so a
//    Slovak or German layout plays the same keys: the key right of M is Qt::Key_Comma everywhere.
//
//   keys_ = new kv::KeyAdapter(window, {
//       .press = [this](int key, Qt::KeyboardModifiers) { return core_.keyDown(key); },
//       .release = [this](int key) { core_.keyUp(key); }});
//
// A press handler returns true when it used the key: the key (and its release) then goes no
// further; false lets the focused control have it as usual.
#include <QObject>
#include <functional>
#include <map>
#include <set>

class QKeyEvent;
class QTimer;
class QWidget;

namespace kv {

// The Qt key at this key's place on a US keyboard: for letters, digits and punctuation the
// physical key decides (on X11); every other key, and every key where the platform gives no
// physical code (offscreen tests), keeps event.key().
int usKey(const QKeyEvent& event);

// What the keyboard itself says, beyond its events: on X11 the X server's keymap and repeat
// interval. Elsewhere nothing is known: no key counts as down. Tests install their own.
class PhysicalKeyboard {
public:
    virtual ~PhysicalKeyboard() = default;
    // Whether the key with this native scan code (on X11 its key code) is down now.
    virtual bool isDown(quint32 nativeScanCode) = 0;
    // The time between two repeats of a held key, ms.
    virtual int repeatIntervalMs() = 0;
};

PhysicalKeyboard& physicalKeyboard();
// Installs `keyboard` (nullptr: the platform's own again); returns the one installed before.
PhysicalKeyboard* setPhysicalKeyboard(PhysicalKeyboard* keyboard);

class KeyAdapter : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        std::function<bool(int key, Qt::KeyboardModifiers modifiers)> press;
        std::function<void(int key)> release;
        // Optional: the key repeat of a held key whose press the game used, for games where a held
        // key acts again and again (a piece keeps moving); the repeat's releases stay dropped.
        std::function<void(int key)> repeat = {};
    };

    KeyAdapter(QWidget* window, Handlers handlers);
    ~KeyAdapter() override;

    bool isHeld(int key) const { return held_.count(key) != 0; }
    const std::set<int>& held() const { return held_; }
    // Runs the release handler for every held key and forgets them; a key the X server still has
    // down when the window next has the keyboard is pressed again then.
    void releaseAll();
    // Releases every held key (unless the game is gone already), then hands nothing more to it.
    void detach(bool releaseHeld = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToWindow(QObject* receiver) const;
    bool keyPressed(const QKeyEvent& event);
    bool keyReleased(const QKeyEvent& event);
    bool press(int key, quint32 scanCode, Qt::KeyboardModifiers modifiers);
    void letGo(int key, quint64 timestamp);
    bool isRepeatAfter(quint64 releasedAt, quint64 pressedAt) const;
    void checkPending();
    void regainKeyboard();

    QWidget* window_;
    Handlers handlers_;
    std::set<int> held_;                 // keys pressed and not yet released
    std::set<int> consumed_;             // held keys whose press the game used
    std::map<int, quint32> scanCodes_;   // of the held keys, as their presses gave them
    std::map<int, quint64> pending_;     // held keys whose release waits for a repeat's press
    std::map<int, quint64> lastRelease_; // when each key was last released (X timestamps)
    std::map<int, quint32> letGo_;       // keys let go when the window lost the keyboard
    QTimer* pendingCheck_ = nullptr;
};

} // namespace kv
