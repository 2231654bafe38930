#pragma once
// The pitch of a match window: grass, lines, goals, the centre circle, both players and the ball,
// drawn from the match state. Only the parts that moved are repainted.
#include "games/football/core/match_state.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace kv::football {

class Pitch : public QWidget {
public:
    Pitch(const MatchState& state, QWidget* parent);

    // Repaints what moved since the last call.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect redRect() const;
    QRect blueRect() const;
    QRect ballRect() const;

    const MatchState& state_;
    QPixmap ball_;
    QRect drawnRed_, drawnBlue_, drawnBall_;
};

} // namespace kv::football
