#pragma once
// The falling-blocks game ("Stavix") as plain C++: the board with the falling piece written into
// it, the piece operations, row removal, levels and points, and the game loop.
//
// The loop is a resumable state machine on virtual time (kv::Ticks): a game runs from StartGame()
// until it has to wait (between two gravity steps, or 0.1 s in the row-removal animation), then
// returns; the wait's tick, a key or a menu command carries it on. The semantics of a wait:
//  - it ends when its time is up; a pause holds it but does not lengthen it;
//  - Down (a drop) and the end of the game end it at once; a drop then runs whole, with its row
//    removal, before anything else is handled, so keys pressed meanwhile act on the next piece;
//  - while it lasts the music is started again every 150 s (sounds on), paused or not.
// The window shows what the engine hands to its TumblixView; without a view the game still runs.
//
// One engine lives for the whole program run (tumblix()): its state and options outlive the game
// window, which is unloaded and released whenever the child leaves it.
#include "platform/ticks.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kv::blocks {

constexpr int kColumns = 10;
constexpr int kRows = 18;

// Cell codes: 0 empty, 1..7 a block of that piece type. Cells are (column, row) from (1, 1).
class Board {
public:
    std::int16_t at(int column, int row) const { return cells_[index(column, row)]; }
    void set(int column, int row, std::int16_t code) { cells_[index(column, row)] = code; }
    static bool inside(int column, int row) { return column >= 1 && column <= kColumns && row >= 1 && row <= kRows; }
    void clear() { cells_.fill(0); }
    bool operator==(const Board&) const = default;

private:
    static std::size_t index(int column, int row) { return std::size_t((column - 1) * kRows + (row - 1)); }
    std::array<std::int16_t, kColumns * kRows> cells_{};
};

struct GameState {
    Board board;
    int lines = 0;     // rows removed in this game
    int piece = 0;     // type of the falling piece, 1..7
    int nextPiece = 0; // type of the piece that comes next
    int pieceX = 0;    // reference cell of the falling piece
    int pieceY = 0;
    int orientation = 0; // 1..4
    std::int64_t score = 0;
    int level = 0;
    bool gameRunning = false;
};

// Key codes the game answers to (the keyboard's virtual-key numbers).
enum KeyCode : int { vbKeyClear = 12, vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40, vbKeyP = 80 };

// Captions the wait gives the game window.
inline constexpr const char* kPauseCaption = "Kvadrik - hra Stavix : Pauza";
inline constexpr const char* kRunCaption = "Kvadrik - hra Stavix";

// What the game window does for the engine. Texts are UTF-8.
class TumblixView {
public:
    virtual ~TumblixView() = default;
    // Brings the board on screen up to `board`: only cells that differ from what is shown are drawn.
    virtual void drawBoard(const Board& board) = 0;
    // The preview of the piece that comes next (1..7).
    virtual void showNext(int piece) = 0;
    virtual void showScore(const std::string& text) = 0;
    virtual void showLines(const std::string& text) = 0;
    virtual void showLevel(const std::string& text) = 0;
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& text) = 0;
    // The game is over: New Game comes back, Pause and End Game go.
    virtual void gameEnded() = 0;
};

class Tumblix {
public:
    Tumblix();
    Tumblix(const Tumblix&) = delete;
    Tumblix& operator=(const Tumblix&) = delete;

    // --- state (read by tests and the window) ---
    GameState Game;
    bool Landed = false;   // the falling piece has settled; keys no longer move it
    bool GameOver = false; // ends the loop
    bool Dropping = false; // Down was pressed for this piece
    bool Paused = false;
    double StepDelay = 0.0; // seconds between two gravity steps
    int DropStartY = 0;     // pieceY when Down was pressed, 0 = none

    // --- options (the options dialog sets them; never read back from a file) ---
    std::optional<int> StartingLevel; // 0..9; unset until the options are first confirmed
    bool FillLines = false;
    bool PlaySounds = false;

    // Where the wave files and the tune lie (the program's data folder), without a trailing slash.
    void setDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    std::string soundPath(const std::string& name) const;
    std::string musicPath() const { return soundPath("Stavix.mid"); }

    // The window that shows the game; nullptr when there is none.
    // The window shows itself to the engine; with sounds on, the synth gets ready meanwhile.
    void setView(TumblixView* view);
    TumblixView* view() const { return view_; }

    // Virtual time: the window feeds it through a TickDriver, a test through advance().
    Ticks& ticks() { return ticks_; }

    // --- rules ---
    // Writes the new piece (orientation 1 at pieceX, pieceY) into the board; a cell it finds taken
    // ends the game, and the piece overwrites it all the same.
    void SpawnPiece();
    // One row down; a refused step lands the piece. Plays the landing or the step sound.
    void MovePieceDown();
    void MovePieceLeft();
    void MovePieceRight();
    void RotatePiece();
    // Sets up a new game and runs it up to its first wait (the New Game command).
    void StartGame();

    // --- what the window hands over ---
    // A key of the game window; true when it is one of the game's keys (used or ignored).
    bool KeyDown(int keyCode);
    void TogglePause();    // "&Pauza"
    void EndGame();        // "&Koniec Hry"
    void PauseIfRunning(); // the options open, or the window comes back from minimised
    void OptionsClosed();  // the options may have switched sounds on or off
    // The window goes: a running game ends at once (its music closed), the view is dropped.
    void WindowClosing();

    bool waiting() const { return waiting_; }
    // What a game-over in progress has to finish: true while a game runs.
    bool running() const { return Game.gameRunning; }
    // Whether the tune is open (started and not yet closed).
    bool musicOpen() const { return musicOpen_; }

private:
    enum class Step { Idle, PassStart, Vanished, Collapse, Collapsed, PassEnd, PassDone };

    void run();
    void poke();
    bool WaitSeconds(double seconds); // false: the wait goes on, run() is called when it ends
    bool waitGoesOn();
    void musicCheck();
    void scheduleWait();
    void endWait(bool restoreCaption);

    void placeNextPiece();
    void startRemoval();
    void finishRemoval();
    void endOfGame();
    bool movePiece(int dx, int dy, int newOrientation);

    void DrawBoard();
    void PlayWave(const char* name);
    void closeMusic();
    void prepareMusic();
    void showLabels();
    void showScore();
    static int drawPiece();

    TumblixView* view_ = nullptr;
    std::string dataFolder_ = ".";
    Ticks ticks_;
    Ticks::Id waitTick_;
    Ticks::Id musicTick_;

    Step next_ = Step::Idle;
    bool inRun_ = false;
    bool waiting_ = false;
    std::int64_t waitStart_ = 0;
    std::int64_t waitMs_ = 0;
    std::optional<std::int64_t> musicStart_; // virtual ms; unset until the tune first starts
    bool musicOpen_ = false;

    // Row removal in progress.
    std::array<bool, kRows + 1> full_{}; // by row, 1..18
    int fullCount_ = 0;
    int examined_ = 0;
};

// The program's one engine, made at first use.
Tumblix& tumblix();
// Tests: a fresh engine in its place (no window may be open).
void resetTumblix();

// Level of the options dialog's box: a number from 0 to 9 passes.
enum class LevelCheck { Ok, NotANumber, OutOfRange };
LevelCheck checkStartingLevel(const std::string& text);
// The option file as written: section "Tumblix32" and its four keys, CR LF line ends.
std::string optionsFileBytes(std::optional<int> startingLevel, bool fillLines, bool playSounds);
// Writes "Tumblix32.ini" into the user's configuration folder, replacing it in one step.
bool SaveSettings(const Tumblix& game);

} // namespace kv::blocks
