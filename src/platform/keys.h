#pragma once
// Keys for game windows. A KeyAdapter sees every key of its window before the window's controls
// do (whatever control has the focus) and hands the game clean presses and releases:
//  - the key repeat of a held key is dropped: one press, then one release when the key goes up
//    (a game that wants the repeats gets them through the optional repeat handler, never as
//    release/press pairs);
//  - the set of held keys is kept, and every held key is released (the release handler runs) when
//    the window loses the focus, is hidden, or releaseAll() is called (before unload);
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
#include <set>

class QKeyEvent;
class QWidget;

namespace kv {

// The Qt key at this key's place on a US keyboard: for letters, digits and punctuation the
// physical key decides (on X11); every other key, and every key where the platform gives no
// physical code (offscreen tests), keeps event.key().
int usKey(const QKeyEvent& event);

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
    // Runs the release handler for every held key and forgets them.
    void releaseAll();
    // Releases every held key (unless the game is gone already), then hands nothing more to it.
    void detach(bool releaseHeld = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToWindow(QObject* receiver) const;

    QWidget* window_;
    Handlers handlers_;
    std::set<int> held_;     // keys pressed and not yet released
    std::set<int> consumed_; // held keys whose press the game used
};

} // namespace kv
