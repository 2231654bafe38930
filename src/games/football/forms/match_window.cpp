#include "games/football/forms/match_window.h"

#include "games/football/forms/pitch.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/keys.h"
#include "platform/tick_driver.h"
#include "platform/ui.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kv::football {
namespace {

// Texts shown to the child.
const QString kGameMenu = QStringLiteral("&Hra");
const QString kNewGame = QStringLiteral("&Nová hra");
const QString kPause = QStringLiteral("&Pauza");
const QString kGoOn = QStringLiteral("&Pokračovať");
const QString kExit = QStringLiteral("M&enu");

const QColor kRedText = rgb(255, 0, 0);
const QColor kBlueText = rgb(0, 0, 255);
constexpr int kRedGoalsLeft = 240, kBlueGoalsLeft = 11064, kGoalsTop = 120;
constexpr int kTimeTop = 7770;

// The match's keys by their codes; 0 for every other key.
int keyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Control: return vk::Ctrl;
    case Qt::Key_Escape: return vk::Esc;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_A: return vk::A;
    case Qt::Key_D: return vk::D;
    case Qt::Key_S: return vk::S;
    case Qt::Key_W: return vk::W;
    default: return 0;
    }
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& f, const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(f);
    setForeColor(label, colour);
    return label;
}

// A right-aligned label sized to its text keeps its right edge.
void setRightAligned(QLabel* label, const QString& text, int right)
{
    label->setText(text);
    label->adjustSize();
    label->move(right - label->width() + 1, label->y());
}

} // namespace

void keepAWindowShowing(const char* fallback, const QWidget* leaving)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != leaving && w->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return;
    }
    forms().show(fallback);
}

MatchForm::MatchForm(const char* name, Mode mode, Design design) : Form(name), match_(mode), design_(std::move(design))
{
    // The result opens after the tick that ended the match, never inside it.
    match_.setOnOver([this] { match_.ticks().defer([this] { showResult(); }); });
    // Registered after the match's own ticks: at a shared instant the window draws what they did.
    const auto draw = match_.ticks().add("draw", 10, [this] { refresh(); });
    match_.ticks().start(draw);
}

MatchForm::~MatchForm()
{
    // The driver and the key adapter point into this form (its ticks and handlers).
    delete driver_.data();
    delete keys_.data();
}

TickDriver* MatchForm::driver() const { return window_ ? driver_.data() : nullptr; }

QWidget* MatchForm::createWindow()
{
    auto* w = new QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window_ = w;
    w->setWindowTitle(design_.caption);
    w->setWindowIcon(QIcon(picture("football_icon")));

    QMenuBar* bar = w->menuBar();
    bar->setNativeMenuBar(false);
    QMenu* game = bar->addMenu(kGameMenu);
    game->setObjectName(QStringLiteral("mnuFIle"));
    QAction* newGame = game->addAction(kNewGame);
    newGame->setObjectName(QStringLiteral("mnuNewGame"));
    newGame->setShortcut(QKeySequence(Qt::Key_F1));
    QObject::connect(newGame, &QAction::triggered, w, [this] { mnuNewGame_Click(); });
    pause_ = game->addAction(kPause);
    pause_->setObjectName(QStringLiteral("mnuPause"));
    pause_->setShortcut(QKeySequence(Qt::Key_F2));
    QObject::connect(pause_, &QAction::triggered, w, [this] { mnuPause_Click(); });
    game->addSeparator()->setObjectName(QStringLiteral("mnuSeperator"));
    QAction* exit = game->addAction(kExit);
    exit->setObjectName(QStringLiteral("mnuExit"));
    QObject::connect(exit, &QAction::triggered, w, [this] { mnuExit_Click(); });
    // The shortcuts work wherever the keyboard is in the window.
    w->addActions({newGame, pause_});

    pitch_ = new Pitch(match_.state(), w);
    pitch_->setFixedSize(twips(design_.clientWidth), twips(design_.clientHeight));
    w->setCentralWidget(pitch_);
    w->layout()->setSizeConstraint(QLayout::SetFixedSize);

    redGoals_ = makeLabel(pitch_, "RedGoals", QStringLiteral("0"), font(Face::Comic, 48, true), kRedText);
    redGoals_->move(twips(kRedGoalsLeft), twips(kGoalsTop));
    redGoals_->adjustSize();
    blueGoals_ = makeLabel(pitch_, "BlueGoals", QStringLiteral("0"), font(Face::Comic, 48, true), kBlueText);
    blueGoals_->move(twips(kBlueGoalsLeft), twips(kGoalsTop));
    blueGoals_->adjustSize();
    blueGoalsRight_ = blueGoals_->geometry().right();
    time_ = makeLabel(pitch_, "lblTime", design_.timePrefix + QStringLiteral("90"), font(Face::SansSerif, 12, true),
                      Qt::black);
    time_->move(twips(design_.timeLeft), twips(kTimeTop));
    time_->adjustSize();
    timeRight_ = time_->geometry().right();
    addControls(pitch_);

    driver_ = new TickDriver(match_.ticks(), w);
    // The game stands still while its result box is open.
    driver_->setHoldWhileDeferred(true);
    keys_ = new KeyAdapter(w, {.press =
                                   [this](int key, Qt::KeyboardModifiers) {
                                       const int code = keyCode(key);
                                       if (!code)
                                           return false;
                                       switch (match_.keyDown(code)) {
                                       case KeyAction::None: return false;
                                       case KeyAction::Used: refresh(); return true;
                                       case KeyAction::Exit: mnuExit_Click(); return true;
                                       }
                                       return false;
                                   },
                               .release =
                                   [this](int key) {
                                       if (const int code = keyCode(key)) {
                                           match_.keyUp(code);
                                           refresh();
                                       }
                                   },
                               // Every key event sets its flag again, repeats included: a held
                               // arrow moves Blue again after a new match cleared the flags.
                               .repeat =
                                   [this](int key) {
                                       if (const int code = keyCode(key); code && code != vk::Esc) {
                                           match_.keyDown(code);
                                           refresh();
                                       }
                                   }});
    w->adjustSize();
    w->move(centredPosition(w->size()));
    return w;
}

void MatchForm::onLoad()
{
    match_.load();
    shownRed_ = shownBlue_ = shownTime_ = -1;
    shownPauseItem_ = !match_.pauseItemReadsPause();
    refresh();
}

void MatchForm::onUnload()
{
    if (keys_)
        keys_->releaseAll();
}

void MatchForm::windowDestroyed()
{
    dropControls();
    window_ = nullptr;
    pitch_ = nullptr;
    redGoals_ = blueGoals_ = time_ = nullptr;
    pause_ = nullptr;
}

void MatchForm::closeRequested()
{
    QWidget* leaving = window_;
    forms().release(name());
    keepAWindowShowing(form::frmStartUp, leaving);
}

void MatchForm::onActivatedFromProgram() { mnuNewGame_Click(); }

QWidget* MatchForm::pitchWidget() const { return pitch_; }

void MatchForm::mnuNewGame_Click()
{
    match_.newMatch();
    // The new match starts with every flag up; a key still held sets its own again at once, as its
    // next repeat would (X repeats only the key pressed last, so after F1 none comes).
    if (keys_)
        for (int key : keys_->held())
            if (const int code = keyCode(key); code && code != vk::Esc)
                match_.keyDown(code);
    refresh();
}

void MatchForm::mnuPause_Click()
{
    match_.togglePause();
    refresh();
}

void MatchForm::mnuExit_Click()
{
    forms().show(form::frmStartUp);
    match_.newMatch();
    match_.setPaused(true);
    // Hidden, the window runs no ticks until it is shown again, which starts a new match.
    hide();
    refresh();
}

void MatchForm::showResult()
{
    const MatchState& s = match_.state();
    const QString text = resultText(s.RedGoals, s.BlueGoals);
    const QString title = resultTitle();
    // The box may outlive the window (the program can end under it): check before going on.
    const QPointer<QMainWindow> window = window_;
    const std::string myName = name();
    const Form* self = this;
    dialogs().msgBox(text, vbOKOnly + vbExclamation, title);
    if (!window || forms().find(myName) != self)
        return;
    mnuExit_Click();
}

void MatchForm::refresh()
{
    if (!window_)
        return;
    pitch_->refresh();
    const MatchState& s = match_.state();
    if (s.RedGoals != shownRed_) {
        shownRed_ = s.RedGoals;
        redGoals_->setText(QString::number(s.RedGoals));
        redGoals_->adjustSize();
    }
    if (s.BlueGoals != shownBlue_) {
        shownBlue_ = s.BlueGoals;
        setRightAligned(blueGoals_, QString::number(s.BlueGoals), blueGoalsRight_);
    }
    if (s.TimeLeft != shownTime_) {
        shownTime_ = s.TimeLeft;
        setRightAligned(time_, design_.timePrefix + QString::number(s.TimeLeft), timeRight_);
    }
    if (match_.pauseItemReadsPause() != shownPauseItem_) {
        shownPauseItem_ = match_.pauseItemReadsPause();
        pause_->setText(shownPauseItem_ ? kPause : kGoOn);
    }
    refreshControls();
}

} // namespace kv::football
