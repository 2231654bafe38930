#include "games/blocks/forms/frm_tumblix.h"

#include "games/blocks/forms/frm_options.h"
#include "platform/form_names.h"
#include "platform/keys.h"
#include "platform/tick_driver.h"
#include "platform/ui.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kv::blocks {
namespace {

// Texts shown to the child.
const QString kCaption = QStringLiteral("Kvadrik - hra STAVIX");
const QString kMenu = QStringLiteral("&Menu");
const QString kNewGame = QStringLiteral("Nová &Hra");
const QString kPause = QStringLiteral("&Pauza");
const QString kEndGame = QStringLiteral("&Koniec Hry");
const QString kOptions = QStringLiteral("&Nastavenia...");
const QString kExit = QStringLiteral("K&oniec");
const QString kNextHeading = QStringLiteral("Ďalší objekt");
const QString kScoreHeading = QStringLiteral("Počet bodov ");
const QString kLinesHeading = QStringLiteral("Počet riadkov");
const QString kLevelHeading = QStringLiteral("Level");
const QString kZero = QStringLiteral("0");

// Layout in twips; the client area is 4440 x 4650.
constexpr int kClientWidth = 4440;
constexpr int kClientHeight = 4650;
constexpr int kCell = 16;                     // pixels
constexpr int kBoardWidth = kColumns * kCell; // 160
constexpr int kBoardHeight = kRows * kCell;   // 288
constexpr int kSunken = 2;                    // the picture boxes' inset border, pixels
const QColor kCounterBack = rgb(240, 240, 240);
const QColor kPreviewBack = rgb(192, 192, 192);

// The window's client area: the brick wall from its upper left corner, clipped to the window.
class Client : public QWidget {
public:
    explicit Client(QWidget* parent) : QWidget(parent), wall_(picture(QStringLiteral("blocks_wall"))) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), rgb(150, 40, 30));
        p.drawPixmap(0, 0, wall_);
    }

private:
    QPixmap wall_;
};

void drawSunkenBorder(QPainter& p, const QRect& r)
{
    // Two grey-white lines below and right, two dark ones above and left: a sunken well.
    p.setPen(rgb(128, 128, 128));
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(rgb(64, 64, 64));
    p.drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
    p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
    p.setPen(rgb(255, 255, 255));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.setPen(rgb(212, 208, 200));
    p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
}

// The visible board: keeps no picture of its own and copies the whole buffer at every paint.
class BoardSurface : public QWidget {
public:
    BoardSurface(QWidget* parent, const QImage* buffer) : QWidget(parent), buffer_(buffer)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        drawSunkenBorder(p, rect());
        p.drawImage(kSunken, kSunken, *buffer_);
    }

private:
    const QImage* buffer_;
};

// The preview box: the picture of the next piece, or nothing.
class PreviewBox : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect().adjusted(kSunken, kSunken, -kSunken, -kSunken), kPreviewBack);
        drawSunkenBorder(p, rect());
        const QPixmap shown = pixmap();
        if (!shown.isNull())
            p.drawPixmap(kSunken, kSunken, shown);
    }
};

QLabel* heading(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(twipsRect(left, top, width, height));
    l->setFont(font(Face::SansSerif, 9.75, true));
    setForeColor(l, Qt::white);
    return l;
}

QLabel* counter(QWidget* parent, const char* name, int top)
{
    auto* l = new QLabel(kZero, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(twipsRect(2730, top, 1500, 420));
    l->setFont(font(Face::SansSerif, 13.5));
    l->setAlignment(Qt::AlignCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setLineWidth(1);
    setForeColor(l, Qt::black);
    setBackColor(l, kCounterBack);
    return l;
}

QString dataFolder() { return QFileInfo(dataFile(QStringLiteral("Stavix.mid"))).absolutePath(); }

} // namespace

void BlockPictures::load()
{
    for (int code = 0; code <= kPieceTypes; ++code)
        cells[std::size_t(code)] = picture(QStringLiteral("blocks_cell%1").arg(code));
    for (int piece = 1; piece <= kPieceTypes; ++piece)
        previews[std::size_t(piece)] = picture(QStringLiteral("blocks_next%1").arg(piece));
}

FrmTumblix::FrmTumblix() : Form(form::frmTumblix) {}

FrmTumblix::~FrmTumblix()
{
    // Discarded while loaded (program end): the engine must not call a view that is gone.
    if (tumblix().view() == this)
        tumblix().setView(nullptr);
}

QWidget* FrmTumblix::createWindow()
{
    auto* w = new QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window_ = w;
    w->setObjectName(QStringLiteral("frmTumblix"));
    w->setWindowTitle(kCaption);
    w->setWindowIcon(QIcon(picture(QStringLiteral("blocks_icon"))));

    // The menu.
    QMenuBar* bar = w->menuBar();
    bar->setNativeMenuBar(false);
    QMenu* file = bar->addMenu(kMenu);
    file->setObjectName(QStringLiteral("mnuFile"));
    auto item = [&](const char* name, const QString& text, QKeySequence shortcut, void (FrmTumblix::*handler)()) {
        QAction* a = file->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        QObject::connect(a, &QAction::triggered, w, [this, handler] { (this->*handler)(); });
        return a;
    };
    mnuNewGame_ = item("mnuNewGame", kNewGame, Qt::Key_F2, &FrmTumblix::mnuNewGame_Click);
    mnuPause_ = item("mnuPause", kPause, Qt::Key_F3, &FrmTumblix::mnuPause_Click);
    mnuEndGame_ = item("mnuEndGame", kEndGame, {}, &FrmTumblix::mnuEndGame_Click);
    file->addSeparator()->setObjectName(QStringLiteral("mnuBar1"));
    mnuOptions_ = item("mnuOptions", kOptions, {}, &FrmTumblix::mnuOptions_Click);
    file->addSeparator()->setObjectName(QStringLiteral("mnuBar2"));
    mnuExit_ = item("mnuExit", kExit, Qt::Key_F4, &FrmTumblix::mnuExit_Click);
    mnuPause_->setEnabled(false);
    mnuEndGame_->setEnabled(false);

    auto* client = new Client(w);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twips(kClientWidth), twips(kClientHeight));
    w->setCentralWidget(client);
    w->layout()->setSizeConstraint(QLayout::SetFixedSize);

    buffer_ = QImage(kBoardWidth, kBoardHeight, QImage::Format_RGB32);
    auto* board = new BoardSurface(client, &buffer_);
    board->setObjectName(QStringLiteral("picBoard"));
    board->setGeometry(twipsRect(120, 120, 2460, 4380));
    picBoard_ = board;

    picNext_ = new PreviewBox(client);
    picNext_->setObjectName(QStringLiteral("picNext"));
    picNext_->setGeometry(twipsRect(2760, 120, 1500, 1020));

    heading(client, "Label1", kNextHeading, 2760, 1200, 1335, 255);
    heading(client, "Label2", kScoreHeading, 2760, 1800, 1635, 255);
    lblScore_ = counter(client, "lblScore", 2160);
    heading(client, "Label5", kLinesHeading, 2760, 2760, 1635, 255);
    lblLines_ = counter(client, "lblLines", 3120);
    heading(client, "Label3", kLevelHeading, 2760, 3720, 1635, 255);
    lblLevel_ = counter(client, "lblLevel", 4080);

    // A held arrow keeps moving the piece, as the key repeat did in the original.
    keys_ = new KeyAdapter(w, {.press = [this](int key, Qt::KeyboardModifiers) { return keyPressed(key); },
                               .release = {},
                               .repeat = [this](int key) { keyPressed(key); }});
    return w;
}

void FrmTumblix::onLoad()
{
    pictures_.load();
    // A new buffer: every cell shows the empty picture, so the board is drawn whole from here.
    bufferShows_.clear();
    {
        QPainter p(&buffer_);
        for (int c = 1; c <= kColumns; ++c)
            for (int r = 1; r <= kRows; ++r)
                p.drawPixmap((c - 1) * kCell, (r - 1) * kCell, pictures_.cells[0]);
    }
    picNext_->clear();

    Tumblix& game = tumblix();
    game.setDataFolder(dataFolder().toStdString());
    // The buffer shows an empty board until the next game draws: the last game's board (a piece
    // left in mid-air) is not drawn into the new window.
    game.setView(this);
    driver_ = new TickDriver(game.ticks(), window_);
    // Time runs for a game only: between games the window costs nothing and no idle stretch
    // is counted towards the next game's first step.
    driver_->setSuspended(true);
}

void FrmTumblix::onUnload()
{
    // A running game ends here, while the window still exists; nothing of it runs afterwards.
    tumblix().WindowClosing();
    delete driver_;
    driver_ = nullptr;
}

void FrmTumblix::windowDestroyed()
{
    window_ = nullptr;
    picBoard_ = nullptr;
    picNext_ = nullptr;
    lblScore_ = lblLines_ = lblLevel_ = nullptr;
    mnuNewGame_ = mnuPause_ = mnuEndGame_ = mnuOptions_ = mnuExit_ = nullptr;
    keys_ = nullptr;
    driver_ = nullptr;
}

// No close box: a close from the window system is the menu's "K&oniec".
void FrmTumblix::closeRequested() { mnuExit_Click(); }

void FrmTumblix::onMinimisedChanged(bool minimised)
{
    // Back from minimised: a running game pauses (minimising alone does not).
    if (!minimised)
        tumblix().PauseIfRunning();
}

bool FrmTumblix::keyPressed(int key)
{
    int code = 0;
    switch (key) {
    case Qt::Key_Left: code = vbKeyLeft; break;
    case Qt::Key_Right: code = vbKeyRight; break;
    case Qt::Key_Up: code = vbKeyUp; break;
    case Qt::Key_Clear: code = vbKeyClear; break;
    case Qt::Key_Down: code = vbKeyDown; break;
    case Qt::Key_P: code = vbKeyP; break;
    default: return false;
    }
    // Between games the keys go on to the window's controls (the menu bar in keyboard mode).
    return tumblix().KeyDown(code) && tumblix().running();
}

void FrmTumblix::mnuNewGame_Click()
{
    if (!isLoaded() || tumblix().running())
        return;
    mnuNewGame_->setEnabled(false);
    mnuEndGame_->setEnabled(true);
    mnuPause_->setEnabled(true);
    driver_->setSuspended(false);
    tumblix().StartGame();
}

void FrmTumblix::mnuPause_Click()
{
    if (tumblix().running())
        tumblix().TogglePause();
}

void FrmTumblix::mnuEndGame_Click()
{
    if (tumblix().running())
        tumblix().EndGame();
}

void FrmTumblix::mnuOptions_Click()
{
    if (!isLoaded())
        return;
    tumblix().PauseIfRunning();
    if (auto* options = forms().get<FrmOptions>(form::frmOptions))
        options->showFor(window_);
}

void FrmTumblix::mnuExit_Click()
{
    forms().unload(form::frmOptions);
    forms().unload(form::frmTumblix);
    forms().release(form::frmOptions);
    forms().release(form::frmTumblix);
}

// --- what the engine shows ---

void FrmTumblix::drawBoard(const Board& board)
{
    cellsDrawnLast_ = 0;
    if (!window_)
        return;
    {
        QPainter p(&buffer_);
        for (int c = 1; c <= kColumns; ++c)
            for (int r = 1; r <= kRows; ++r) {
                const int code = board.at(c, r);
                if (code == bufferShows_.at(c, r))
                    continue;
                const std::size_t picture = code >= 0 && code <= kPieceTypes ? std::size_t(code) : 0;
                p.drawPixmap((c - 1) * kCell, (r - 1) * kCell, pictures_.cells[picture]);
                bufferShows_.set(c, r, board.at(c, r));
                ++cellsDrawnLast_;
            }
    }
    // The whole board goes to the screen in one copy.
    picBoard_->update();
}

void FrmTumblix::showNext(int piece)
{
    if (picNext_ && piece >= 1 && piece <= kPieceTypes)
        picNext_->setPixmap(pictures_.previews[std::size_t(piece)]);
}

void FrmTumblix::showScore(const std::string& text)
{
    if (lblScore_)
        lblScore_->setText(QString::fromStdString(text));
}

void FrmTumblix::showLines(const std::string& text)
{
    if (lblLines_)
        lblLines_->setText(QString::fromStdString(text));
}

void FrmTumblix::showLevel(const std::string& text)
{
    if (lblLevel_)
        lblLevel_->setText(QString::fromStdString(text));
}

std::string FrmTumblix::caption() const { return window_ ? window_->windowTitle().toStdString() : std::string(); }

void FrmTumblix::setCaption(const std::string& text)
{
    if (window_)
        window_->setWindowTitle(QString::fromStdString(text));
}

void FrmTumblix::gameEnded()
{
    if (!window_)
        return;
    mnuNewGame_->setEnabled(true);
    mnuEndGame_->setEnabled(false);
    mnuPause_->setEnabled(false);
    if (driver_)
        driver_->setSuspended(true);
}

} // namespace kv::blocks
