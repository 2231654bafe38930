#include "games/football/forms/pitch.h"

#include "platform/ui.h"

#include <QPaintEvent>
#include <QPainter>
#include <array>
#include <cmath>

namespace kv::football {
namespace {

struct Line {
    int x1, y1, x2, y2;
    int width; // pixels
    bool goal; // the goal mouths are red
};

// Twips of the client area.
constexpr std::array<Line, 15> kLines{{
    {120, 120, 11760, 120, 5, false},   // top touch line
    {120, 8160, 11760, 8160, 5, false}, // bottom touch line
    {120, 120, 120, 3000, 5, false},    // left end line beside the goal
    {120, 5280, 120, 8160, 5, false},
    {120, 3000, 120, 5280, 5, true},     // Red's goal
    {11760, 120, 11760, 3000, 5, false}, // right end line beside the goal
    {11760, 5280, 11760, 8160, 5, false},
    {11760, 3000, 11760, 5280, 5, true}, // Blue's goal
    {5880, 120, 5880, 8160, 5, false},   // halfway line
    {120, 2430, 1480, 2430, 2, false},   // left penalty area
    {1480, 2436, 1480, 5800, 2, false},
    {120, 5800, 1480, 5800, 2, false},
    {10400, 2430, 11760, 2430, 2, false}, // right penalty area
    {10400, 2430, 10400, 5800, 2, false},
    {10400, 5800, 11760, 5800, 2, false},
}};
constexpr int kCircleLeft = 4800, kCircleTop = 3000, kCircleWidth = 2172, kCircleHeight = 2304;

const QColor kGrass = rgb(0, 128, 0);
const QColor kWhite = rgb(255, 255, 255);
const QColor kRed = rgb(255, 0, 0);
const QColor kBlue = rgb(0, 0, 255);

QRect objectRect(const Object& o)
{
    return twipsRect(static_cast<int>(std::lround(o.Left)), static_cast<int>(std::lround(o.Top)),
                     static_cast<int>(o.Width), static_cast<int>(o.Height));
}

} // namespace

Pitch::Pitch(const MatchState& state, QWidget* parent) : QWidget(parent), state_(state), ball_(picture("football_ball"))
{
    setObjectName(QStringLiteral("pitch"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    drawnRed_ = redRect();
    drawnBlue_ = blueRect();
    drawnBall_ = ballRect();
}

QRect Pitch::redRect() const { return objectRect(state_.Red); }
QRect Pitch::blueRect() const { return objectRect(state_.Blue); }
QRect Pitch::ballRect() const { return objectRect(state_.Ball); }

void Pitch::refresh()
{
    // A little margin for the antialiased edge of the circles.
    const auto repaint = [this](QRect& drawn, const QRect& now) {
        if (drawn == now)
            return;
        update(drawn.adjusted(-1, -1, 1, 1));
        update(now.adjusted(-1, -1, 1, 1));
        drawn = now;
    };
    repaint(drawnRed_, redRect());
    repaint(drawnBlue_, blueRect());
    repaint(drawnBall_, ballRect());
}

void Pitch::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    p.fillRect(event->rect(), kGrass);
    for (const Line& l : kLines) {
        p.setPen(QPen(l.goal ? kRed : kWhite, l.width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(twips(l.x1), twips(l.y1), twips(l.x2), twips(l.y2));
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kWhite, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(twipsRect(kCircleLeft, kCircleTop, kCircleWidth, kCircleHeight)).adjusted(1, 1, -1, -1));

    // Red, then Blue, then the ball on top: the ball passes over the players.
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(drawnRed_);
    p.setBrush(kBlue);
    p.drawEllipse(drawnBlue_);
    if (!ball_.isNull())
        p.drawPixmap(drawnBall_, ball_);
    else {
        p.setBrush(kWhite);
        p.drawEllipse(drawnBall_);
    }
}

} // namespace kv::football
