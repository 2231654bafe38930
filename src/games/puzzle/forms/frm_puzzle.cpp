/*
 * Builds the puzzle window in Qt: a menu, a client area sized in twips, the shuffle button, the
 * size list and 49 tile buttons, all made up front and shown or hidden by size. Window events go
 * to frmPuzzle handlers that forward them to Game. Game's change listener calls draw, which copies
 * the caption, the button text and the tiles back onto the widgets. Game's services come from
 * here: best times in the settings store, a name prompt, and the wave folder. Handlers check
 * window_ first, because game_ outlives each window.
 */
#include "games/puzzle/forms/frm_puzzle.h"

#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/settings.h"
#include "platform/tick_driver.h"
#include "platform/ui.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace kv::puzzle {
namespace {

// Texts shown to the child.
const QString kDesignCaption = QStringLiteral("Kvadrik - hra Zavid");
const QString kCaption = QStringLiteral("Zavid");
const QString kClockCaption = QStringLiteral("Čas: %1 s");
const QString kShuffle = QStringLiteral("Zamiešať");
const QString kNewGame = QStringLiteral("Nová hra");
const QString kSizeCaption = QStringLiteral("Hra");
const QString kMenuGame = QStringLiteral("&Zavid");
const QString kMenuHighScore = QStringLiteral("&Výsledky");
const QString kMenuSound = QStringLiteral("&Zvuk");
const QString kMenuExit = QStringLiteral("&Koniec");
const QString kListTitle = QStringLiteral("Výsledková listina");
const QString kNamePrompt = QStringLiteral("Zapíš svoje Meno!");
// Tabs separate the columns; the list is this heading plus one line for each size from 3 to 7.
const QString kListHeading = QStringLiteral("Hra\tČas\tHráč\r\n");
const QString kListMissing = QStringLiteral("-");

// Layout: the client area in twips, the controls below the board in twips.
constexpr int kClientWidth = 4170;
constexpr int kClientHeight = 5040;
const QRect kShuffleRect = twipsRect(480, 4200, 1215, 375);
const QRect kSizeLabelRect = twipsRect(1800, 4200, 600, 255);
const QRect kSizeListRect = twipsRect(2520, 4200, 975, 315);

const QColor kBackColor = rgb(255, 255, 192);

// Tiles: warm wooden squares with dark numbers, the focused one ringed in red.
const QString kTileStyle = QStringLiteral(
    "QPushButton { color: #4a2500; border: 2px solid #a8661c; border-radius: 6px;"
    " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #ffe3a3, stop:1 #f2b04a); }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #fff0c8, stop:1 #f6c066); }"
    "QPushButton:focus { border-color: #d0402a; }");

// The best times in the program's settings store.
class SettingsBestTimes : public BestTimesStore {
public:
    // Every call reaches the settings store, so a time saved by checkHighScore shows in the next
    // list.
    std::string get(const std::string& key, const std::string& fallback) override
    {
        return GetSetting(QString::fromLatin1(kStoreApplication), QString::fromLatin1(kStoreSection),
                          QString::fromStdString(key), QString::fromStdString(fallback))
            .toStdString();
    }
    void save(const std::string& key, const std::string& value) override
    {
        SaveSetting(QString::fromLatin1(kStoreApplication), QString::fromLatin1(kStoreSection),
                    QString::fromStdString(key), QString::fromStdString(value));
    }
};

// One store for the program, made on first use; both services() and highScoreText read through it.
SettingsBestTimes& settingsBestTimes()
{
    static SettingsBestTimes store;
    return store;
}

// The folder where dataFile finds the first wave; Game::PlayWave joins the other two wave names to
// the same folder.
std::string soundFolder()
{
    return QFileInfo(dataFile(QString::fromLatin1(kTileMovedWave))).absolutePath().toStdString();
}

Game::Services services()
{
    Game::Services s;
    s.bestTimes = &settingsBestTimes();
    s.soundFolder = soundFolder();
    // The box opens empty; a cancelled box yields nullopt, which checkHighScore saves as an empty
    // name.
    s.askName = []() -> std::optional<std::string> {
        const std::optional<QString> answer = dialogs().inputBox(kNamePrompt, kListTitle, QString());
        if (!answer)
            return std::nullopt;
        return answer->toStdString();
    };
    return s;
}

// These keys would press a QPushButton; the tiles swallow them, so only a mouse press moves a
// tile.
bool isActivationKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

} // namespace

void TileButton::mousePressEvent(QMouseEvent* event)
{
    // The tile acts on mouse down, and the base class never sees the press, so no clicked signal
    // follows.
    event->accept();
    if (onPress)
        onPress();
}

// Swallowed as well, since the base class never saw the matching press.
void TileButton::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void TileButton::keyPressEvent(QKeyEvent* event)
{
    if (isActivationKey(event))
        event->accept();
    else
        QPushButton::keyPressEvent(event);
}

void TileButton::keyReleaseEvent(QKeyEvent* event)
{
    if (isActivationKey(event))
        event->accept();
    else
        QPushButton::keyReleaseEvent(event);
}

frmPuzzle::frmPuzzle() : Form(form::frmPuzzle), game_(services()) {}

QWidget* frmPuzzle::createWindow()
{
    // The fixed-size hint stops resizing; the size is set below from the menu bar's height plus
    // the client area.
    auto* w = new QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
    window_ = w;
    w->setObjectName(QStringLiteral("frmPuzzle"));
    w->setWindowTitle(kDesignCaption);
    w->setWindowIcon(QIcon(picture(QStringLiteral("puzzle_icon"))));

    menuBar_ = new QMenuBar(w);
    // A menu bar kept inside the window can be measured, so the client area can be placed under
    // it.
    menuBar_->setNativeMenuBar(false);
    QMenu* game = menuBar_->addMenu(kMenuGame);
    game->setObjectName(QStringLiteral("mnuGame"));
    mnuHighScore_ = game->addAction(kMenuHighScore);
    mnuHighScore_->setObjectName(QStringLiteral("mnuHighScore"));
    mnuHighScore_->setShortcut(QKeySequence(Qt::Key_F2));
    mnuSound_ = game->addAction(kMenuSound);
    mnuSound_->setObjectName(QStringLiteral("mnuSound"));
    mnuSound_->setShortcut(QKeySequence(Qt::Key_F3));
    mnuSound_->setCheckable(true);
    mnuSound_->setChecked(true);
    mnuExit_ = game->addAction(kMenuExit);
    mnuExit_->setObjectName(QStringLiteral("mnuExit"));
    mnuExit_->setShortcut(QKeySequence(Qt::Key_F4));
    QObject::connect(mnuHighScore_, &QAction::triggered, w, [this] { mnuHighScore_Click(); });
    // The check mark follows the game's switch, not the other way round.
    QObject::connect(mnuSound_, &QAction::triggered, w, [this] { mnuSound_Click(); });
    QObject::connect(mnuExit_, &QAction::triggered, w, [this] { mnuExit_Click(); });

    // The client area of 4170 x 5040 twips sits below the menu bar, and the window is exactly both
    // together.
    const int menuHeight = menuBar_->sizeHint().height();
    const QSize client(twips(kClientWidth), twips(kClientHeight));
    menuBar_->setGeometry(0, 0, client.width(), menuHeight);
    client_ = new QWidget(w);
    client_->setObjectName(QStringLiteral("client"));
    client_->setGeometry(0, menuHeight, client.width(), client.height());
    setBackColor(client_, kBackColor);
    w->setFixedSize(client.width(), menuHeight + client.height());

    cmdShuffle_ = new QPushButton(kShuffle, client_);
    cmdShuffle_->setObjectName(QStringLiteral("cmdShuffle"));
    cmdShuffle_->setGeometry(kShuffleRect);
    cmdShuffle_->setFont(font(Face::SansSerif, 8));
    QObject::connect(cmdShuffle_, &QPushButton::clicked, w, [this] { cmdShuffle_Click(); });

    lblSize_ = new QLabel(kSizeCaption, client_);
    lblSize_->setObjectName(QStringLiteral("lblSize"));
    lblSize_->setGeometry(kSizeLabelRect);
    lblSize_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    lblSize_->setFont(font(Face::SansSerif, 8));

    cmbSize_ = new QComboBox(client_);
    cmbSize_->setObjectName(QStringLiteral("cmbSize"));
    cmbSize_->setGeometry(kSizeListRect);
    cmbSize_->setFont(font(Face::SansSerif, 8));
    // Items run 3..7, so the item at index i stands for size i + 3; code below relies on index =
    // size - kMinSize.
    for (int n = kMinSize; n <= kMaxSize; ++n)
        cmbSize_->addItem(QString::number(n));
    lblSize_->setBuddy(cmbSize_);

    // All 49 tiles are made once and hidden; draw places and shows those the current size needs.
    for (int i = 0; i < kMaxPlaces; ++i) {
        auto* tile = new TileButton(client_);
        tile->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        tile->setStyleSheet(kTileStyle);
        tile->hide();
        // A tile knows only its place index; the number on it is read from the board.
        tile->onPress = [this, i] { cmdButton_MouseDown(i); };
        cmdButton_[static_cast<std::size_t>(i)] = tile;
    }
    // The shuffle button comes first in the tab order, then the size list, then the tiles.
    QWidget::setTabOrder(cmdShuffle_, cmbSize_);
    QWidget* previous = cmbSize_;
    for (TileButton* tile : cmdButton_) {
        QWidget::setTabOrder(previous, tile);
        previous = tile;
    }
    // Focus given to the window passes on to the shuffle button.
    w->setFocusProxy(cmdShuffle_);
    return w;
}

void frmPuzzle::onLoad()
{
    // Zero never matches a real size, so the first draw lays out the new window's tiles.
    laidOutSize_ = 0;
    // Every load starts afresh: the board of the last visit is not kept.
    game_.setChangeListener([this] { draw(); });
    game_.Form_Load();
    // Form_Load picked size 4, so index 1; the list is not connected yet, so this selection calls
    // nothing back.
    cmbSize_->setCurrentIndex(game_.BoardSize() - kMinSize);
    // Connected once the list holds its items, so filling it chooses nothing.
    QObject::connect(cmbSize_, &QComboBox::currentIndexChanged, window_, [this] { cmbSize_Click(); });
    driver_ = new TickDriver(game_.ticks(), window_);
    // A one-second tick must get its whole second from each wake.
    driver_->setMaxStepMs(5000);
    // Form_Load turns sound on at every load, and the check mark is set to match.
    mnuSound_->setChecked(game_.soundOn());
    draw();
    cmdShuffle_->setFocus();
}

void frmPuzzle::windowDestroyed()
{
    // The driver goes now, not with the window later: a window loaded again at once gets its own.
    delete driver_;
    driver_ = nullptr;
    // With the listener gone, later game changes never reach draw on the destroyed widgets.
    game_.setChangeListener({});
    window_ = nullptr;
    menuBar_ = nullptr;
    client_ = nullptr;
    // The pointers are cleared, not deleted: the widgets are the window's Qt children and go with
    // it.
    cmdButton_.fill(nullptr);
    cmbSize_ = nullptr;
    lblSize_ = nullptr;
    cmdShuffle_ = nullptr;
    mnuHighScore_ = nullptr;
    mnuSound_ = nullptr;
    mnuExit_ = nullptr;
}

void frmPuzzle::cmbSize_Click()
{
    if (!window_)
        return;
    // The item's text is the size itself, so toInt gives 3..7.
    game_.cmbSize_Click(cmbSize_->currentText().toInt());
}

void frmPuzzle::cmdShuffle_Click()
{
    if (!window_)
        return;
    game_.cmdShuffle_Click();
}

void frmPuzzle::cmdButton_MouseDown(int Index)
{
    if (!window_)
        return;
    // A guarded copy, checked again after the press, because the press can open the name box.
    QPointer<QWidget> window = window_;
    const Press press = game_.cmdButton_MouseDown(Index);
    if (!window)
        return; // gone while the name was asked
    // Focus goes to the shuffle button after a solve; otherwise it goes to the tile that just
    // moved, which now stands where the blank was.
    if (press.solved)
        cmdShuffle_->setFocus();
    else if (press.moved)
        cmdButton_[static_cast<std::size_t>(press.movedTo)]->setFocus();
}

void frmPuzzle::mnuSound_Click()
{
    game_.mnuSound_Click();
    // The menu item exists only while the window does.
    if (mnuSound_)
        mnuSound_->setChecked(game_.soundOn());
}

QString frmPuzzle::highScoreText()
{
    // The raw stored texts are listed, not storedBest's numbers, so a size with no entry shows "-"
    // rather than 9999.
    BestTimesStore& store = settingsBestTimes();
    const std::string missing = kListMissing.toStdString();
    QString text = kListHeading;
    for (int n = kMinSize; n <= kMaxSize; ++n) {
        text += QString::number(n) + QLatin1Char('\t') + QString::fromStdString(store.get(timeKey(n), missing)) +
                QLatin1Char('\t') + QString::fromStdString(store.get(nameKey(n), missing)) +
                QStringLiteral("\r\n");
    }
    return text;
}

void frmPuzzle::mnuHighScore_Click() { dialogs().msgBox(highScoreText(), vbOKOnly, kListTitle); }

void frmPuzzle::mnuExit_Click() { forms().release(name()); }

void frmPuzzle::onMinimisedChanged(bool minimised)
{
    if (!window_)
        return;
    // Focus moves to the shuffle button both when the window is minimised and when it is restored,
    // before the clock pauses or resumes.
    cmdShuffle_->setFocus();
    game_.minimisedChanged(minimised);
}

void frmPuzzle::draw()
{
    if (!window_)
        return;
    const std::optional<long long> seconds = game_.captionSeconds();
    // The caption shows "Čas: 17 s" after the first tick; NewBoard clears captionSeconds, so a new
    // board shows the plain name.
    window_->setWindowTitle(seconds ? kClockCaption.arg(*seconds) : kCaption);
    cmdShuffle_->setText(game_.offersNewGame() ? kNewGame : kShuffle);

    const Board& board = game_.board();
    const int n = board.size();
    // The layout is redone only when the size changes; otherwise only texts and visibility are
    // updated.
    if (laidOutSize_ != n) {
        laidOutSize_ = n;
        // Numbers about a third of the tile high, bold, so that small hands find them.
        const QFont tileFont = font(Face::SansSerif, tileSide(n) * 0.3, true);
        for (int p = 0; p < kMaxPlaces; ++p) {
            TileButton* tile = cmdButton_[static_cast<std::size_t>(p)];
            if (p < board.places()) {
                const TileRect r = tileRect(n, p);
                tile->setGeometry(r.left, r.top, r.side, r.side);
                tile->setFont(tileFont);
            } else {
                // Places beyond N² are hidden and emptied, so a smaller board leaves no old
                // numbers behind.
                tile->hide();
                tile->setText(QString());
            }
        }
        // The list follows the board with its signals blocked, so currentIndexChanged does not
        // call cmbSize_Click back.
        if (cmbSize_->currentIndex() != n - kMinSize) {
            const QSignalBlocker quiet(cmbSize_);
            cmbSize_->setCurrentIndex(n - kMinSize);
        }
    }
    for (int p = 0; p < board.places(); ++p) {
        TileButton* tile = cmdButton_[static_cast<std::size_t>(p)];
        const int number = board.tile(p);
        // The blank has number 0, gets no text and is hidden, so its place shows the client area's
        // background.
        tile->setText(number ? QString::number(number) : QString());
        tile->setVisible(number != 0);
    }
}

} // namespace kv::puzzle
