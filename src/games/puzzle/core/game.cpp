/*
 * Runs the puzzle's rules: each window event lands on one of these handlers, which change the
 * board, the clock and the flags, then call notify so the window redraws from the getters. The
 * clock is a 1000 ms entry in ticks_. A shuffle starts it; a new board, a solve or minimising
 * stops it. Each tick adds one second to elapsed_ and to the caption.
 */
#include "games/puzzle/core/game.h"

#include "platform/audio/wave_player.h"
#include "platform/rnd.h"

namespace kv::puzzle {

Game::Game() : Game(Services{}) {}

Game::Game(Services services) : services_(std::move(services))
{
    // The tick is registered once here; later code only starts and stops it through timer1_.
    timer1_ = ticks_.add("clock", 1000, [this] { Timer1_Timer(); });
}

void Game::Form_Load()
{
    Randomize();
    soundOn_ = true;
    clockWasRunning_ = false;
    boardSize_ = 0; // every load lays out its board, whatever size the last visit had
    cmbSize_Click(kDefaultSize);
}

void Game::cmbSize_Click(int n)
{
    // Sizes outside 3..7 and the shown size are ignored, so picking the current size keeps a
    // shuffled board.
    if (n < kMinSize || n > kMaxSize || n == boardSize_)
        return;
    boardSize_ = n;
    NewBoard();
}

void Game::NewBoard()
{
    captionSeconds_.reset();
    elapsed_ = 0;
    ticks_.stop(timer1_);
    boardInOrder_ = true;
    board_ = Board(boardSize_);
    offersNewGame_ = false;
    notify();
}

void Game::Shuffle()
{
    board_.shuffle();
    offersNewGame_ = true;
    boardInOrder_ = false;
    ticks_.start(timer1_);
    notify();
}

void Game::cmdShuffle_Click()
{
    if (boardInOrder_)
        Shuffle();
    else
        NewBoard();
    PlayWave(kShuffledWave);
}

Press Game::cmdButton_MouseDown(int place)
{
    Press press;
    const int oldBlank = board_.blankIndex();
    if (board_.moveTile(place)) {
        press.moved = true;
        press.movedTo = oldBlank;
        PlayWave(kTileMovedWave);
    }
    boardInOrder_ = board_.inOrder();
    if (boardInOrder_) {
        press.solved = true;
        // A press on a never-shuffled board that moves nothing still reads as solved, but the
        // clock is off: no sound, and elapsed_ 0 fails beatsBest, so no record.
        if (clockRunning())
            PlayWave(kSolvedWave);
        ticks_.stop(timer1_);
        // The last move is on the board before the name box opens over it.
        notify();
        if (services_.bestTimes)
            press.record = checkHighScore(*services_.bestTimes, boardSize_, elapsed_, services_.askName);
        elapsed_ = 0;
        offersNewGame_ = false;
    } else {
        offersNewGame_ = true;
    }
    notify();
    return press;
}

void Game::minimisedChanged(bool minimised)
{
    if (minimised) {
        // Only a game whose clock was running resumes when the window comes back.
        clockWasRunning_ = clockRunning();
        ticks_.stop(timer1_);
    } else if (clockWasRunning_) {
        ticks_.start(timer1_);
    }
}

void Game::Timer1_Timer()
{
    ++elapsed_;
    captionSeconds_ = elapsed_;
    notify();
}

void Game::PlayWave(const char* file)
{
    if (!soundOn_)
        return;
    const std::string path = services_.soundFolder.empty() ? std::string(file)
                                                           : services_.soundFolder + "/" + file;
    wavePlayer().play(path, WaveFallback::Silent);
}

void Game::notify()
{
    if (changed_)
        changed_();
}

} // namespace kv::puzzle
