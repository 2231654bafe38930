#pragma once
// The sliding puzzle window "frmPuzzle": up to 49 tile buttons, the size list, the shuffle button
// and the "Zavid" menu. The rules live in puzzle::Game; the window forwards presses, the list, the
// button, the menu and minimising to it and draws the board, the caption and the button's text.
#include "games/puzzle/core/game.h"
#include "platform/forms.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenuBar;

namespace kv {
class TickDriver;
}

namespace kv::puzzle {

// A tile: a press with any mouse button moves it at once; the release, Space and Enter do nothing.
class TileButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    std::function<void()> onPress;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

class frmPuzzle : public Form {
public:
    frmPuzzle();

    const Game& game() const { return game_; }
    Game& game() { return game_; }

    // Event handlers.
    void cmbSize_Click();
    void cmdShuffle_Click();
    void cmdButton_MouseDown(int Index);
    void mnuHighScore_Click();
    void mnuSound_Click();
    void mnuExit_Click();

    // The text of the list of best times, as the message box shows it.
    static QString highScoreText();

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void windowDestroyed() override;
    void closeRequested() override { mnuExit_Click(); }
    void onMinimisedChanged(bool minimised) override;

private:
    void draw();

    Game game_;
    QPointer<QWidget> window_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
    std::array<TileButton*, kMaxPlaces> cmdButton_{};
    QComboBox* cmbSize_ = nullptr;
    QLabel* lblSize_ = nullptr;
    QPushButton* cmdShuffle_ = nullptr;
    QAction* mnuHighScore_ = nullptr;
    QAction* mnuSound_ = nullptr;
    QAction* mnuExit_ = nullptr;
    TickDriver* driver_ = nullptr;
    int laidOutSize_ = 0;
};

} // namespace kv::puzzle
