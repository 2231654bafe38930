/*
 * Runs the maze window. Bludisko reads the maze file in createWindow(), starts the Game in
 * onLoad() and sizes a MazeView to the room the screen leaves. BludiskoView only reads those two
 * objects and draws the maze, the finish and the figure from them. An arrow key goes from
 * keyPressEvent through onArrow to Form_KeyDown, which moves the game, lets the view follow and
 * asks the window to scroll and repaint the figure's two boxes. At the finish the time is shown,
 * and the file is then either read again for a new walk or the form is released.
 */
#include "games/maze/forms/bludisko.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/ui.h"

#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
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

// None and any value not listed fall through to the unreadable text, so the message always gets a
// second line.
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

QRect toRect(const PixelRect& r) { return QRect(r.x, r.y, r.width, r.height); }

} // namespace

// ---------------------------------------------------------------------------------------------
// The drawing

BludiskoView::BludiskoView(const Game& game, const MazeView& view)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      game_(game), view_(view), figure_(picture(QStringLiteral("maze_figure")))
{
    setObjectName(QStringLiteral("Bludisko"));
    // Every pixel is painted from the maze: nothing to clear first, and a scroll moves what is
    // drawn and paints only the strip it uncovers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
}

// Shifts by the shown part's corner: with the view at x 40, a maze box at x 60 lands at window x
// 20.
QRect BludiskoView::onWindow(const PixelRect& r) const
{
    return toRect(r).translated(-view_.shown().x, -view_.shown().y);
}

void BludiskoView::mazeChanged()
{
    // The fixed size follows the shown part, so the window cannot be resized beyond what the view
    // describes.
    setFixedSize(view_.shown().width, view_.shown().height);
    update();
}

void BludiskoView::figureMoved(Cell from, Cell to, QPoint scrolled)
{
    // The view's corner moved by `scrolled`, so the pixels move the opposite way: a view 20 pixels
    // further right shifts the drawing 20 left, and only the uncovered strip gets a paint event.
    if (!scrolled.isNull())
        scroll(-scrolled.x(), -scrolled.y());
    // A figure box is 32 pixels around a 20-pixel cell, offset by -6, so repainting whole boxes
    // also restores the 6-pixel fringe the old figure left on neighbouring cells.
    update(onWindow(figureRect(from)));
    update(onWindow(figureRect(to)));
}

void BludiskoView::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect() & rect();
    if (area.isEmpty())
        return;
    const Maze& m = game_.maze();
    const QPoint origin(view_.shown().x, view_.shown().y);
    QPainter p(this);
    p.translate(-origin);
    // From here on in the maze's own pixels.
    const QRect part = area.translated(origin);
    // Everything starts as path; walls, then the finish, then the figure are painted over it.
    p.fillRect(part, kPathColour);

    // Cells are 1-based: a part whose top is 45 gives row 45/20+1 = 3, which covers y 40 to 59.
    // QRect's bottom and right are inclusive, so a part ending at y 59 stays in row 3.
    const int firstRow = std::max(1, part.top() / kCellPixels + 1);
    const int lastRow = std::min(m.rows(), part.bottom() / kCellPixels + 1);
    const int firstCol = std::max(1, part.left() / kCellPixels + 1);
    const int lastCol = std::min(m.cols(), part.right() / kCellPixels + 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        // Walls side by side in one fill.
        for (int c = firstCol; c <= lastCol; ++c) {
            if (m.isOpen({r, c}))
                continue;
            int end = c;
            // The run grows over closed cells up to lastCol and is filled at once; setting c to
            // end then skips the loop past it.
            while (end < lastCol && !m.isOpen({r, end + 1}))
                ++end;
            p.fillRect(QRect((c - 1) * kCellPixels, (r - 1) * kCellPixels, (end - c + 1) * kCellPixels, kCellPixels),
                       kWallColour);
            c = end;
        }
    }
    if (m.contains(m.finish) && toRect(cellRect(m.finish)).intersects(part))
        p.fillRect(toRect(cellRect(m.finish)), kFinishColour);
    // The pixmap is drawn at the box's corner, so it reaches into the neighbouring cells.
    if (game_.started() && m.contains(game_.player()) && toRect(figureRect(game_.player())).intersects(part))
        p.drawPixmap(toRect(figureRect(game_.player())).topLeft(), figure_);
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

// ---------------------------------------------------------------------------------------------
// The form

Bludisko::Bludisko(QString mazeFile)
    : Form(form::Bludisko), file_(mazeFile.isEmpty() ? dataFile(kMazeFileName) : std::move(mazeFile))
{}

std::optional<Maze> Bludisko::readMaze() const
{
    MazeResult r = readMazeFile(QFile::encodeName(file_).toStdString());
    if (r)
        return std::move(r.maze);
    const QString text =
        kCannotOpen + QStringLiteral("\r\n") + problem(r) + QStringLiteral("\r\n\r\n") + kFileIs.arg(file_);
    dialogs().msgBox(text, vbExclamation, kCaption);
    return std::nullopt;
}

QWidget* Bludisko::createWindow()
{
    // The maze is read before any widget exists; a null return means the form gets no window, and
    // the message box has already been shown.
    loaded_ = readMaze();
    if (!loaded_)
        return nullptr;
    auto* v = new BludiskoView(game_, shown_);
    v->setWindowTitle(kCaption);
    v->setWindowIcon(QIcon(picture(QStringLiteral("maze_icon"))));
    v->onArrow = [this](Direction d) { Form_KeyDown(d); };
    view_ = v;
    return v;
}

QMargins Bludisko::frame() const
{
    QMargins given;
    if (const QWindow* w = view_->windowHandle())
        given = w->frameMargins();
    // Each side takes the larger of the window system's margin and the allowance. A window not yet
    // shown reports zero margins, so it is still placed with room for its frame.
    return QMargins(std::max(given.left(), kFrameAllowance.left()), std::max(given.top(), kFrameAllowance.top()),
                    std::max(given.right(), kFrameAllowance.right()),
                    std::max(given.bottom(), kFrameAllowance.bottom()));
}

QRect Bludisko::available() const
{
    const QScreen* s = view_->screen();
    // Without a screen, a rectangle at the origin of screenSize() is used.
    return s ? s->availableGeometry() : QRect(QPoint(), screenSize());
}

QSize Bludisko::roomOnScreen() const { return available().size().shrunkBy(frame()); }

void Bludisko::showMaze()
{
    const QSize room = roomOnScreen();
    const Maze& m = game_.maze();
    // The view is reset around the start cell, where game_.start() has just put the figure.
    shown_.reset(m.rows(), m.cols(), room.width(), room.height(), game_.player());
    view_->mazeChanged();
}

void Bludisko::onLoad()
{
    game_.start(std::move(*loaded_), clock().monotonicMs());
    loaded_.reset();
    showMaze();
    if (shown_.whole()) {
        view_->move(centredPosition(view_->size()));
    } else {
        // A window the screen limits lies in the middle of the screen's free area, frame and all.
        const QRect area = available();
        const QSize outer = view_->size().grownBy(frame());
        // Centring the framed size: an area 1920 wide and an outer width of 1016 put the window's
        // left at area.left() + 452.
        view_->move(area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2));
    }
    view_->setFocus();
}

void Bludisko::windowDestroyed()
{
    // The widget is gone, so later keys and a new load must not reach it, and a maze read but not
    // yet started is dropped.
    view_ = nullptr;
    loaded_.reset();
}

void Bludisko::Form_KeyDown(Direction d)
{
    const Step s = game_.move(d);
    if (!s.moved)
        return;
    const PixelRect before = shown_.shown();
    // The scroll passed on is the shown corner after follow() minus the corner before it; it is
    // zero when follow() did not move the view.
    shown_.follow(s.to);
    if (view_)
        view_->figureMoved(s.from, s.to, QPoint(shown_.shown().x - before.x, shown_.shown().y - before.y));
    if (s.won)
        won();
}

void Bludisko::won()
{
    const std::int64_t seconds = game_.wholeSeconds(clock().monotonicMs());
    // The pointer is copied into a guarded one before the modal question, so that a non-null value
    // afterwards shows the window survived the dialog.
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
    // A file that no longer reads ends the form after its message box.
    if (!m) {
        forms().release(name());
        return;
    }
    game_.start(std::move(*m), clock().monotonicMs());
    showMaze();
    if (!shown_.whole()) {
        // The window stays where it is, unless the screen's free area would no longer hold it.
        const QRect area = available();
        const QRect outer(view_->pos(), view_->size().grownBy(frame()));
        // area.right()+1 minus the width is the largest left edge that keeps the frame inside: an
        // area spanning 0..1919 and an outer width of 1016 allow x up to 904.
        const int x = std::clamp(outer.x(), area.left(), area.right() + 1 - outer.width());
        const int y = std::clamp(outer.y(), area.top(), area.bottom() + 1 - outer.height());
        if (QPoint(x, y) != outer.topLeft())
            view_->move(x, y);
    }
}

} // namespace kv::maze
