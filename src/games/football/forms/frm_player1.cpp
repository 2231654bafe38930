/*
 * Builds the one-player match window's own controls on the pitch (the opponent's portrait and
 * name, and a hidden label for the computer's view of the ball) and keeps them in step with the
 * match state. The constructor makes ComputerBrain the match's brain. setOpponent loads the
 * window, stores the chosen level in state.Opponent and shows the name and portrait.
 * refreshControls copies the text and visibility of lblDirection from the state, and dropControls
 * forgets the pointers. Red is the computer and Blue is the child, so the result is worded from
 * the child's side.
 */
#include "games/football/forms/frm_player.h"

#include "games/football/core/intelligence.h"
#include "games/football/forms/frm_select_player.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include <QLabel>

namespace kv::football {
namespace {

// Texts shown to the child.
const QString kCaption = QStringLiteral("Vavu dadare - hráč + počítač");
const QString kTime = QStringLiteral("Časomiera : ");
const QString kOpponentDesign = QStringLiteral("Súper :");
const QString kOpponent = QStringLiteral("Súper : ");
const QString kResultTitle = QStringLiteral("Vavu dadare");
const QString kLost = QStringLiteral("Vyhral %1 %2 - %3 !");                        // name, R, B
const QString kWon = QStringLiteral("Gratulujem - zvíťazil si nad : %1 %2 - %3 !"); // name, B, R
const QString kDraw = QStringLiteral("Remíza %1 - %2");                             // R, B

constexpr int kPortraitLeft = 240, kPortraitTop = 7200, kPortraitWidth = 480, kPortraitHeight = 576;

} // namespace

FrmPlayer1::FrmPlayer1() : MatchForm(form::frmPlayer1, Mode::OnePlayer, {kCaption, kTime, 11910, 8265, 9825})
{
    // The computer steers Red from the window's load on, at the level of the chosen opponent.
    match().setBrain(ComputerBrain);
}

void FrmPlayer1::addControls(QWidget* pitch)
{
    opponentPortrait_ = new QLabel(pitch);
    opponentPortrait_->setObjectName(QStringLiteral("OpponentPortrait"));
    opponentPortrait_->setGeometry(twipsRect(kPortraitLeft, kPortraitTop, kPortraitWidth, kPortraitHeight));
    opponentPortrait_->setAlignment(Qt::AlignCenter);

    lblOpponent_ = new QLabel(kOpponentDesign, pitch);
    lblOpponent_->setObjectName(QStringLiteral("lblOpponent"));
    lblOpponent_->setFont(font(Face::Comic, 12, true));
    lblOpponent_->move(twips(240), twips(7755));
    lblOpponent_->adjustSize();

    lblDirection_ = new QLabel(QStringLiteral("1"), pitch);
    lblDirection_->setObjectName(QStringLiteral("lblDirection"));
    lblDirection_->setFont(font(Face::SansSerif, 12));
    lblDirection_->move(twips(5640), twips(240));
    lblDirection_->adjustSize();
    // Keeping the right edge lets refreshControls grow the label leftwards: with a right edge of
    // 400 and a new width of 30, the label moves to left 371, and its right edge stays at 371 + 30
    // - 1 = 400.
    lblDirectionRight_ = lblDirection_->geometry().right();
    // It stays hidden until holding Ctrl sets lblDirectionVisible in the state.
    lblDirection_->hide();
}

void FrmPlayer1::dropControls()
{
    lblOpponent_ = nullptr;
    opponentPortrait_ = nullptr;
    lblDirection_ = nullptr;
}

void FrmPlayer1::setOpponent(int index)
{
    load();
    // When load leaves no controls, nothing is set, not even Opponent, so Red keeps its previous
    // level.
    if (!lblOpponent_)
        return;
    // The brain reads Opponent at every play instant, so the new level applies from the next
    // instant on; a number outside 1..5 leaves Red standing and gives an empty name.
    match().state().Opponent = static_cast<std::int16_t>(index);
    lblOpponent_->setText(kOpponent + opponentName(index));
    lblOpponent_->adjustSize();
    const QPixmap portrait = opponentPortrait(index);
    // An index without a picture clears the portrait; otherwise the picture is scaled to fit the
    // label's size, keeping its proportions.
    opponentPortrait_->setPixmap(
        portrait.isNull() ? QPixmap()
                          : portrait.scaled(opponentPortrait_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void FrmPlayer1::refreshControls()
{
    const MatchState& s = match().state();
    const QString direction = QString::fromStdString(s.lblDirection);
    // The label is relaid out only when the text changes, not on every refresh.
    if (lblDirection_->text() != direction) {
        lblDirection_->setText(direction);
        lblDirection_->adjustSize();
        lblDirection_->move(lblDirectionRight_ - lblDirection_->width() + 1, lblDirection_->y());
    }
    if (lblDirection_->isVisible() != s.lblDirectionVisible)
        lblDirection_->setVisible(s.lblDirectionVisible);
}

QString FrmPlayer1::resultText(int red, int blue) const
{
    const QString name = opponentName(match().state().Opponent);
    // The winner's goals come first in each text: a 3 to 1 loss reads 3 - 1, and a win by 3 to 1
    // also reads 3 - 1.
    if (red > blue)
        return kLost.arg(name, QString::number(red), QString::number(blue));
    if (blue > red)
        return kWon.arg(name, QString::number(blue), QString::number(red));
    return kDraw.arg(QString::number(red), QString::number(blue));
}

QString FrmPlayer1::resultTitle() const { return kResultTitle; }

} // namespace kv::football
