/*
 * Checks Game: start places the player on a maze's start cell and records a start time, move steps
 * one cell unless a wall or the maze's edge is in the way and reports where from, where to and
 * whether that step won, and wholeSeconds counts whole seconds since the start. After a win move
 * is refused until start is called again, which begins a fresh game.
 */
#include "games/maze/core/maze_game.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kv::maze::Cell;
using kv::maze::Direction;
using kv::maze::Game;

// A parse failure is recorded by EXPECT_TRUE and an empty default Maze is returned so the calling
// test can still run.
kv::maze::Maze mazeOf(const char* text)
{
    auto r = kv::maze::parseMaze(text);
    EXPECT_TRUE(r) << int(r.error);
    return r ? *r.maze : kv::maze::Maze{};
}

// A walled maze:  #####
//                 #S  #
//                 # #F#
//                 #####
const char* const kWalled = "4,5\n#####\n#S  #\n# #F#\n#####\n";

TEST(MazeGame, StartsOnTheStart)
{
    Game g;
    EXPECT_FALSE(g.started());
    // Times are in milliseconds, as the wholeSeconds test below shows.
    g.start(mazeOf(kWalled), 5000);
    EXPECT_TRUE(g.started());
    EXPECT_EQ(g.player(), (Cell{2, 2}));
    EXPECT_FALSE(g.won());
}

struct MoveCase {
    const char* what;
    const char* maze;
    std::vector<Direction> moves;
    Cell expected;
};

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, EndWhereExpected)
{
    Game g;
    g.start(mazeOf(GetParam().maze), 0);
    for (Direction d : GetParam().moves)
        g.move(d);
    EXPECT_EQ(g.player(), GetParam().expected);
}

// In kWalled the player starts at (2,2): two steps right reach (2,4), while two steps down reach
// (3,2) and stop there because (4,2) is a wall.
INSTANTIATE_TEST_SUITE_P(
    Maze, Moves,
    ::testing::Values(
        MoveCase{"into_walls_on_every_side", "3,3\n###\n#S#\n#F#\n", {Direction::Left, Direction::Right, Direction::Up},
                 {2, 2}},
        MoveCase{"along_the_path", kWalled, {Direction::Right, Direction::Right}, {2, 4}},
        MoveCase{"down_into_the_open_column", kWalled, {Direction::Down, Direction::Down}, {3, 2}},
        // An open border: a step off the edge is a wall, in all four directions.
        MoveCase{"off_the_left_edge", "1,3\nS F\n", {Direction::Left}, {1, 1}},
        MoveCase{"off_the_top_and_bottom", "1,3\nS F\n", {Direction::Up, Direction::Down}, {1, 1}},
        MoveCase{"off_the_right_edge", "2,2\nF.\n.S\n", {Direction::Right, Direction::Down}, {2, 2}}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(MazeGame, AStepReportsWhereFromAndWhereTo)
{
    Game g;
    g.start(mazeOf(kWalled), 0);
    // A blocked move reports from and to as the same cell.
    const auto wall = g.move(Direction::Up);
    EXPECT_FALSE(wall.moved);
    EXPECT_EQ(wall.from, (Cell{2, 2}));
    EXPECT_EQ(wall.to, (Cell{2, 2}));
    const auto step = g.move(Direction::Right);
    EXPECT_TRUE(step.moved);
    EXPECT_FALSE(step.won);
    EXPECT_EQ(step.from, (Cell{2, 2}));
    EXPECT_EQ(step.to, (Cell{2, 3}));
}

TEST(MazeGame, TheFinishWinsAndNothingMovesAfter)
{
    Game g;
    g.start(mazeOf(kWalled), 0);
    g.move(Direction::Right);
    g.move(Direction::Right);
    // (2,4) down to (3,4) reaches F, so this step is both moved and won.
    const auto last = g.move(Direction::Down);
    EXPECT_TRUE(last.moved);
    EXPECT_TRUE(last.won);
    EXPECT_TRUE(g.won());
    EXPECT_EQ(g.player(), (Cell{3, 4}));
    EXPECT_FALSE(g.move(Direction::Up).moved);
    EXPECT_EQ(g.player(), (Cell{3, 4}));

    g.start(mazeOf(kWalled), 0); // a new game
    EXPECT_FALSE(g.won());
    EXPECT_EQ(g.player(), (Cell{2, 2}));
    EXPECT_TRUE(g.move(Direction::Right).moved);
}

TEST(MazeGame, PassingAnEarlierFinishLetterIsNotTheFinish)
{
    Game g;
    // The lowercase f in column 2 is superseded by the F in column 3, so only the second step
    // right wins.
    g.start(mazeOf("1,4\nSfF#\n"), 0);
    EXPECT_FALSE(g.move(Direction::Right).won);
    EXPECT_TRUE(g.move(Direction::Right).won);
}

TEST(MazeGame, WholeSecondsRoundDown)
{
    Game g;
    g.start(mazeOf(kWalled), 86'399'000); // the monotonic clock knows no midnight
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0}, {999, 0}, {1000, 1}, {12'700, 12}, {12'999, 12}, {59'500, 59}, {3'600'000, 3600}};
    for (const auto& [elapsed, seconds] : cases)
        EXPECT_EQ(g.wholeSeconds(86'399'000 + elapsed), seconds) << elapsed;
    // A time 1000 ms before the start gives 0 rather than -1.
    EXPECT_EQ(g.wholeSeconds(86'398'000), 0); // never negative
}

} // namespace
