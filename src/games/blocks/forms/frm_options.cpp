/*
 * Builds and runs the block game's options dialog. createWindow lays out a fixed-size dialog in
 * twips with a level box, two check boxes and OK and Cancel buttons. showFor loads the dialog,
 * fills it from the engine and shows it modally. OK copies the values into tumblix(), saves them
 * and closes. A focus filter checks the level box whenever the focus moves elsewhere in the
 * dialog: on bad text it shows a message, restores the engine's value and swallows the mouse press
 * that moved the focus. Closing hides the dialog and calls OptionsClosed, which may resume a
 * waiting game.
 */
#include "games/blocks/forms/frm_options.h"

#include "games/blocks/core/tumblix.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/numtext.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QDialog>
#include <QFocusEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>
#include <functional>

namespace kv::blocks {
namespace {

// Texts shown to the child.
const QString kCaption = QStringLiteral("Konfigurácia STAVIX");
const QString kLevel = QStringLiteral("LEVEL");
const QString kFillLines = QStringLiteral("Zaplniť hraciu plochu  kockami");
const QString kPlaySounds = QStringLiteral("Zapnúť zvuk");
const QString kOk = QStringLiteral("OK");
const QString kCancel = QStringLiteral("Zrušiť");
const QString kNotANumber = QStringLiteral("V poli LEVEL prosím zadajte číslo medzi 1 a 9");
const QString kOutOfRange = QStringLiteral(" Číslo musí mať hodnotu medzi 1 a 9");
const QString kMessageTitle = QStringLiteral("Kvadrik - hra STAVIX");

// The client size in twips; twips() converts it to pixels in createWindow.
constexpr int kClientWidth = 3780;
constexpr int kClientHeight = 2850;

// The dialog: Esc does nothing, and the lines that frame its two areas are drawn beneath the controls.
class OptionsDialog : public QDialog {
public:
    // CustomizeWindowHint with only the title hint gives a title bar without the system buttons.
    OptionsDialog() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
    // An empty reject means Esc does not close the dialog; only OK and Cancel reach close().
    void reject() override {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Each frame is a grey rectangle with a white copy offset by one pixel, so it looks
        // etched.
        auto frame = [&](int l, int t, int r, int b) {
            const QRect box(QPoint(twips(l), twips(t)), QPoint(twips(r), twips(b)));
            p.setPen(rgb(128, 128, 128));
            p.drawRect(box);
            p.setPen(Qt::white);
            p.drawRect(box.translated(1, 1));
        };
        frame(0, 120, 2280, 2640);
        frame(2520, 720, 3720, 2040);
        p.setPen(rgb(128, 128, 128));
        p.drawLine(twips(2520), twips(1320), twips(3720), twips(1320));
        p.setPen(Qt::white);
        p.drawLine(twips(2520), twips(1320) + 1, twips(3720), twips(1320) + 1);
        // The four marks where the lines meet.
        for (int y : {960, 1560}) {
            p.setPen(rgb(128, 128, 128));
            p.drawPoint(twips(105), twips(y));
            p.setPen(Qt::white);
            p.drawPoint(twips(2160), twips(y));
        }
    }
};

// A check box whose caption wraps onto further lines inside its own area, beside the box, as the
// layout's tall check box expects; a click anywhere on it ticks it.
class WrappingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton o;
        initStyleOption(&o);
        const QString caption = o.text;
        // The caption's area is clipped to the widget, so wrapped text stays inside it.
        const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &o, this) & rect();
        o.text.clear(); // the box alone; the caption follows, wrapped
        p.drawControl(QStyle::CE_CheckBox, o);
        // The caption is drawn with word wrap inside the contents area, to the right of the box.
        style()->drawItemText(&p, area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, palette(), isEnabled(),
                              caption, QPalette::WindowText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            // The focus rectangle surrounds the wrapped text, one pixel wider on each side and
            // clipped to the widget.
            focus.rect = style()
                             ->itemTextRect(fontMetrics(), area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                                            isEnabled(), caption)
                             .adjusted(-1, 0, 1, 0) &
                         rect();
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
    // A click anywhere on the widget counts, not just on the box and the first line.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Watches the level box's focus, and the press that moved it away when a message box answered.
class FocusWatch : public QObject {
public:
    FocusWatch(QObject* parent, std::function<void()> lost, std::function<bool()> swallow)
        : QObject(parent), lost_(std::move(lost)), swallow_(std::move(swallow))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // Only a move inside the dialog counts: a message box or another window taking the
            // focus (its own message box included) is no loss of the box's focus.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                lost_();
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            // Returning true stops the press before it reaches the control, so the click does
            // nothing.
            if (watched->isWidgetType() && swallow_())
                return true;
        }
        return false;
    }

private:
    std::function<void()> lost_;
    std::function<bool()> swallow_;
};

// An unset level shows as an empty box.
QString levelText(const std::optional<int>& level) { return level ? QString::number(*level) : QString(); }

} // namespace

FrmOptions::FrmOptions() : Form(form::frmOptions) {}

QWidget* FrmOptions::createWindow()
{
    auto* w = new OptionsDialog;
    window_ = w;
    w->setObjectName(QStringLiteral("frmOptions"));
    w->setWindowTitle(kCaption);
    w->setWindowIcon(QIcon(picture(QStringLiteral("blocks_options_icon"))));
    w->setFixedSize(twips(kClientWidth), twips(kClientHeight));

    auto* label = new QLabel(kLevel, w);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(twipsRect(120, 360, 1695, 255));
    label->setFont(font(Face::SansSerif, 9.75, true));

    // One character allows only a single digit; fill() replaces the initial text.
    txtStartingLevel_ = new QLineEdit(QStringLiteral("0"), w);
    txtStartingLevel_->setObjectName(QStringLiteral("txtStartingLevel"));
    txtStartingLevel_->setGeometry(twipsRect(1680, 240, 495, 285));
    txtStartingLevel_->setMaxLength(1);
    txtStartingLevel_->setFont(font(Face::SansSerif, 8.25));

    chkFillLines_ = new WrappingCheckBox(kFillLines, w);
    chkFillLines_->setObjectName(QStringLiteral("chkFillLines"));
    chkFillLines_->setGeometry(twipsRect(120, 840, 1995, 855));
    chkFillLines_->setFont(font(Face::SansSerif, 9.75, true, true));

    chkPlaySounds_ = new QCheckBox(kPlaySounds, w);
    chkPlaySounds_->setObjectName(QStringLiteral("chkPlaySounds"));
    chkPlaySounds_->setGeometry(twipsRect(120, 1920, 1995, 375));
    chkPlaySounds_->setFont(font(Face::SansSerif, 9.75, true));

    cmdOk_ = new QPushButton(kOk, w);
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setGeometry(twipsRect(2640, 840, 915, 300));
    // OK is the default for Enter. With autoDefault off, focus on Cancel does not make Cancel the
    // default.
    cmdOk_->setDefault(true);
    cmdOk_->setAutoDefault(false);
    QObject::connect(cmdOk_, &QPushButton::clicked, w, [this] { cmdOk_Click(); });

    command1_ = new QPushButton(kCancel, w);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(twipsRect(2640, 1560, 915, 300));
    command1_->setAutoDefault(false);
    QObject::connect(command1_, &QPushButton::clicked, w, [this] { Command1_Click(); });

    QWidget::setTabOrder(txtStartingLevel_, chkFillLines_);
    QWidget::setTabOrder(chkFillLines_, chkPlaySounds_);
    QWidget::setTabOrder(chkPlaySounds_, cmdOk_);
    QWidget::setTabOrder(cmdOk_, command1_);

    // One filter serves the level box, for its focus loss, and the other four controls, for the
    // press to be swallowed.
    auto* watch = new FocusWatch(
        w, [this] { txtStartingLevel_LostFocus(); },
        [this] {
            // The flag is spent by the first press it swallows.
            if (!swallowPress_)
                return false;
            swallowPress_ = false;
            return true;
        });
    txtStartingLevel_->installEventFilter(watch);
    for (QWidget* c : {static_cast<QWidget*>(chkFillLines_), static_cast<QWidget*>(chkPlaySounds_),
                       static_cast<QWidget*>(cmdOk_), static_cast<QWidget*>(command1_)})
        c->installEventFilter(watch);
    return w;
}

void FrmOptions::onLoad()
{
    // Centred over the game window, outer sizes, at the first showing after each load.
    if (!game_)
        return;
    // The game window's frame size minus its client size gives the decoration, which is added to
    // the dialog's client size. Example: a frame of 800×600 at (100, 50) with a 784×570 client and
    // a 252×190 dialog gives an outer size of 268×220 and a position of (366, 240).
    const QRect g = game_->frameGeometry();
    const QSize decoration = g.size() - game_->size();
    const QSize outer = window_->size() + decoration;
    window_->move(g.left() + (g.width() - outer.width()) / 2, g.top() + (g.height() - outer.height()) / 2);
}

void FrmOptions::windowDestroyed()
{
    // Nulled so that handlers arriving after the window is gone return early.
    window_ = nullptr;
    txtStartingLevel_ = nullptr;
    chkFillLines_ = chkPlaySounds_ = nullptr;
    cmdOk_ = command1_ = nullptr;
}

void FrmOptions::showFor(QWidget* game)
{
    game_ = game;
    // load() makes the window when it does not exist, so fill() and setFocus find their controls.
    load();
    fill();
    txtStartingLevel_->setFocus();
    showModal(game);
}

void FrmOptions::fill()
{
    const Tumblix& t = tumblix();
    txtStartingLevel_->setText(levelText(t.StartingLevel));
    chkFillLines_->setChecked(t.FillLines);
    chkPlaySounds_->setChecked(t.PlaySounds);
}

void FrmOptions::txtStartingLevel_LostFocus()
{
    // checking_ stops a second check while the message box is up.
    if (checking_ || !txtStartingLevel_)
        return;
    const LevelCheck check = checkStartingLevel(txtStartingLevel_->text().toStdString());
    if (check == LevelCheck::Ok)
        return;
    checking_ = true;
    dialogs().msgBox(check == LevelCheck::NotANumber ? kNotANumber : kOutOfRange, vbOKOnly, kMessageTitle);
    checking_ = false;
    // The window may have been destroyed while the message box ran.
    if (!txtStartingLevel_)
        return;
    // Bad text is replaced by the engine's stored level, which is empty while unset.
    txtStartingLevel_->setText(levelText(tumblix().StartingLevel));
    // The click that took the focus away is spent on the message.
    swallowPress_ = true;
    // The flag lasts only until the zero-delay timer runs, so a later click is not lost.
    QTimer::singleShot(0, window_, [this] { swallowPress_ = false; });
}

void FrmOptions::cmdOk_Click()
{
    if (!window_)
        return;
    Tumblix& t = tumblix();
    // After the first confirmation StartingLevel is set, and an empty box no longer stands for it.
    t.StartingLevel = static_cast<int>(Val(txtStartingLevel_->text().toStdString()));
    t.FillLines = chkFillLines_->isChecked();
    t.PlaySounds = chkPlaySounds_->isChecked();
    SaveSettings(t);
    close();
}

// Cancel copies nothing back; the next showFor refills the controls from the engine.
void FrmOptions::Command1_Click() { close(); }

void FrmOptions::close()
{
    // The dialog is hidden first, so OptionsClosed prepares the music and pokes the game after it
    // is gone.
    hide();
    tumblix().OptionsClosed();
}

} // namespace kv::blocks
