#pragma once
// The sliding puzzle's rules behind its window: the board size, the shuffle button, presses on the
// tiles, the clock in the caption (a 1000 ms tick in virtual time, paused while the window is
// minimised), the three wave sounds and the record check. The window forwards its events here and
// draws what this class says; it keeps no rules of its own.
#include "games/puzzle/core/best_times.h"
#include "games/puzzle/core/board.h"
#include "platform/ticks.h"

#include <functional>
#include <optional>
#include <string>

namespace kv::puzzle {

// The wave files, in the program's folder.
inline constexpr const char* kTileMovedWave = "Zavid1.wav";
inline constexpr const char* kSolvedWave = "Zavid2.wav";
inline constexpr const char* kShuffledWave = "Zavid3.wav";

// What a press on a tile did.
struct Press {
    bool moved = false;  // a tile slid into the blank
    int movedTo = -1;    // where it stands now (the old blank), when it moved
    bool solved = false; // the board reads in order after the press
    bool record = false; // the time went into the list of best times
};

class Game {
public:
    struct Services {
        BestTimesStore* bestTimes = nullptr; // none: no time is ever stored
        // Asks the player's name for a new best time; nothing when cancelled.
        std::function<std::optional<std::string>()> askName;
        // Folder of the wave files (no trailing slash); empty: the file names alone.
        std::string soundFolder;
    };

    Game();
    explicit Game(Services services);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The window's load: reseeds the random generator and lays out the ordered 4 x 4 board.
    void Form_Load();
    // A size chosen in the list: a new ordered board unless it is the size shown.
    void cmbSize_Click(int n);
    // The shuffle button: shuffles a fresh or solved board, otherwise lays out a new ordered one.
    void cmdShuffle_Click();
    // A mouse press on the tile at `place`.
    Press cmdButton_MouseDown(int place);
    // The sound switch.
    void mnuSound_Click() { soundOn_ = !soundOn_; }
    // The window went to the task bar (true) or came back (false).
    void minimisedChanged(bool minimised);

    kv::Ticks& ticks() { return ticks_; }

    const Board& board() const { return board_; }
    int BoardSize() const { return boardSize_; }
    bool BoardInOrder() const { return boardInOrder_; }
    long long ElapsedSeconds() const { return elapsed_; }
    bool clockRunning() const { return ticks_.running(timer1_); }
    bool soundOn() const { return soundOn_; }
    // Seconds the caption shows ("Čas: 17 s"); nothing while it shows the game's name.
    std::optional<long long> captionSeconds() const { return captionSeconds_; }
    // The shuffle button offers a new game ("Nová hra") rather than a shuffle ("Zamiešať").
    bool offersNewGame() const { return offersNewGame_; }

    // Called after every change the window must draw (board, caption, button).
    void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

private:
    void NewBoard();
    void Shuffle();
    void Timer1_Timer();
    void PlayWave(const char* file);
    void notify();

    Services services_;
    kv::Ticks ticks_;
    kv::Ticks::Id timer1_ = 0;
    Board board_;
    int boardSize_ = 0;
    bool boardInOrder_ = true;
    long long elapsed_ = 0;
    bool clockWasRunning_ = false;
    bool soundOn_ = true;
    std::optional<long long> captionSeconds_;
    bool offersNewGame_ = false;
    std::function<void()> changed_;
};

} // namespace kv::puzzle
