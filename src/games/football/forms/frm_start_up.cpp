/*
 * Builds the start window: key help for both modes in red and blue, a Play button for each mode,
 * and a picture that ends the game, all on a black client area centred on the screen. The
 * one-player button hides this window and opens the opponent choice modally, while the two-player
 * button shows the two-player match. The end picture and a close request both release this form
 * and hand the window over to keepAWindowShowing. cmd1Player_ is kept so that onLoad can focus it,
 * and windowDestroyed clears it.
 */
#include "games/football/forms/frm_start_up.h"

#include "games/football/forms/match_window.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTransform>
#include <functional>

namespace kv::football {
namespace {

// Texts shown to the child.
const QString kCaption = QStringLiteral("Vavu dadare - hra len pre tých najlepších");
const QString kHeading = QStringLiteral("Ovládanie hry");
const QString kTwoPlayers = QStringLiteral("2 hráči proti sebe");
const QString kOnePlayer = QStringLiteral("1 hráč proti počítaču");
const QString kUp = QStringLiteral("Hore:");
const QString kDown = QStringLiteral("Dole:");
const QString kLeft = QStringLiteral("V ľavo:");
const QString kRight = QStringLiteral("V pravo:");
const QString kPlay = QStringLiteral("Hra");
const QString kMini = QStringLiteral("Mini");
const QString kFutbal = QStringLiteral("FUTBAL");
const QString kEnd = QStringLiteral("KONIEC");

constexpr int kClientWidth = 6240, kClientHeight = 4560;
const QColor kYellow = rgb(255, 255, 0);
const QColor kRed = rgb(255, 0, 0);
const QColor kBlue = rgb(0, 0, 255);
const QColor kLightRed = rgb(255, 96, 96); // the key help in red and blue, readable on black
const QColor kLightBlue = rgb(96, 160, 255);
const QColor kWhite = rgb(255, 255, 255);

// A picture that answers a click of the left button.
class ClickImage : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only a left press arms the click; a press of any other button disarms it.
        pressed_ = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click needs the left button both down and up on the picture: pressing, dragging off
        // and releasing does nothing.
        const bool click =
            pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        // The flag is disarmed at every release, so a later release without a press of its own
        // does not click.
        pressed_ = false;
        event->accept();
        if (click && onClick)
            onClick();
    }

private:
    bool pressed_ = false;
};

QLabel* label(QWidget* parent, const QString& name, const QString& text, const QFont& f, const QColor& colour, int left,
              int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(f);
    setForeColor(l, colour);
    l->move(twips(left), twips(top));
    // The label is sized to its text after being placed, so its top-left stays at the given twips.
    l->adjustSize();
    return l;
}

QLabel* image(QWidget* parent, const QString& name, const QPixmap& pixmap, int left, int top, int width, int height)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(twipsRect(left, top, width, height));
    // The picture is stretched to fill the given rectangle, whatever its own size.
    l->setScaledContents(true);
    l->setPixmap(pixmap);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QColor& colour, int left)
{
    auto* b = new QPushButton(kPlay, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Both buttons share top, width and height; only their left edge and colour differ.
    b->setGeometry(twipsRect(left, 2880, 1452, 324));
    b->setFont(font(Face::SansSerif, 8, true));
    setBackColor(b, colour);
    setForeColor(b, kWhite);
    return b;
}

} // namespace

FrmStartUp::FrmStartUp() : Form(form::frmStartUp) {}

QWidget* FrmStartUp::createWindow()
{
    // With CustomizeWindowHint, only the listed hints apply: a title, a system menu and a close
    // button, with no minimise or maximise.
    auto* w = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    w->setWindowTitle(kCaption);
    w->setWindowIcon(QIcon(picture("football_icon")));
    w->setFixedSize(twips(kClientWidth), twips(kClientHeight));
    setBackColor(w, Qt::black);

    auto* heading = label(w, QStringLiteral("Label1_1"), kHeading, font(Face::Comic, 13.5, true), kYellow, 2040, 120);
    // The fixed rectangle replaces the size fitted to the text, so the heading centres across 2160
    // twips.
    heading->setGeometry(twipsRect(2040, 120, 2160, 375));
    heading->setAlignment(Qt::AlignCenter);

    const QFont keyFont = font(Face::SansSerif, 12, true);
    label(w, QStringLiteral("lControls_1"), kTwoPlayers, keyFont, kLightRed, 345, 600);
    label(w, QStringLiteral("lControls_2"), kOnePlayer, keyFont, kLightBlue, 3480, 600);
    // There is one row per direction, 480 twips apart, shared by the red and blue columns.
    constexpr int rows[] = {960, 1440, 1920, 2400};
    // Red: up W, down S, left A, right D.
    const QString redNames[] = {kUp, kDown, kLeft, kRight};
    // The arrays are parallel: index i gives one direction's name, letter and object names,
    // whatever the numbers in those names.
    const char* redNameIds[] = {"lControls_5", "lControls_4", "lControls_3", "lControls_6"};
    const QString redKeys[] = {QStringLiteral("W"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("D")};
    const char* redKeyIds[] = {"lControls_9", "lControls_10", "lControls_12", "lControls_11"};
    // Blue: up, down, right, left, each beside its arrow.
    const QString blueNames[] = {kUp, kDown, kRight, kLeft};
    const char* blueNameIds[] = {"lControls_0", "lControls_25", "lControls_26", "lControls_23"};
    const char* arrowIds[] = {"Image1_1", "Image2_1", "Image3_0", "Image4_0"};
    // Qt turns clockwise on screen, with y pointing down; blue's order puts right before left, so
    // right pairs with 90 and left with 270.
    const int arrowTurns[] = {0, 180, 90, 270};
    const QPixmap arrow = picture("football_arrow");
    for (int i = 0; i < 4; ++i) {
        label(w, QString::fromLatin1(redNameIds[i]), redNames[i], keyFont, kLightRed, 480, rows[i]);
        QLabel* key = label(w, QString::fromLatin1(redKeyIds[i]), redKeys[i], keyFont, kLightRed, 1845, rows[i]);
        // A fixed 300-twip box centres the letter in its column.
        key->setGeometry(twipsRect(1845, rows[i], 300, 375));
        key->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label(w, QString::fromLatin1(blueNameIds[i]), blueNames[i], keyFont, kLightBlue, 3600, rows[i]);
        image(w, QString::fromLatin1(arrowIds[i]), arrow.transformed(QTransform().rotate(arrowTurns[i])), 5280, rows[i],
              300, 300);
    }

    auto* two = button(w, "cmd2Player", kRed, 600);
    QObject::connect(two, &QPushButton::clicked, w, [this] { cmd2Player_Click(); });
    cmd1Player_ = button(w, "cmd1Player", kBlue, 3720);
    QObject::connect(cmd1Player_, &QPushButton::clicked, w, [this] { cmd1Player_Click(); });
    // Tab goes from the one-player button to the two-player one, and as focus proxy, giving focus
    // to the window gives it to the one-player button.
    QWidget::setTabOrder(cmd1Player_, two);
    w->setFocusProxy(cmd1Player_);

    label(w, QStringLiteral("Label1_0"), kMini, font(Face::Comic, 13.5, true), kYellow, 480, 3360);
    label(w, QStringLiteral("Label2"), kFutbal, font(Face::Comic, 24, true), kYellow, 1800, 3600);
    image(w, QStringLiteral("Image2_0"), picture("football_icon"), 4320, 3960, 495, 495);

    auto* end = new ClickImage(w);
    end->setObjectName(QStringLiteral("imgEnd"));
    end->setGeometry(twipsRect(5040, 4080, 765, 360));
    end->setScaledContents(true);
    end->setPixmap(picture("football_end"));
    // The picture carries the end text as its accessible name.
    end->setAccessibleName(kEnd);
    end->setCursor(Qt::PointingHandCursor);
    end->onClick = [this] { imgEnd_Click(); };

    w->move(centredPosition(w->size()));
    return w;
}

void FrmStartUp::onLoad() { cmd1Player_->setFocus(); }

void FrmStartUp::windowDestroyed() { cmd1Player_ = nullptr; }

void FrmStartUp::closeRequested() { imgEnd_Click(); }

void FrmStartUp::cmd1Player_Click()
{
    // The start window is hidden before the choice opens; the choice's Esc and close show it
    // again.
    hide();
    if (Form* choice = forms().get(form::frmSelectPlayer))
        choice->showModal(nullptr);
}

void FrmStartUp::cmd2Player_Click() { forms().show(form::frmPlayer2); }

void FrmStartUp::imgEnd_Click()
{
    // The window is read before the form is released, then passed to keepAWindowShowing with the
    // menu's form name.
    QWidget* leaving = window();
    forms().release(form::frmStartUp);
    // The football game was the last window on the screen: the menu comes back.
    keepAWindowShowing(form::Uvod, leaving);
}

} // namespace kv::football
