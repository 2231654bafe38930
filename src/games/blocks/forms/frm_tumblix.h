#pragma once
// The falling-blocks window "frmTumblix": the board, the next-piece preview, the score, line and
// level counters and the "&Menu". The rules and the loop live in blocks::Tumblix (one engine for
// the program run); the window forwards keys and menu commands to it and draws what it is handed.
#include "games/blocks/core/pieces.h"
#include "games/blocks/core/tumblix.h"
#include "platform/forms.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <array>

class QAction;
class QLabel;
class QMainWindow;

namespace kv {
class KeyAdapter;
class TickDriver;
} // namespace kv

namespace kv::blocks {

// The pictures of the blocks and the previews (what the original kept in a hidden picture store).
struct BlockPictures {
    std::array<QPixmap, kPieceTypes + 1> cells;    // by cell code; 0 is an empty cell, 16 x 16
    std::array<QPixmap, kPieceTypes + 1> previews; // by piece type 1..7, 96 x 64
    void load();
};

class FrmTumblix : public Form, public TumblixView {
public:
    FrmTumblix();
    ~FrmTumblix() override;

    // Menu commands.
    void mnuNewGame_Click();
    void mnuPause_Click();
    void mnuEndGame_Click();
    void mnuOptions_Click();
    void mnuExit_Click();

    // What the window shows (tests).
    QAction* mnuNewGame() const { return mnuNewGame_; }
    QAction* mnuPause() const { return mnuPause_; }
    QAction* mnuEndGame() const { return mnuEndGame_; }
    QAction* mnuOptions() const { return mnuOptions_; }
    QAction* mnuExit() const { return mnuExit_; }
    QLabel* lblScore() const { return lblScore_; }
    QLabel* lblLines() const { return lblLines_; }
    QLabel* lblLevel() const { return lblLevel_; }
    QLabel* picNext() const { return picNext_; }
    QWidget* picBoard() const { return picBoard_; }
    const QImage& buffer() const { return buffer_; }
    // Cells drawn into the buffer by the last drawBoard().
    int cellsDrawnLast() const { return cellsDrawnLast_; }

    // TumblixView
    void drawBoard(const Board& board) override;
    void showNext(int piece) override;
    void showScore(const std::string& text) override;
    void showLines(const std::string& text) override;
    void showLevel(const std::string& text) override;
    std::string caption() const override;
    void setCaption(const std::string& text) override;
    void gameEnded() override;

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void onUnload() override;
    void windowDestroyed() override;
    void closeRequested() override;
    void onMinimisedChanged(bool minimised) override;

private:
    bool keyPressed(int key);

    QPointer<QMainWindow> window_;
    QWidget* picBoard_ = nullptr;
    QLabel* picNext_ = nullptr;
    QLabel* lblScore_ = nullptr;
    QLabel* lblLines_ = nullptr;
    QLabel* lblLevel_ = nullptr;
    QAction* mnuNewGame_ = nullptr;
    QAction* mnuPause_ = nullptr;
    QAction* mnuEndGame_ = nullptr;
    QAction* mnuOptions_ = nullptr;
    QAction* mnuExit_ = nullptr;
    KeyAdapter* keys_ = nullptr;
    TickDriver* driver_ = nullptr;

    BlockPictures pictures_;
    // The off-screen board and the codes its cells show; a new window starts with an empty one.
    QImage buffer_;
    Board bufferShows_;
    int cellsDrawnLast_ = 0;
};

} // namespace kv::blocks
