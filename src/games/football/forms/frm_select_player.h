#pragma once
// frmSelectPlayer: the choice of the computer opponent. Five portraits side by side with their
// names; the pointer highlights one, releasing any mouse button on it chooses it. Modal, without a
// border; Esc or a close goes back to the start window.
#include "platform/forms.h"

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <array>
#include <functional>

namespace kv::football {

inline constexpr int kOpponents = 5;

// The opponent's name (1..5); empty for any other index.
QString opponentName(int index);
// The opponent's portrait (1..5); a null picture for any other index.
QPixmap opponentPortrait(int index);

// A portrait that reports the pointer moving over it and a button released on it.
class PortraitLabel : public QLabel {
public:
    explicit PortraitLabel(QWidget* parent);
    std::function<void()> onMove;
    std::function<void()> onRelease;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class FrmSelectPlayer : public Form {
public:
    FrmSelectPlayer();

    // Event handlers.
    void Form_KeyDown(int key);
    void picOpponent_MouseMove(int Index);
    void picOpponent_MouseUp(int Index);

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void windowDestroyed() override;
    void closeRequested() override;

private:
    void backToStart();

    std::array<PortraitLabel*, kOpponents + 1> picOpponent_{}; // 1..5
    std::array<QLabel*, kOpponents + 1> lblName_{};
};

} // namespace kv::football
