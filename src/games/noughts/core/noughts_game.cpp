#include "games/noughts/core/noughts_game.h"

#include "platform/rnd.h"

#include <algorithm>

namespace kv::noughts {
namespace {

struct Rule {
    int a, b, target;
};

// For each line p < q < r, in line order: (p, q -> r), (p, r -> q), (q, r -> p). The order alone
// decides between blocking and winning.
constexpr std::array<Rule, 24> makeRules()
{
    std::array<Rule, 24> rules{};
    std::size_t n = 0;
    for (const Line& l : kLines) {
        rules[n++] = {l.a, l.b, l.c};
        rules[n++] = {l.a, l.c, l.b};
        rules[n++] = {l.b, l.c, l.a};
    }
    return rules;
}

constexpr std::array<Rule, 24> kRules = makeRules();

} // namespace

bool Game::play(int index)
{
    if (index < 0 || index >= kCells)
        return false;
    if (cell(index) != Mark::Empty || turn_ != Mark::X || result_ != Result::None)
        return false;
    place(index, Mark::X);
    turn_ = Mark::O;
    scheduleReply();
    moveCounter_ += 2;
    return true;
}

void Game::scheduleReply()
{
    // The answers to the child's first and second moves are random, the later ones follow the rules.
    if (moveCounter_ < 4)
        reply_ = Reply::Random;
    else if (moveCounter_ >= 5)
        reply_ = Reply::Rules;
}

void Game::newGame()
{
    cells_.fill(Mark::Empty);
    strokes_.fill(false);
    moveCounter_ = 1;
    checking_ = true;
    reply_ = Reply::None;
    ending_ = true;
    result_ = Result::None;
    turn_ = Mark::X;
    unchecked_ = false;
}

std::optional<Ending> Game::tick()
{
    if (checking_)
        checkResult();
    switch (reply_) {
    case Reply::Rules: ruleMove(); break;
    case Reply::Random: randomMove(); break;
    case Reply::None: break;
    }
    return ending_ ? endOfGame() : std::nullopt;
}

bool Game::tickDue() const
{
    return reply_ != Reply::None || (checking_ && unchecked_) || (ending_ && result_ != Result::None);
}

void Game::checkResult()
{
    unchecked_ = false;
    // Every line is tested, so one move that completes two lines shows both strokes.
    for (std::size_t k = 0; k < kLines.size(); ++k) {
        const Line& l = kLines[k];
        if (cell(l.a) == Mark::X && cell(l.b) == Mark::X && cell(l.c) == Mark::X) {
            result_ = Result::XWon;
            strokes_[k] = true;
        }
    }
    for (std::size_t k = 0; k < kLines.size(); ++k) {
        const Line& l = kLines[k];
        if (cell(l.a) == Mark::O && cell(l.b) == Mark::O && cell(l.c) == Mark::O) {
            result_ = Result::OWon;
            strokes_[k] = true;
        }
    }
    const bool full = std::none_of(cells_.begin(), cells_.end(), [](Mark m) { return m == Mark::Empty; });
    if (full && result_ != Result::XWon && result_ != Result::OWon)
        result_ = Result::Draw;
}

void Game::ruleMove()
{
    // A result found by the check stops the reply; the end of game switches it off.
    if (result_ != Result::None)
        return;
    for (const Rule& rule : kRules) {
        if (cell(rule.target) != Mark::Empty)
            continue;
        const Mark a = cell(rule.a);
        const Mark b = cell(rule.b);
        const bool block = a == Mark::X && b == Mark::X && turn_ == Mark::O;
        const bool win = a == Mark::O && b == Mark::O;
        if (block || win) {
            place(rule.target, Mark::O);
            turn_ = Mark::X;
            reply_ = Reply::None;
            return;
        }
    }
    // No rule holds: a random answer on the next tick.
    reply_ = Reply::Random;
}

void Game::randomMove()
{
    // One draw picks among the empty cells alone, so every empty cell is equally likely and the move
    // never has to draw again.
    const auto empty = static_cast<int>(std::count(cells_.begin(), cells_.end(), Mark::Empty));
    if (empty == 0) {
        reply_ = Reply::None;
        return;
    }
    kv::Randomize();
    const int pick = std::min(static_cast<int>(empty * static_cast<double>(kv::Rnd())), empty - 1);
    int seen = 0;
    for (int i = 0; i < kCells; ++i) {
        if (cell(i) != Mark::Empty)
            continue;
        if (seen++ == pick) {
            place(i, Mark::O);
            break;
        }
    }
    turn_ = Mark::X;
    reply_ = Reply::None;
}

std::optional<Ending> Game::endOfGame()
{
    std::optional<Ending> ending;
    if (result_ == Result::OWon)
        ending = Ending::Lost;
    else if (result_ == Result::XWon)
        ending = Ending::Won;
    else if (result_ == Result::Draw)
        ending = Ending::Draw;
    if (!ending)
        return std::nullopt;
    checking_ = false;
    reply_ = Reply::None;
    ending_ = false;
    if (*ending == Ending::Lost)
        ++losses_;
    else if (*ending == Ending::Won)
        ++wins_;
    turn_ = Mark::Empty;
    return ending;
}

void Game::place(int index, Mark mark)
{
    cells_[static_cast<std::size_t>(index)] = mark;
    unchecked_ = true;
}

} // namespace kv::noughts
