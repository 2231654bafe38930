#pragma once
// The maze window "Bludisko": the maze drawn cell by cell from its data, the figure walked with
// the arrow keys, the time of the walk in the message at the finish. The rules live in
// maze::Game; the window forwards keys and draws what the game holds.
#include "games/maze/core/maze_game.h"
#include "platform/forms.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace kv::maze {

// Pixels of a cell's side and of the figure's picture.
constexpr int kCellPixels = 20;
constexpr int kFigurePixels = 32;

// The window's drawing: every paint is made from the game's maze, only where the window lies on
// a screen, so that even a maze far larger than the screen keeps no picture of itself.
class BludiskoView : public QWidget {
public:
    explicit BludiskoView(const Game& game);

    // The square of a cell, and the figure's box centred on it (reaching into the neighbours).
    static QRect cellRect(Cell c);
    static QRect figureRect(Cell c);

    // Sizes the window to the maze (its position stays) and draws it anew.
    void mazeChanged();
    // Repaints the figure's old and new boxes: the cells beneath come back as they are.
    void figureMoved(Cell from, Cell to);
    // The part of the window that lies on a screen, in the window's pixels.
    QRect visiblePart() const;

    std::function<void(Direction)> onArrow;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    const Game& game_;
    QPixmap figure_;
    bool wasPartlyHidden_ = true;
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

    QString file_;
    Game game_;
    std::optional<Maze> loaded_; // read by createWindow(), started by onLoad()
    QPointer<BludiskoView> view_;
};

} // namespace kv::maze
