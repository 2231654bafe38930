/*
 * Checks the noughts and crosses Game, in which the child plays X through play and the computer's
 * O reply is left pending and made by later calls to tick. The first two replies of a game, and
 * any reply no rule can give, pick an empty cell from a draw; the rest follow the rule table in
 * order. The play helper clicks a cell and runs ticks until none is due, giving each tick a
 * ScriptedDraws that holds one draw only when a random reply is pending. A tick that ends the game
 * returns its Ending, and the win and loss counters survive newGame.
 */
#include "games/noughts/core/noughts_game.h"
#include "platform/rnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using kv::noughts::Ending;
using kv::noughts::Game;
using kv::noughts::Mark;
using kv::noughts::Reply;

namespace {

// Passed to play when no random reply is expected.
constexpr int kNone = -1;

std::vector<int> emptyCells(const Game& g)
{
    // Ascending cell order, the same order the random reply shares [0, 1) out in.
    std::vector<int> cells;
    for (int i = 0; i < Game::kCells; ++i)
        if (g.cell(i) == Mark::Empty)
            cells.push_back(i);
    return cells;
}

// The draw that makes a random answer pick `cell`: the middle of its share of [0, 1).
float drawPicking(const Game& g, int cell)
{
    const std::vector<int> empty = emptyCells(g);
    const auto it = std::find(empty.begin(), empty.end(), cell);
    if (it == empty.end()) {
        // A cell that is not empty cannot be picked, so the test fails and 0 is returned to let it
        // go on.
        ADD_FAILURE() << "cell " << cell << " is not empty";
        return 0.0f;
    }
    // Empty cell number i of n owns [i/n, (i+1)/n); its middle keeps clear of rounding at the
    // edges. With X on 4 the empty cells are 0,1,2,3,5,6,7,8, so cell 5 is index 4 and gets 4.5 /
    // 8 = 0.5625.
    return (static_cast<float>(it - empty.begin()) + 0.5f) / static_cast<float>(empty.size());
}

int count(const Game& g, Mark mark)
{
    int n = 0;
    for (int i = 0; i < Game::kCells; ++i)
        n += g.cell(i) == mark;
    return n;
}

std::vector<int> shownStrokes(const Game& g)
{
    std::vector<int> shown;
    // Strokes are numbered 0 to 7, one per line; the tests below expect the top row as 0, the left
    // column as 3 and the 2-4-6 diagonal as 7.
    for (int k = 0; k < 8; ++k)
        if (g.strokeShown(k))
            shown.push_back(k);
    return shown;
}

// The child plays `cell`, then the ticks run until nothing is due. A random answer, when one comes,
// takes `randomAnswer`; kNone says no random answer is expected. Returns the endings seen.
std::vector<Ending> play(Game& g, int cell, int randomAnswer = kNone)
{
    EXPECT_TRUE(g.play(cell)) << "click on " << cell;
    std::vector<Ending> endings;
    bool answeredRandomly = false;
    // The guard of ten ticks keeps a reply that never settles from looping forever; the check
    // after the loop then fails.
    for (int guard = 0; g.tickDue() && guard < 10; ++guard) {
        std::vector<float> draws;
        if (g.pendingReply() == Reply::Random) {
            EXPECT_NE(randomAnswer, kNone) << "unexpected random answer after " << cell;
            draws.push_back(drawPicking(g, randomAnswer));
            answeredRandomly = true;
        }
        // A fresh script per tick holds a draw only when a random reply is pending, so
        // usedUpExactly fails if a rule reply draws or a random one does not.
        kv::ScriptedDraws script(draws);
        if (const auto ending = g.tick())
            endings.push_back(*ending);
        EXPECT_TRUE(script.usedUpExactly());
    }
    EXPECT_FALSE(g.tickDue());
    // The random reply must have happened and put O on the chosen cell.
    if (randomAnswer != kNone) {
        EXPECT_TRUE(answeredRandomly) << "expected a random answer after " << cell;
        EXPECT_EQ(g.cell(randomAnswer), Mark::O);
    }
    return endings;
}

} // namespace

TEST(NoughtsGame, OpensWithTheChildToMoveOnAnEmptyBoard)
{
    Game g;
    EXPECT_EQ(emptyCells(g).size(), 9u);
    EXPECT_EQ(g.turn(), Mark::X);
    EXPECT_EQ(g.moveCounter(), 1);
    EXPECT_FALSE(g.XWon() || g.OWon() || g.Draw());
    EXPECT_TRUE(shownStrokes(g).empty());
    EXPECT_FALSE(g.tickDue());
    EXPECT_EQ(g.wins(), 0);
    EXPECT_EQ(g.losses(), 0);
}

TEST(NoughtsGame, TakenMovePlacesXAndLeavesTheReplyPending)
{
    Game g;
    ASSERT_TRUE(g.play(4));
    EXPECT_EQ(g.cell(4), Mark::X);
    EXPECT_EQ(g.turn(), Mark::O);
    EXPECT_EQ(g.pendingReply(), Reply::Random);
    // moveCounter starts at 1 and rises by two with each accepted click, before the reply: 3 here,
    // 5 after two rounds, 11 after the fifth cross.
    EXPECT_EQ(g.moveCounter(), 3);
    EXPECT_EQ(count(g, Mark::O), 0);
    EXPECT_TRUE(g.tickDue());
}

TEST(NoughtsGame, FirstTwoAnswersAreRandomEvenAgainstTwoInALine)
{
    Game g;
    play(g, 0, 8);
    // X on 0 and 1 threatens 2, but the second reply is still random and takes 5.
    play(g, 1, 5); // a rule would block at 2
    EXPECT_EQ(g.cell(2), Mark::Empty);
    EXPECT_EQ(g.turn(), Mark::X);
    EXPECT_EQ(g.moveCounter(), 5);
}

TEST(NoughtsGame, EarlierBlockingRuleBeatsLaterWinningRule)
{
    Game g;
    play(g, 0, 3);
    play(g, 1, 4);
    // X 0 1 8, O 3 4: blocking at 2 comes before winning at 5 in the table.
    EXPECT_TRUE(play(g, 8).empty());
    // The blocking rule fills 2 and leaves 5 empty, so O passes up its own win on that turn.
    EXPECT_EQ(g.cell(2), Mark::O);
    EXPECT_EQ(g.cell(5), Mark::Empty);
    EXPECT_EQ(g.turn(), Mark::X);
}

TEST(NoughtsGame, LastRuleCompletesTheDiagonalAndTheChildLoses)
{
    Game g;
    play(g, 0, 4);
    play(g, 5, 6);
    // X 0 5 7, O 4 6: only (4, 6 -> 2) holds.
    const auto endings = play(g, 7);
    EXPECT_EQ(g.cell(2), Mark::O);
    // O completing 2-4-6 ends the game as Lost for the child, counts one loss and leaves no one to
    // move.
    EXPECT_EQ(endings, std::vector<Ending>{Ending::Lost});
    EXPECT_TRUE(g.OWon());
    EXPECT_EQ(shownStrokes(g), std::vector<int>{7});
    EXPECT_EQ(g.losses(), 1);
    EXPECT_EQ(g.wins(), 0);
    EXPECT_EQ(g.turn(), Mark::Empty);
}

TEST(NoughtsGame, NoRuleHoldingGivesARandomAnswerOneTickLater)
{
    Game g;
    play(g, 0, 1);
    play(g, 2, 3);
    // X 0 2 7, O 1 3: no rule holds.
    ASSERT_TRUE(g.play(7));
    {
        // With no rule holding, the first tick draws nothing and places nothing; the reply stays
        // Random and pending, and only the second tick draws and plays it.
        kv::ScriptedDraws none({});
        g.tick();
        EXPECT_TRUE(none.usedUpExactly());
    }
    EXPECT_EQ(count(g, Mark::O), 2);
    EXPECT_EQ(g.pendingReply(), Reply::Random);
    EXPECT_EQ(g.turn(), Mark::O);
    kv::ScriptedDraws one({drawPicking(g, 4)});
    g.tick();
    EXPECT_TRUE(one.usedUpExactly());
    EXPECT_EQ(g.cell(4), Mark::O);
    EXPECT_EQ(g.turn(), Mark::X);
}

TEST(NoughtsGame, FifthMoveCompletingTwoLinesCountsOneWinAndIsNotAnswered)
{
    Game g;
    play(g, 0, 1);
    play(g, 2, 7);
    play(g, 4); // the computer blocks at 8
    play(g, 3); // and at 5
    ASSERT_EQ(g.cell(8), Mark::O);
    ASSERT_EQ(g.cell(5), Mark::O);
    // X 0 2 3 4 6: the left column and the diagonal from the top right, and the board is full.
    const auto endings = play(g, 6);
    // Two lines complete at once, yet one Won comes back and one win is counted; the full board is
    // not also a draw.
    EXPECT_EQ(endings, std::vector<Ending>{Ending::Won});
    EXPECT_TRUE(g.XWon());
    EXPECT_FALSE(g.Draw());
    EXPECT_EQ(shownStrokes(g), (std::vector<int>{3, 7}));
    EXPECT_EQ(g.wins(), 1);
    EXPECT_EQ(g.losses(), 0);
    // O still has four marks: no reply follows the winning cross.
    EXPECT_EQ(count(g, Mark::O), 4);
    EXPECT_EQ(g.turn(), Mark::Empty);
}

TEST(NoughtsGame, ThirdXInALineWinsBeforeTheRulesAnswer)
{
    Game g;
    play(g, 0, 4);
    play(g, 1, 8);
    // The child's line is found before the rules get to answer.
    const auto endings = play(g, 2);
    EXPECT_EQ(endings, std::vector<Ending>{Ending::Won});
    EXPECT_EQ(shownStrokes(g), std::vector<int>{0});
    // O keeps its two marks; the rules never answered.
    EXPECT_EQ(count(g, Mark::O), 2);
}

TEST(NoughtsGame, FifthMoveFillingTheBoardIsADrawWithoutAnswer)
{
    Game g;
    play(g, 0, 1);
    play(g, 2, 3);
    play(g, 4); // blocks at 8
    play(g, 5); // blocks at 6
    ASSERT_EQ(g.cell(8), Mark::O);
    ASSERT_EQ(g.cell(6), Mark::O);
    // X 0 2 4 5 7 against O 1 3 6 8 fills the board with no line of three, so the fifth cross
    // gives Draw and no reply.
    const auto endings = play(g, 7);
    EXPECT_EQ(endings, std::vector<Ending>{Ending::Draw});
    EXPECT_TRUE(g.Draw());
    EXPECT_TRUE(shownStrokes(g).empty());
    EXPECT_EQ(g.wins(), 0);
    EXPECT_EQ(g.losses(), 0);
    EXPECT_EQ(g.moveCounter(), 11);
    EXPECT_EQ(g.turn(), Mark::Empty);
    EXPECT_FALSE(g.tickDue());
}

TEST(NoughtsGame, ResultStaysUntilTheNextNewGame)
{
    Game g;
    play(g, 0, 4);
    play(g, 1, 8);
    play(g, 2);
    // Further ticks on the ended game change nothing.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(g.tick().has_value());
    EXPECT_TRUE(g.XWon());
    EXPECT_EQ(shownStrokes(g), std::vector<int>{0});
    EXPECT_EQ(g.wins(), 1);
}

TEST(NoughtsGame, NewGameDropsThePendingReplyAndKeepsTheCounters)
{
    Game g;
    play(g, 0, 4);
    play(g, 1, 8);
    play(g, 2); // won
    g.newGame();
    // This click leaves a reply pending, which the newGame below must drop.
    ASSERT_TRUE(g.play(4));
    ASSERT_EQ(g.pendingReply(), Reply::Random);

    g.newGame();
    EXPECT_EQ(emptyCells(g).size(), 9u);
    EXPECT_TRUE(shownStrokes(g).empty());
    EXPECT_FALSE(g.XWon() || g.OWon() || g.Draw());
    EXPECT_EQ(g.turn(), Mark::X);
    EXPECT_EQ(g.moveCounter(), 1);
    EXPECT_EQ(g.pendingReply(), Reply::None);
    EXPECT_FALSE(g.tickDue());
    kv::ScriptedDraws none({});
    g.tick(); // a tick already on its way finds nothing to answer
    EXPECT_TRUE(none.usedUpExactly());
    EXPECT_EQ(emptyCells(g).size(), 9u);
    // Counters outlive newGame: the win from the first game still counts.
    EXPECT_EQ(g.wins(), 1);
    EXPECT_EQ(g.losses(), 0);

    // The next game starts with random answers again.
    play(g, 4, 0);
}

TEST(NoughtsGame, IgnoredClicksChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> moves; // the child's cell, the random answer
        bool clickBeforeAnswer;                 // leave the last move unanswered
        int cell;
    };
    // Each case must refuse the click: a cell taken by either mark, a click while O's reply is
    // pending, any click after the game ended, and indices outside 0..8. Nothing observable may
    // change, the pending reply included.
    const std::vector<Case> cases{
        {"own cross", {{4, 0}}, false, 4},
        {"computer's nought", {{4, 0}}, false, 0},
        {"computer's turn", {{4, 0}}, true, 8},
        {"after a win", {{0, 4}, {1, 8}, {2, kNone}}, false, 5},
        {"after a loss", {{0, 4}, {5, 6}, {7, kNone}}, false, 8},
        {"index below the board", {}, false, -1},
        {"index past the board", {}, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        for (const auto& [cell, answer] : c.moves)
            play(g, cell, answer);
        if (c.clickBeforeAnswer) {
            // Clicking 2 leaves the computer's reply to it pending, so the refused click comes
            // during O's turn.
            ASSERT_TRUE(g.play(2));
        }
        std::vector<Mark> before;
        for (int i = 0; i < Game::kCells; ++i)
            before.push_back(g.cell(i));
        const Mark turn = g.turn();
        const int moveCounter = g.moveCounter();
        const Reply reply = g.pendingReply();

        EXPECT_FALSE(g.play(c.cell));
        for (int i = 0; i < Game::kCells; ++i)
            EXPECT_EQ(g.cell(i), before[static_cast<std::size_t>(i)]) << "cell " << i;
        EXPECT_EQ(g.turn(), turn);
        EXPECT_EQ(g.moveCounter(), moveCounter);
        EXPECT_EQ(g.pendingReply(), reply);
    }
}

TEST(NoughtsGame, RandomAnswerSharesThePlaceOfTheDrawAmongTheEmptyCells)
{
    // After an X in the centre the eight empty cells share [0, 1) in equal parts, in cell order.
    struct Case {
        float draw;
        int cell;
    };
    // Each share is 1/8 wide: 0.125 is index 1 (cell 1), 0.5 is index 4, which is cell 5 because 4
    // is taken, and 0.99999994, the largest float below 1, is index 7 (cell 8).
    const std::vector<Case> cases{
        {0.0f, 0},      {0.124f, 0},   {0.125f, 1}, {0.3f, 2},   {0.375f, 3},
        {0.499f, 3},    {0.5f, 5},     {0.7f, 6},   {0.87f, 7},  {0.875f, 8},
        {0.99999994f, 8}, // the largest draw stays inside the board
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        Game g;
        ASSERT_TRUE(g.play(4));
        kv::ScriptedDraws script({c.draw});
        g.tick();
        EXPECT_TRUE(script.usedUpExactly());
        EXPECT_EQ(g.cell(c.cell), Mark::O);
        EXPECT_EQ(count(g, Mark::O), 1);
    }
}

namespace {

bool hasLine(const Game& g, Mark mark)
{
    // A line belongs to mark only when all three of its cells a, b and c hold it.
    return std::any_of(kv::noughts::kLines.begin(), kv::noughts::kLines.end(), [&](const kv::noughts::Line& l) {
        return g.cell(l.a) == mark && g.cell(l.b) == mark && g.cell(l.c) == mark;
    });
}

} // namespace

TEST(NoughtsGame, ManyRandomGamesEachEndOnceAndTheComputerOnlyFillsEmptyCells)
{
    // A fixed seed makes the 3000 games the same on every run.
    std::mt19937 rng(20240611);
    // The top 24 bits of a 32-bit draw divided by 2^24 give a float in [0, 1) that float holds
    // exactly, so it never rounds up to 1.
    auto unitDraw = [&] { return static_cast<float>(rng() >> 8) / 16777216.0f; };
    int wins = 0, losses = 0, draws = 0;
    constexpr int kGames = 3000;
    Game g;
    for (int game = 0; game < kGames; ++game) {
        SCOPED_TRACE(game);
        g.newGame();
        std::vector<float> computerDraws;
        // Eight draws are more than a game can use, since O replies at most four times, so
        // overdraws must stay 0.
        for (int i = 0; i < 8; ++i)
            computerDraws.push_back(unitDraw());
        kv::ScriptedDraws script(computerDraws);
        std::vector<Ending> endings;
        // The child makes at most five moves and stops at the first ending.
        for (int move = 0; move < 5 && endings.empty(); ++move) {
            ASSERT_EQ(g.turn(), Mark::X);
            // Whenever X is to move, X and O hold the same number of cells.
            ASSERT_EQ(count(g, Mark::X), count(g, Mark::O));
            const std::vector<int> empty = emptyCells(g);
            ASSERT_FALSE(empty.empty());
            const int cell = empty[rng() % empty.size()];
            ASSERT_TRUE(g.play(cell));
            int ticks = 0;
            while (g.tickDue()) {
                ASSERT_LT(++ticks, 5) << "the reply never settles";
                std::vector<Mark> before;
                for (int i = 0; i < Game::kCells; ++i)
                    before.push_back(g.cell(i));
                if (const auto ending = g.tick())
                    endings.push_back(*ending);
                // Each tick may write at most one cell, and only by putting O on an empty cell.
                int written = 0;
                for (int i = 0; i < Game::kCells; ++i) {
                    if (g.cell(i) == before[static_cast<std::size_t>(i)])
                        continue;
                    ++written;
                    EXPECT_EQ(before[static_cast<std::size_t>(i)], Mark::Empty) << "cell " << i;
                    EXPECT_EQ(g.cell(i), Mark::O) << "cell " << i;
                }
                EXPECT_LE(written, 1);
            }
        }
        // Every game ends exactly once.
        ASSERT_EQ(endings.size(), 1u);
        EXPECT_EQ(script.overdraws(), 0u);
        EXPECT_EQ(g.turn(), Mark::Empty);
        EXPECT_EQ(g.XWon() + g.OWon() + g.Draw(), 1);
        EXPECT_FALSE(hasLine(g, Mark::X) && hasLine(g, Mark::O));
        switch (endings.front()) {
        case Ending::Won: ++wins; EXPECT_TRUE(hasLine(g, Mark::X)); break;
        case Ending::Lost: ++losses; EXPECT_TRUE(hasLine(g, Mark::O)); break;
        case Ending::Draw:
            ++draws;
            EXPECT_TRUE(emptyCells(g).empty());
            EXPECT_FALSE(hasLine(g, Mark::X) || hasLine(g, Mark::O));
            break;
        }
        EXPECT_FALSE(g.tickDue());
    }
    // Counters kept across newGame must match the tallies over all the games.
    EXPECT_EQ(g.wins(), wins);
    EXPECT_EQ(g.losses(), losses);
    EXPECT_EQ(wins + losses + draws, kGames);
    // A random child meets every ending.
    EXPECT_GT(wins, 0);
    EXPECT_GT(losses, 0);
    EXPECT_GT(draws, 0);
}
