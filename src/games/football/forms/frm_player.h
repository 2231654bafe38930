#pragma once
// The two match windows: the child against the computer, and two players at one keyboard.
#include "games/football/forms/match_window.h"

#include <QPixmap>

namespace kv::football {

// frmPlayer1: the child (arrow keys, Blue) against the computer (Red). The opponent choice names
// the opponent and shows the window; every activation from another window starts a new match.
class FrmPlayer1 : public MatchForm {
public:
    FrmPlayer1();

    // The choice of opponent `index` (1..5): the label, the portrait and the computer's level.
    // Loads the window when it is not loaded.
    void setOpponent(int index);

protected:
    void addControls(QWidget* pitch) override;
    void refreshControls() override;
    void dropControls() override;
    QString resultText(int red, int blue) const override;
    QString resultTitle() const override;

private:
    QLabel* lblOpponent_ = nullptr;
    QLabel* opponentPortrait_ = nullptr;
    QLabel* lblDirection_ = nullptr;
    int lblDirectionRight_ = 0;
};

// frmPlayer2: Red at W A S D against Blue at the arrow keys.
class FrmPlayer2 : public MatchForm {
public:
    FrmPlayer2();

protected:
    QString resultText(int red, int blue) const override;
    QString resultTitle() const override;
};

} // namespace kv::football
