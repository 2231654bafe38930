#include "games/maze/forms/bludisko.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <algorithm>

namespace kv::maze {
namespace {

// Texts shown to the child.
const QString kCaption = QStringLiteral("Kvadrik - hra Bludisko");
const QString kWonPrompt = QStringLiteral("Zvíťazil si  za %1 sekúnd.\r\nChceš hrať znova?");
const QString kWonTitle = QStringLiteral(" Koniec Hry ");
const QString kCannotOpen = QStringLiteral("Bludisko sa nedá otvoriť.");
const QString kMissing = QStringLiteral("Súbor s bludiskom sa nenašiel.");
const QString kUnreadable = QStringLiteral("Súbor s bludiskom sa nedá prečítať.");
const QString kBadSize = QStringLiteral("Na prvom riadku súboru musia byť dve celé čísla od 1 do %1: "
                                        "počet riadkov a počet stĺpcov bludiska.");
const QString kFewRows = QStringLiteral("Počet riadkov bludiska je podľa prvého riadku %1, "
                                        "v súbore je ich však len %2.");
const QString kNoStart = QStringLiteral("V bludisku chýba štart, písmeno S.");
const QString kNoFinish = QStringLiteral("V bludisku chýba cieľ, písmeno F.");
const QString kFileIs = QStringLiteral("Súbor: %1");

const QString kMazeFileName = QStringLiteral("bludisko.txt");

const QColor kWallColour = rgb(128, 128, 128);
const QColor kPathColour = rgb(255, 255, 255);
const QColor kFinishColour = rgb(255, 255, 0);

QString problem(const MazeResult& r)
{
    switch (r.error) {
    case MazeError::None: break;
    case MazeError::Missing: return kMissing;
    case MazeError::Unreadable: return kUnreadable;
    case MazeError::BadSize: return kBadSize.arg(kMaxSide);
    case MazeError::FewRows: return kFewRows.arg(r.rowsAnnounced).arg(r.rowsFound);
    case MazeError::NoStart: return kNoStart;
    case MazeError::NoFinish: return kNoFinish;
    }
    return kUnreadable;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The drawing

BludiskoView::BludiskoView(const Game& game)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint),
      game_(game), figure_(picture(QStringLiteral("maze_figure")))
{
    setObjectName(QStringLiteral("Bludisko"));
    // Every pixel is painted from the maze: nothing to clear first, and a window larger than the
    // screen never has its hidden part filled.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
}

QRect BludiskoView::cellRect(Cell c)
{
    return QRect((c.col - 1) * kCellPixels, (c.row - 1) * kCellPixels, kCellPixels, kCellPixels);
}

QRect BludiskoView::figureRect(Cell c)
{
    const int offset = (kCellPixels - kFigurePixels) / 2;
    return QRect((c.col - 1) * kCellPixels + offset, (c.row - 1) * kCellPixels + offset, kFigurePixels,
                 kFigurePixels);
}

void BludiskoView::mazeChanged()
{
    const Maze& m = game_.maze();
    setFixedSize(std::max(1, m.cols() * kCellPixels), std::max(1, m.rows() * kCellPixels));
    update();
}

void BludiskoView::figureMoved(Cell from, Cell to)
{
    update(figureRect(from));
    update(figureRect(to));
}

QRect BludiskoView::visiblePart() const
{
    const QScreen* s = screen();
    if (!s)
        return rect();
    const QRect desktop = s->virtualGeometry();
    return rect() & QRect(mapFromGlobal(desktop.topLeft()), desktop.size());
}

void BludiskoView::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect() & visiblePart();
    if (area.isEmpty())
        return;
    const Maze& m = game_.maze();
    QPainter p(this);
    p.fillRect(area, kPathColour);

    const int firstRow = area.top() / kCellPixels + 1;
    const int lastRow = std::min(m.rows(), area.bottom() / kCellPixels + 1);
    const int firstCol = area.left() / kCellPixels + 1;
    const int lastCol = std::min(m.cols(), area.right() / kCellPixels + 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        // Walls side by side in one fill.
        for (int c = firstCol; c <= lastCol; ++c) {
            if (m.isOpen({r, c}))
                continue;
            int end = c;
            while (end < lastCol && !m.isOpen({r, end + 1}))
                ++end;
            p.fillRect(QRect((c - 1) * kCellPixels, (r - 1) * kCellPixels, (end - c + 1) * kCellPixels, kCellPixels),
                       kWallColour);
            c = end;
        }
    }
    if (m.contains(m.finish) && cellRect(m.finish).intersects(area))
        p.fillRect(cellRect(m.finish), kFinishColour);
    if (game_.started() && m.contains(game_.player()) && figureRect(game_.player()).intersects(area))
        p.drawPixmap(figureRect(game_.player()).topLeft(), figure_);
}

void BludiskoView::keyPressEvent(QKeyEvent* event)
{
    Direction d;
    switch (event->key()) {
    case Qt::Key_Left: d = Direction::Left; break;
    case Qt::Key_Right: d = Direction::Right; break;
    case Qt::Key_Up: d = Direction::Up; break;
    case Qt::Key_Down: d = Direction::Down; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // A held arrow walks on: every key repeat is a step.
    event->accept();
    if (onArrow)
        onArrow(d);
}

void BludiskoView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window that reaches off the screen has painted only what was on it: what a move brings
    // into view (or what it was before) is drawn now.
    const bool partlyHidden = visiblePart() != rect();
    if (partlyHidden || wasPartlyHidden_)
        update();
    wasPartlyHidden_ = partlyHidden;
}

// ---------------------------------------------------------------------------------------------
// The form

Bludisko::Bludisko(QString mazeFile)
    : Form(form::Bludisko), file_(mazeFile.isEmpty() ? dataFile(kMazeFileName) : std::move(mazeFile))
{
}

std::optional<Maze> Bludisko::readMaze() const
{
    MazeResult r = readMazeFile(QFile::encodeName(file_).toStdString());
    if (r)
        return std::move(r.maze);
    const QString text = kCannotOpen + QStringLiteral("\r\n") + problem(r) + QStringLiteral("\r\n\r\n")
        + kFileIs.arg(file_);
    dialogs().msgBox(text, vbExclamation, kCaption);
    return std::nullopt;
}

QWidget* Bludisko::createWindow()
{
    loaded_ = readMaze();
    if (!loaded_)
        return nullptr;
    auto* v = new BludiskoView(game_);
    v->setWindowTitle(kCaption);
    v->setWindowIcon(QIcon(picture(QStringLiteral("maze_icon"))));
    v->onArrow = [this](Direction d) { Form_KeyDown(d); };
    view_ = v;
    return v;
}

void Bludisko::onLoad()
{
    game_.start(std::move(*loaded_), clock().monotonicMs());
    loaded_.reset();
    view_->mazeChanged();
    view_->move(centredPosition(view_->size()));
    view_->setFocus();
}

void Bludisko::windowDestroyed()
{
    view_ = nullptr;
    loaded_.reset();
}

void Bludisko::Form_KeyDown(Direction d)
{
    const Step s = game_.move(d);
    if (!s.moved)
        return;
    if (view_)
        view_->figureMoved(s.from, s.to);
    if (s.won)
        won();
}

void Bludisko::won()
{
    const std::int64_t seconds = game_.wholeSeconds(clock().monotonicMs());
    const QPointer<BludiskoView> view = view_;
    const int answer = dialogs().msgBox(kWonPrompt.arg(seconds), vbYesNo, kWonTitle);
    if (!view)
        return; // the window went while the question was open
    if (answer == vbYes)
        playAgain();
    else
        forms().release(name());
}

void Bludisko::playAgain()
{
    std::optional<Maze> m = readMaze();
    if (!m) {
        forms().release(name());
        return;
    }
    game_.start(std::move(*m), clock().monotonicMs());
    view_->mazeChanged();
}

} // namespace kv::maze
