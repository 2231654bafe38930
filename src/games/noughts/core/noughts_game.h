#pragma once
// Rules of noughts and crosses: the child ("X", always first) against the computer ("O").
// The window forwards clicks and drives tick(); everything the window shows is read back from here.
#include <array>
#include <cstdint>
#include <optional>

namespace kv::noughts {

enum class Mark : std::uint8_t { Empty, X, O };

// How a game ended, from the child's side.
enum class Ending { Lost, Won, Draw };

// The computer's reply waiting for the next tick.
enum class Reply { None, Rules, Random };

struct Line {
    int a, b, c;
};

// The eight lines of three, in the order every check walks them; cell index = row * 3 + column.
inline constexpr std::array<Line, 8> kLines{{
    {0, 1, 2}, {3, 4, 5}, {6, 7, 8}, // rows from the top
    {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, // columns from the left
    {0, 4, 8}, {2, 4, 6},            // diagonals from the top left and from the top right
}};

class Game {
public:
    static constexpr int kCells = 9;

    // A fresh window: empty board, the child to move, counters at 0.
    Game() = default;

    // The child's move on a cell (0..8). Taken only on an empty cell while it is the child's turn
    // and no result is set; returns whether it was taken. A taken move leaves a reply pending.
    bool play(int cell);

    // "Nová hra": empty board, strokes hidden, pending reply dropped, the child to move. Counters stay.
    void newGame();

    // One round of the window's ticks, always in this order: the result check, the pending computer
    // move, the end of game. Returns the ending on the tick that ends the game (counters already
    // updated); the window then shows its message.
    std::optional<Ending> tick();

    // Whether a tick would change anything: a board not yet checked, a pending reply, or a result
    // not yet ended. The window keeps ticking while this holds and stops when it does not.
    bool tickDue() const;

    Mark cell(int index) const { return cells_.at(static_cast<std::size_t>(index)); }
    // Whose move: X (the child), O (the computer), Empty once the game has ended.
    Mark turn() const { return turn_; }
    bool XWon() const { return result_ == Result::XWon; }
    bool OWon() const { return result_ == Result::OWon; }
    bool Draw() const { return result_ == Result::Draw; }
    bool strokeShown(int line) const { return strokes_.at(static_cast<std::size_t>(line)); }
    // The move counter: 1 before the child's first move, 2 more after each of the child's moves.
    int moveCounter() const { return moveCounter_; }
    Reply pendingReply() const { return reply_; }
    int wins() const { return wins_; }
    int losses() const { return losses_; }

private:
    enum class Result { None, XWon, OWon, Draw };

    void scheduleReply();
    void checkResult();
    void ruleMove();
    void randomMove();
    std::optional<Ending> endOfGame();
    void place(int index, Mark mark);

    std::array<Mark, kCells> cells_{};
    std::array<bool, kLines.size()> strokes_{};
    Mark turn_ = Mark::X;
    Result result_ = Result::None;
    int moveCounter_ = 1;
    Reply reply_ = Reply::None;
    // The result check and the end of game run from load until the game ends.
    bool checking_ = true;
    bool ending_ = true;
    // The board changed since the last result check.
    bool unchecked_ = false;
    int wins_ = 0;
    int losses_ = 0;
};

} // namespace kv::noughts
