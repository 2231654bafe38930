#include "games/puzzle/core/game.h"

#include "platform/rnd.h"
#include "support/audio_fakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kv::puzzle::Game;
using kv::puzzle::MemoryBestTimes;
using kv::puzzle::Press;

// Draws for a shuffle of a 3 x 3 board that ends with one move left to solve: the blank goes up
// and down 80 times from its corner, then up once (81 steps): tile 6 stands below the blank.
std::vector<float> oneMoveFromSolvedOn3x3()
{
    std::vector<float> draws;
    for (int i = 0; i < 81; ++i)
        draws.push_back(i % 2 ? 0.9f : 0.6f); // up, down, up, ... up
    return draws;
}

class PuzzleGame : public ::testing::Test {
protected:
    PuzzleGame()
        : game(Game::Services{&store, [this]() -> std::optional<std::string> {
                                  ++asked;
                                  return answer;
                              },
                              "/opt/kvadrik"})
    {
        game.Form_Load();
    }

    std::vector<std::string> sounds() const
    {
        std::vector<std::string> out;
        for (const auto& p : waves.plays) {
            EXPECT_EQ(p.fallback, kv::WaveFallback::Silent);
            out.push_back(p.path);
        }
        return out;
    }

    // A 3 x 3 game in play, one move (place 8) from solved.
    void shuffledThree()
    {
        game.cmbSize_Click(3);
        kv::ScriptedDraws draws(oneMoveFromSolvedOn3x3());
        game.cmdShuffle_Click();
        ASSERT_TRUE(draws.usedUpExactly());
        ASSERT_EQ(game.board().blankIndex(), 5);
        waves.plays.clear();
    }

    kv::RecordingWavePlayer waves;
    MemoryBestTimes store;
    std::optional<std::string> answer = std::string("Zuzka");
    int asked = 0;
    Game game;
};

TEST_F(PuzzleGame, OpensWithTheOrderedFourByFourBoardAndTheClockOff)
{
    EXPECT_EQ(game.BoardSize(), 4);
    EXPECT_TRUE(game.board().inOrder());
    EXPECT_TRUE(game.BoardInOrder());
    EXPECT_FALSE(game.clockRunning());
    EXPECT_FALSE(game.captionSeconds());
    EXPECT_FALSE(game.offersNewGame());
    EXPECT_TRUE(game.soundOn());
    EXPECT_TRUE(sounds().empty());
}

TEST_F(PuzzleGame, ThePressOnAFreshBoardCountsAsASolveWithoutFanfareOrTime)
{
    for (int place : {14, 0, 5}) { // beside the blank, far from it, diagonal
        SCOPED_TRACE(place);
        Game fresh(Game::Services{&store, [this] { ++asked; return answer; }, ""});
        fresh.Form_Load();
        waves.plays.clear();
        const Press press = fresh.cmdButton_MouseDown(place);
        if (place == 14) {
            // The tile moved: the board is out of order, the clock stays off.
            EXPECT_TRUE(press.moved);
            EXPECT_FALSE(press.solved);
            EXPECT_TRUE(fresh.offersNewGame());
            EXPECT_EQ(sounds(), std::vector<std::string>{"Zavid1.wav"});
            // Moving it back: in order again, without fanfare and without a stored time.
            waves.plays.clear();
            EXPECT_TRUE(fresh.cmdButton_MouseDown(15).solved);
            EXPECT_EQ(sounds(), std::vector<std::string>{"Zavid1.wav"});
            waves.plays.clear();
        } else {
            EXPECT_FALSE(press.moved);
            EXPECT_TRUE(press.solved);
        }
        EXPECT_TRUE(sounds().empty());
        EXPECT_TRUE(fresh.BoardInOrder());
        EXPECT_FALSE(fresh.offersNewGame());
        EXPECT_FALSE(fresh.clockRunning());
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(store.values.empty());
}

TEST_F(PuzzleGame, ShuffleButtonShufflesThenOffersANewGame)
{
    game.cmdShuffle_Click();
    EXPECT_FALSE(game.BoardInOrder());
    EXPECT_TRUE(game.clockRunning());
    EXPECT_TRUE(game.offersNewGame());
    EXPECT_EQ(sounds(), std::vector<std::string>{"/opt/kvadrik/Zavid3.wav"});

    game.ticks().advance(3000);
    EXPECT_EQ(game.ElapsedSeconds(), 3);
    EXPECT_EQ(game.captionSeconds(), 3);

    // During a game the button lays out a new ordered board, and says so with the same sound.
    game.cmdShuffle_Click();
    EXPECT_TRUE(game.board().inOrder());
    EXPECT_TRUE(game.BoardInOrder());
    EXPECT_FALSE(game.clockRunning());
    EXPECT_FALSE(game.captionSeconds());
    EXPECT_EQ(game.ElapsedSeconds(), 0);
    EXPECT_FALSE(game.offersNewGame());
    EXPECT_EQ(sounds().size(), 2u);
    EXPECT_EQ(sounds().back(), "/opt/kvadrik/Zavid3.wav");

    // Pressed again, it shuffles.
    game.cmdShuffle_Click();
    EXPECT_TRUE(game.clockRunning());
}

TEST_F(PuzzleGame, SolvingWhileTheClockRunsPlaysTheFanfareAndStoresTheTime)
{
    shuffledThree();
    game.ticks().advance(17'000);
    EXPECT_EQ(game.captionSeconds(), 17);
    EXPECT_FALSE(game.cmdButton_MouseDown(7).moved); // diagonal: nothing
    EXPECT_TRUE(sounds().empty());

    const Press press = game.cmdButton_MouseDown(8);
    EXPECT_TRUE(press.moved);
    EXPECT_EQ(press.movedTo, 5);
    EXPECT_TRUE(press.solved);
    EXPECT_TRUE(press.record);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"/opt/kvadrik/Zavid1.wav", "/opt/kvadrik/Zavid2.wav"}));
    EXPECT_FALSE(game.clockRunning());
    EXPECT_EQ(game.ElapsedSeconds(), 0);
    // The caption keeps the time of the solve.
    EXPECT_EQ(game.captionSeconds(), 17);
    EXPECT_FALSE(game.offersNewGame());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(store.values["3"], "17");
    EXPECT_EQ(store.values["Hráč3"], "Zuzka");

    // The clock stays off afterwards.
    game.ticks().advance(5000);
    EXPECT_EQ(game.captionSeconds(), 17);
}

TEST_F(PuzzleGame, ASolveInTheSecondOfTheShuffleStoresNothing)
{
    shuffledThree();
    game.ticks().advance(999);
    EXPECT_TRUE(game.cmdButton_MouseDown(8).solved);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"/opt/kvadrik/Zavid1.wav", "/opt/kvadrik/Zavid2.wav"}));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(store.values.empty());
    EXPECT_FALSE(game.captionSeconds());
}

TEST_F(PuzzleGame, WithTheSoundOffNothingPlaysNotEvenTheFanfare)
{
    game.mnuSound_Click();
    EXPECT_FALSE(game.soundOn());
    shuffledThree();
    game.ticks().advance(2000);
    EXPECT_TRUE(game.cmdButton_MouseDown(8).solved);
    game.cmdShuffle_Click();
    EXPECT_TRUE(sounds().empty());
    game.mnuSound_Click();
    game.cmdShuffle_Click();
    EXPECT_EQ(sounds().size(), 1u);
}

TEST_F(PuzzleGame, ANewSizeDropsTheGameAndTheShownSizeKeepsIt)
{
    game.cmdShuffle_Click();
    game.ticks().advance(4000);
    const auto before = game.board().blankIndex();
    waves.plays.clear();

    game.cmbSize_Click(4); // the size shown
    EXPECT_TRUE(game.clockRunning());
    EXPECT_EQ(game.captionSeconds(), 4);
    EXPECT_EQ(game.board().blankIndex(), before);

    game.cmbSize_Click(6);
    EXPECT_EQ(game.BoardSize(), 6);
    EXPECT_EQ(game.board().size(), 6);
    EXPECT_TRUE(game.board().inOrder());
    EXPECT_FALSE(game.clockRunning());
    EXPECT_FALSE(game.captionSeconds());
    EXPECT_FALSE(game.offersNewGame());
    EXPECT_TRUE(sounds().empty()); // dropped without a sound
}

TEST_F(PuzzleGame, MinimisedTimeDoesNotCountAndTheClockGoesOnAfterRestore)
{
    game.cmdShuffle_Click();
    game.ticks().advance(5500);
    EXPECT_EQ(game.captionSeconds(), 5);
    game.minimisedChanged(true);
    EXPECT_FALSE(game.clockRunning());
    game.ticks().advance(60'000);
    EXPECT_EQ(game.captionSeconds(), 5);
    game.minimisedChanged(false);
    EXPECT_TRUE(game.clockRunning());
    game.ticks().advance(1000);
    EXPECT_EQ(game.captionSeconds(), 6);
}

TEST_F(PuzzleGame, MinimisingAFreshOrSolvedBoardLeavesTheClockOff)
{
    game.minimisedChanged(true);
    game.minimisedChanged(false);
    EXPECT_FALSE(game.clockRunning());

    // Minimised during a game, restored, solved: a later minimise and restore keep it off.
    shuffledThree();
    game.minimisedChanged(true);
    game.minimisedChanged(false);
    game.ticks().advance(3000);
    ASSERT_TRUE(game.cmdButton_MouseDown(8).solved);
    game.minimisedChanged(true);
    game.minimisedChanged(false);
    EXPECT_FALSE(game.clockRunning());
    game.ticks().advance(3000);
    EXPECT_EQ(game.captionSeconds(), 3);
}

TEST_F(PuzzleGame, LoadingAgainStartsAFreshFourByFourBoard)
{
    game.cmbSize_Click(6);
    game.cmdShuffle_Click();
    game.mnuSound_Click();
    game.ticks().advance(2000);
    game.Form_Load();
    EXPECT_EQ(game.BoardSize(), 4);
    EXPECT_EQ(game.board().size(), 4);
    EXPECT_TRUE(game.board().inOrder());
    EXPECT_FALSE(game.clockRunning());
    EXPECT_FALSE(game.captionSeconds());
    EXPECT_TRUE(game.soundOn());
}

TEST_F(PuzzleGame, WithoutAStoreASolveStillEndsTheGame)
{
    Game bare;
    bare.Form_Load();
    bare.cmdShuffle_Click();
    bare.ticks().advance(10'000);
    // Bring it back the hard way: a new board is ordered, and a press on it is a solve.
    bare.cmdShuffle_Click();
    EXPECT_TRUE(bare.cmdButton_MouseDown(0).solved);
    EXPECT_FALSE(bare.clockRunning());
}

} // namespace
