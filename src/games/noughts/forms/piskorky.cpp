/*
 * Builds the noughts window from widgets placed in twips: nine clickable labels for the cells, two
 * buttons, four labels for the tallies, and a painted grid and strokes. A cell click hands its
 * index to Game::play(), redraws the board and starts a zero-interval single-shot timer. Each
 * timeout runs one Game::tick() and redraws. When tick() returns an ending, its message is shown,
 * and the timer is restarted while tickDue() holds. Widget pointers stay valid until
 * windowDestroyed() clears them, and the handlers check window_ before using them.
 */
#include "games/noughts/forms/piskorky.h"

#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace kv::noughts {
namespace {

// Texts shown to the child.
const QString kCaption = QStringLiteral("Piškôrky");
const QString kNewGame = QStringLiteral("Nová hra");
const QString kClose = QStringLiteral("Koniec");
const QString kWinsHeading = QStringLiteral("Výhry");
const QString kLossesHeading = QStringLiteral("Prehry");
const QString kLostMessage = QStringLiteral("Prehral si.\r\n Nevadí, skús to znova!");
const QString kWonMessage = QStringLiteral("Výborne!\r\n Vyhral si.");
const QString kDrawMessage = QStringLiteral("Si úplne slabý hráč!\r\nUž to radšej vzdaj a venuj sa matematike.");
const QString kCross = QStringLiteral("X");
const QString kNought = QStringLiteral("O");

// Layout in twips.
constexpr int kClientWidth = 4200;
constexpr int kClientHeight = 2595;
// Cell i sits at column i % 3 and row i / 3 of these offsets: cell 5 gets x 1800 and y 960, with
// sides of kCellSize.
constexpr std::array<int, 3> kCellColumns{240, 1080, 1800};
constexpr std::array<int, 3> kCellRows{120, 960, 1800};
constexpr int kCellSize = 615;
constexpr int kLineWidth = 4; // pixels

struct Segment {
    int x1, y1, x2, y2;
};
constexpr std::array<Segment, 4> kGrid{{
    {840, 120, 840, 2400},
    {1680, 120, 1680, 2400},
    {120, 840, 2400, 840},
    {120, 1680, 2400, 1680},
}};
constexpr Segment kDivider{3240, 1440, 3240, 2520};
// The stroke over each line of three, in the game's line order.
constexpr std::array<Segment, 8> kStrokes{{
    {120, 360, 2400, 360},
    {120, 1200, 2400, 1200},
    {120, 2160, 2400, 2160},
    {360, 120, 360, 2400},
    {1200, 120, 1200, 2400},
    {1920, 120, 1920, 2400},
    {240, 240, 2280, 2280},
    {120, 2280, 2280, 120},
}};

const QColor kCellColor = rgb(0, 0, 192);
const QColor kGridColor = rgb(255, 0, 0);
const QColor kStrokeColor = rgb(255, 255, 0);
const QColor kHeadingColor = rgb(255, 255, 255);
const QColor kWinsColor = rgb(0, 128, 0);
const QColor kLossesColor = rgb(255, 0, 0);

void drawSegment(QPainter& p, const Segment& s)
{
    p.drawLine(twips(s.x1), twips(s.y1), twips(s.x2), twips(s.y2));
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QColor& color)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font(Face::Comic, 9));
    setForeColor(label, color);
    return label;
}

} // namespace

void CellLabel::mousePressEvent(QMouseEvent* event)
{
    // A left press is remembered, so only a press and a release both made with the left button
    // count as a click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void CellLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label cancels the click, because the position must lie inside the
    // label's own rect.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && onClick)
        onClick();
}

PiskorkyWindow::PiskorkyWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(kCaption);
    setFixedSize(twips(kClientWidth), twips(kClientHeight));
    // Only the window's own background: the buttons keep their usual colours.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
}

void PiskorkyWindow::setStrokes(const std::array<bool, 8>& shown)
{
    // Unchanged strokes cause no repaint, since showBoard() runs on every tick.
    if (shown == strokes_)
        return;
    strokes_ = shown;
    update();
}

void PiskorkyWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The strokes are painted after the grid, so they cross over it; round caps finish the line
    // ends.
    p.setPen(QPen(kGridColor, kLineWidth, Qt::SolidLine, Qt::RoundCap));
    for (const Segment& s : kGrid)
        drawSegment(p, s);
    p.setPen(QPen(kStrokeColor, kLineWidth, Qt::SolidLine, Qt::RoundCap));
    drawSegment(p, kDivider);
    for (std::size_t k = 0; k < kStrokes.size(); ++k)
        if (strokes_[k])
            drawSegment(p, kStrokes[k]);
}

Piskorky::Piskorky() : Form(form::Piskorky) {}

QWidget* Piskorky::createWindow()
{
    auto* w = new PiskorkyWindow;
    window_ = w;

    for (int i = 0; i < Game::kCells; ++i) {
        auto* cell = new CellLabel(w);
        cell->setObjectName(QStringLiteral("s%1").arg(i));
        cell->setGeometry(twipsRect(kCellColumns[static_cast<std::size_t>(i % 3)],
                                    kCellRows[static_cast<std::size_t>(i / 3)], kCellSize, kCellSize));
        cell->setFont(font(Face::SansSerif, 24));
        setForeColor(cell, kCellColor);
        // Top left, as the strokes are placed to run through the marks there.
        cell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Each label captures its own index, so s_Click gets 0 to 8 in the board's row order.
        cell->onClick = [this, i] { s_Click(i); };
        s_[static_cast<std::size_t>(i)] = cell;
    }

    auto* newGame = new QPushButton(kNewGame, w);
    newGame->setObjectName(QStringLiteral("Command1"));
    newGame->setGeometry(twipsRect(2760, 240, 975, 375));
    newGame->setFont(font(Face::SansSerif, 8));
    QObject::connect(newGame, &QPushButton::clicked, w, [this] { Command1_Click(); });

    auto* close = new QPushButton(kClose, w);
    close->setObjectName(QStringLiteral("Command2"));
    close->setGeometry(twipsRect(2760, 840, 975, 375));
    close->setFont(font(Face::SansSerif, 8));
    QObject::connect(close, &QPushButton::clicked, w, [this] { Command2_Click(); });
    // Tab goes from the close button to the new-game button, and focus given to the window lands
    // on the close button.
    QWidget::setTabOrder(close, newGame);
    w->setFocusProxy(close);

    QLabel* winsHeading = makeLabel(w, "Label1_0", kWinsHeading, kHeadingColor);
    winsHeading->move(twips(2640), twips(1440));
    winsHeading->adjustSize();
    QLabel* lossesHeading = makeLabel(w, "Label1_1", kLossesHeading, kHeadingColor);
    lossesHeading->move(twips(3360), twips(1440));
    lossesHeading->adjustSize();
    wins_ = makeLabel(w, "Label1_2", QStringLiteral("0"), kWinsColor);
    wins_->setGeometry(twipsRect(2760, 1800, 375, 255));
    losses_ = makeLabel(w, "Label1_3", QStringLiteral("0"), kLossesColor);
    losses_->setGeometry(twipsRect(3480, 1800, 375, 255));

    ticker_ = new QTimer(w);
    // A zero-interval single-shot timer runs onTick once the event loop has handled what is
    // queued, such as the repaint of the new cross.
    ticker_->setSingleShot(true);
    ticker_->setInterval(0);
    QObject::connect(ticker_, &QTimer::timeout, w, [this] { onTick(); });
    return w;
}

void Piskorky::onLoad()
{
    // Everything the game shows lives with the window, so each load starts afresh.
    game_ = Game{};
    // Shows the freshly reset game, board and counters alike, so both tallies read 0 on each load.
    showBoard();
    showCounters();
    window_->setFocus();
}

void Piskorky::windowDestroyed()
{
    window_ = nullptr;
    // Clearing every widget pointer, together with window_ set to null for the handlers to check,
    // keeps later clicks and ticks away from deleted widgets.
    s_.fill(nullptr);
    wins_ = nullptr;
    losses_ = nullptr;
    ticker_ = nullptr;
}

void Piskorky::s_Click(int Index)
{
    // A refused move, such as one on a taken cell or while a result stands, leaves the board and
    // the timer as they are.
    if (!window_ || !game_.play(Index))
        return;
    showBoard();
    // The reply comes from the event loop, after the cross has been drawn.
    ticker_->start();
}

void Piskorky::onTick()
{
    if (!window_)
        return;
    // A tick may place O's reply and set strokes, so the board is redrawn before any message
    // appears.
    const auto ending = game_.tick();
    showBoard();
    if (ending) {
        // The message box is modal; the guarded copy shows afterwards whether the window closed
        // meanwhile, and if it did, neither the labels nor the timer may be touched.
        QPointer<PiskorkyWindow> window = window_;
        showEnding(*ending);
        if (!window)
            return; // the window went away while the message was open
    }
    showCounters();
    // Restarts while a tick still has work, such as a rule reply that found no move and left a
    // random one for the next tick.
    if (game_.tickDue())
        ticker_->start();
}

void Piskorky::showEnding(Ending ending)
{
    switch (ending) {
    case Ending::Lost: dialogs().msgBox(kLostMessage, vbInformation, kCaption); break;
    case Ending::Won: dialogs().msgBox(kWonMessage, vbInformation, kCaption); break;
    case Ending::Draw: dialogs().msgBox(kDrawMessage, vbExclamation, kCaption); break;
    }
}

void Piskorky::Command1_Click()
{
    if (!window_)
        return;
    game_.newGame();
    // Stopping the timer drops a tick that would act on the old board; newGame() has already
    // dropped the pending reply.
    ticker_->stop();
    showBoard();
}

void Piskorky::Command2_Click() { forms().release(name()); }

void Piskorky::showBoard()
{
    for (int i = 0; i < Game::kCells; ++i) {
        const Mark mark = game_.cell(i);
        s_[static_cast<std::size_t>(i)]->setText(mark == Mark::X   ? kCross
                                                 : mark == Mark::O ? kNought
                                                                            : QString());
    }
    std::array<bool, 8> strokes{};
    for (int k = 0; k < 8; ++k)
        strokes[static_cast<std::size_t>(k)] = game_.strokeShown(k);
    // The flags are copied in the game's line order, which kStrokes follows.
    window_->setStrokes(strokes);
}

void Piskorky::showCounters()
{
    wins_->setText(QString::number(game_.wins()));
    losses_->setText(QString::number(game_.losses()));
}

} // namespace kv::noughts
