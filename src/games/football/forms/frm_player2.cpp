/*
 * Gives the two-player match window its caption, time text and sizes, and words the result with
 * both sides named by colour; no brain is set here, so Red moves only by its keys.
 */
#include "games/football/forms/frm_player.h"

#include "platform/form_names.h"

namespace kv::football {
namespace {

// Texts shown to the children.
const QString kCaption = QStringLiteral("Vavu dadare - 2 hráči");
const QString kTime = QStringLiteral("Časomiera: ");
const QString kResultTitle = QStringLiteral("Balonix");
const QString kRedWon = QStringLiteral("Červený hráč vyhral ! %1 - %2"); // R, B
const QString kBlueWon = QStringLiteral("Modrý hráč vyhral ! %1 - %2");  // B, R
const QString kDraw = QStringLiteral("Remíza! %1 - %2");                 // R, B

} // namespace

FrmPlayer2::FrmPlayer2() : MatchForm(form::frmPlayer2, Mode::TwoPlayers, {kCaption, kTime, 11880, 8295, 9720}) {}

QString FrmPlayer2::resultText(int red, int blue) const
{
    // The winner's goals come first: Red 1 and Blue 3 gives the blue text with 3 - 1.
    if (red > blue)
        return kRedWon.arg(QString::number(red), QString::number(blue));
    if (blue > red)
        return kBlueWon.arg(QString::number(blue), QString::number(red));
    return kDraw.arg(QString::number(red), QString::number(blue));
}

QString FrmPlayer2::resultTitle() const { return kResultTitle; }

} // namespace kv::football
