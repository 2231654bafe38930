#pragma once
// The piano window: seventeen keys, the loudness bar, the loudspeaker and three menus. The rules
// live in piano::Piano; the window forwards keys, clicks and menu choices and draws its state.
#include "piano/core/piano.h"
#include "platform/forms.h"

#include <QCheckBox>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;

namespace kv {
class KeyAdapter;
}

namespace kv::piano {

// One key: a two-state button whose pressed look only the program sets. Any mouse button
// presses and releases it; a click or the space bar does not toggle it.
class PianoKey : public QCheckBox {
public:
    PianoKey(const Key& key, QWidget* parent);

    std::function<void()> onMouseDown;
    std::function<void()> onMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void nextCheckState() override {}
    bool hitButton(const QPoint& pos) const override;

private:
    bool black_;
};

// The top-level window: the menu bar over the keyboard area.
class KlavirWindow : public QWidget {
public:
    KlavirWindow();

    // The window stopped being the active one: keys held with the mouse must go up.
    std::function<void()> onDeactivated;

protected:
    bool event(QEvent* event) override;
};

class Klavir : public Form {
public:
    Klavir();
    ~Klavir() override;

    const Piano& piano() const { return piano_; }
    PianoKey* key(int k) const { return keys_.at(static_cast<std::size_t>(k)); }
    QAction* device(int index) const { return device_.at(static_cast<std::size_t>(index)); }
    QAction* chan(int index) const { return chan_.at(static_cast<std::size_t>(index)); }
    QAction* base() const { return base_; }
    QScrollBar* vol() const { return vol_; }

    // Event handlers.
    void device_Click(int Index);
    void chan_Click(int Index);
    void base_Click();
    void vol_Change();
    void key_MouseDown(int Index);
    void key_MouseUp(int Index);

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void onUnload() override;
    void windowDestroyed() override;

private:
    // Lets go of every key held by the keyboard or the mouse.
    void releaseHeld();
    void showKeys();
    void showChecks();
    void reportSoundError();

    Piano piano_;
    QPointer<KlavirWindow> window_;
    std::array<PianoKey*, kKeyCount> keys_{};
    std::array<QAction*, kMaxDevices + 1> device_{};
    std::array<QAction*, kChannelCount> chan_{};
    QAction* base_ = nullptr;
    QScrollBar* vol_ = nullptr;
    KeyAdapter* keyAdapter_ = nullptr;
};

} // namespace kv::piano
