/*
 * Builds the borderless opponent-choice window: five PortraitLabel pictures in a row with yellow
 * name labels laid over them, and sends key, pointer-move and release input to the handlers.
 * Moving over a portrait boxes it. Releasing a button on it passes its number to
 * FrmPlayer1::setOpponent, then unloads this window, shows the match window and releases this
 * form. Esc or a close request returns to the start window in the same unload, show, release
 * order. Every per-opponent array is indexed 1..5, and windowDestroyed nulls the pointers.
 */
#include "games/football/forms/frm_select_player.h"

#include "games/football/forms/frm_player.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kv::football {
namespace {

// Texts shown to the child: the opponents' names, 1..5.
const std::array<QString, kOpponents + 1> kNames{
    QString(),
    QStringLiteral("Osvin"),
    QStringLiteral("Radmil"),
    QStringLiteral("Kamilo"),
    QStringLiteral("Lukian"),
    QStringLiteral("Ferino"),
};
const QString kCaption = QStringLiteral("Výber protihráča");

constexpr int kClientWidth = 7200, kClientHeight = 1725;
// The portraits are 1680 twips wide but only 1320 apart, so neighbours overlap by 360 twips; the
// last one ends at 7080, inside the 7200-twip client width.
constexpr std::array<int, kOpponents + 1> kPortraitLefts{0, 120, 1440, 2760, 4080, 5400};
// A highlighted portrait grows from 1440 to 1512 twips high, 72 twips downward.
constexpr int kPortraitTop = 120, kPortraitWidth = 1680, kPortraitHeight = 1440, kHighlightHeight = 1512;
struct Place {
    int left, top;
};
// Slot 0 of each array is unused, so an opponent's number indexes them directly.
constexpr std::array<Place, kOpponents + 1> kNamePlaces{
    {{0, 0}, {300, 1280}, {1600, 1280}, {2920, 1280}, {4320, 1275}, {5580, 1280}}};
constexpr int kNameWidth = 1092, kNameHeight = 372;
const QColor kNameColour = rgb(255, 255, 0);
const QColor kHighlight = rgb(255, 255, 0);

// The window: keys reach it, as none of its controls takes the focus.
class SelectWindow : public QWidget {
public:
    SelectWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { setFocusPolicy(Qt::StrongFocus); }
    std::function<void(int)> onKey;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (onKey)
            onKey(event->key());
        event->accept();
    }
};

} // namespace

QString opponentName(int index) { return index >= 1 && index <= kOpponents ? kNames[index] : QString(); }

QPixmap opponentPortrait(int index)
{
    return index >= 1 && index <= kOpponents ? picture(QStringLiteral("football_opponent%1").arg(index)) : QPixmap();
}

PortraitLabel::PortraitLabel(QWidget* parent) : QLabel(parent) { setMouseTracking(true); }

// The mouse tracking set in the constructor delivers moves with no button held, so hovering alone
// highlights.
void PortraitLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (onMove)
        onMove();
}

// Accepting the press keeps the release that follows on this label.
void PortraitLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PortraitLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release goes to the portrait the button went down on, whichever button it was.
    event->accept();
    if (onRelease)
        onRelease();
}

FrmSelectPlayer::FrmSelectPlayer() : Form(form::frmSelectPlayer) {}

QWidget* FrmSelectPlayer::createWindow()
{
    auto* w = new SelectWindow;
    w->setWindowTitle(kCaption);
    w->setFixedSize(twips(kClientWidth), twips(kClientHeight));
    setBackColor(w, Qt::black);
    w->onKey = [this](int key) { Form_KeyDown(key); };

    // The portraits are created first and the names after, so every name is stacked above every
    // portrait.
    for (int i = 1; i <= kOpponents; ++i) {
        auto* portrait = new PortraitLabel(w);
        portrait->setObjectName(QStringLiteral("picOpponent_%1").arg(i));
        portrait->setGeometry(twipsRect(kPortraitLefts[i], kPortraitTop, kPortraitWidth, kPortraitHeight));
        portrait->setScaledContents(true);
        portrait->setPixmap(opponentPortrait(i));
        // The yellow foreground and 2-pixel line show only once the frame shape becomes a box.
        portrait->setLineWidth(2);
        setForeColor(portrait, kHighlight);
        portrait->onMove = [this, i] { picOpponent_MouseMove(i); };
        portrait->onRelease = [this, i] { picOpponent_MouseUp(i); };
        picOpponent_[i] = portrait;
    }
    for (int i = 1; i <= kOpponents; ++i) {
        auto* name = new QLabel(kNames[i], w);
        name->setObjectName(QStringLiteral("lblName_%1").arg(i));
        name->setGeometry(twipsRect(kNamePlaces[i].left, kNamePlaces[i].top, kNameWidth, kNameHeight));
        name->setFont(font(Face::Comic, 12, true));
        name->setAlignment(Qt::AlignCenter);
        setForeColor(name, kNameColour);
        // A name lies on its portrait: a click on it belongs to the portrait.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        lblName_[i] = name;
    }
    w->move(centredPosition(w->size()));
    return w;
}

void FrmSelectPlayer::onLoad()
{
    // Focus goes to the window so that Esc reaches Form_KeyDown.
    if (QWidget* w = window())
        w->setFocus();
}

void FrmSelectPlayer::windowDestroyed()
{
    picOpponent_.fill(nullptr);
    lblName_.fill(nullptr);
}

void FrmSelectPlayer::closeRequested() { backToStart(); }

void FrmSelectPlayer::Form_KeyDown(int key)
{
    if (key == Qt::Key_Escape)
        backToStart();
}

void FrmSelectPlayer::backToStart()
{
    // The window is unloaded and the start window shown before this form is released.
    unload();
    forms().show(form::frmStartUp);
    forms().release(form::frmSelectPlayer);
}

void FrmSelectPlayer::picOpponent_MouseMove(int Index)
{
    PortraitLabel* chosen = picOpponent_[Index];
    // Nothing happens before the window exists, or while the pointer stays on the portrait that is
    // already boxed.
    if (!chosen || chosen->frameShape() == QFrame::Box)
        return;
    for (int i = 1; i <= kOpponents; ++i)
        picOpponent_[i]->setFrameShape(QFrame::NoFrame);
    // Raising matters because the portraits overlap; the chosen one is drawn whole over its
    // neighbours.
    chosen->raise();
    // Once highlighted, a portrait keeps the greater height; only the border marks the current one.
    chosen->resize(chosen->width(), twips(kHighlightHeight));
    chosen->setFrameShape(QFrame::Box);
    // The names stay readable above a portrait brought to the front.
    for (int i = 1; i <= kOpponents; ++i)
        lblName_[i]->raise();
}

void FrmSelectPlayer::picOpponent_MouseUp(int Index)
{
    auto* match = forms().get<FrmPlayer1>(form::frmPlayer1);
    // Without a one-player window, the choice stays open.
    if (!match)
        return;
    // setOpponent loads the match window before it is shown, so its name, portrait and level are
    // already set when it appears.
    match->setOpponent(Index);
    unload();
    forms().show(form::frmPlayer1);
    forms().release(form::frmSelectPlayer);
}

} // namespace kv::football
