#pragma once
// The maze window "Bludisko": the maze drawn cell by cell from its data, the figure walked with
// the arrow keys, the time of the walk in the message at the finish. The rules live in
// maze::Game and what the window shows of the maze in maze::MazeView; the window forwards keys and
// draws what they hold.
#include "games/maze/core/maze_game.h"
#include "games/maze/core/maze_view.h"
#include "platform/forms.h"

#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace kv::maze {

// The room a window's frame is given on the screen before the window system tells its own.
inline const QMargins kFrameAllowance(8, 40, 8, 8);

// The window's drawing: every paint is made from the game's maze, the part the view shows.
class BludiskoView : public QWidget {
public:
    BludiskoView(const Game& game, const MazeView& view);

    // Sizes the window to the part of the maze shown (its position stays) and draws it anew.
    void mazeChanged();
    // Repaints the figure's old and new boxes: the cells beneath come back as they are. `scrolled`:
    // the part shown moved first, by this many pixels.
    void figureMoved(Cell from, Cell to, QPoint scrolled);
    // A box of the maze's pixels in the window's pixels.
    QRect onWindow(const PixelRect& r) const;

    std::function<void(Direction)> onArrow;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const Game& game_;
    const MazeView& view_;
    QPixmap figure_;
};

class Bludisko : public Form {
public:
    // `mazeFile` empty: "bludisko.txt" beside the program.
    explicit Bludisko(QString mazeFile = QString());

    const Game& game() const { return game_; }
    const QString& mazeFile() const { return file_; }

    // Event handler: an arrow key.
    void Form_KeyDown(Direction d);

protected:
    // Reads the maze before there is a window: a file that cannot be played gives its message and
    // no window at all.
    QWidget* createWindow() override;
    void onLoad() override;
    void windowDestroyed() override;

private:
    // The maze from the file, or its message box and nothing.
    std::optional<Maze> readMaze() const;
    // The finish: the time, the question, a new game or the end.
    void won();
    void playAgain();
    // The screen's free area (without panels), where the window and its frame must lie.
    QRect available() const;
    // The largest inner size the window may take on its screen, its frame kept on the screen too.
    QSize roomOnScreen() const;
    // The frame the window system gives the window, or what it is expected to give.
    QMargins frame() const;
    // The part shown set up for the maze just started; the window sized to it.
    void showMaze();

    QString file_;
    Game game_;
    MazeView shown_;
    std::optional<Maze> loaded_; // read by createWindow(), started by onLoad()
    QPointer<BludiskoView> view_;
};

} // namespace kv::maze
