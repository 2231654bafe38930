#pragma once
// The noughts-and-crosses window: nine cells, the grid, the winning strokes, two buttons and the
// win and loss counters. The rules live in Game; the window forwards clicks and ticks.
#include "games/noughts/core/noughts_game.h"
#include "platform/forms.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QPushButton;
class QTimer;

namespace kv::noughts {

// A cell: a label that reports a click (press and release on it).
class CellLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The window itself: draws the red grid and the shown yellow strokes beneath the controls.
class PiskorkyWindow : public QWidget {
public:
    PiskorkyWindow();

    void setStrokes(const std::array<bool, 8>& shown);
    bool strokeShown(int line) const { return strokes_.at(static_cast<std::size_t>(line)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<bool, 8> strokes_{};
};

class Piskorky : public Form {
public:
    Piskorky();

    const Game& game() const { return game_; }

    // Event handlers.
    void s_Click(int Index);
    void Command1_Click(); // "Nová hra"
    void Command2_Click(); // "Koniec"

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void windowDestroyed() override;

private:
    void onTick();
    void showEnding(Ending ending);
    void showBoard();
    void showCounters();

    Game game_;
    QPointer<PiskorkyWindow> window_;
    std::array<CellLabel*, Game::kCells> s_{};
    QLabel* wins_ = nullptr;
    QLabel* losses_ = nullptr;
    // Runs the game's ticks from the event loop: one at a time, each after what the last one drew.
    QTimer* ticker_ = nullptr;
};

} // namespace kv::noughts
