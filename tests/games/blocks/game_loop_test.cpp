// Whole games on virtual time: the loop, its waits, row removal, levels, points and the music.
#include "games/blocks/core/pieces.h"
#include "games/blocks/core/tumblix.h"
#include "platform/clock.h"
#include "platform/rnd.h"
#include "support/audio_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::blocks {
namespace {

class FakeView : public TumblixView {
public:
    void drawBoard(const Board& board) override
    {
        ++draws;
        shown = board;
    }
    void showNext(int piece) override { next = piece; }
    void showScore(const std::string& t) override { score = t; }
    void showLines(const std::string& t) override { lines = t; }
    void showLevel(const std::string& t) override { level = t; }
    std::string caption() const override { return title; }
    void setCaption(const std::string& t) override
    {
        title = t;
        captions.push_back(t);
    }
    void gameEnded() override { ++ended; }

    Board shown;
    int draws = 0;
    int next = 0;
    std::string score = "0", lines = "0", level = "0";
    std::string title = "Kvadrik - hra STAVIX";
    std::vector<std::string> captions;
    int ended = 0;
};

// A running game whose falling piece the test places itself.
class Loop : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.setTime(10, 0, 0);
        t.setView(&view);
        t.setDataFolder("/data");
    }

    // Starts a game with every piece drawn as `piece`, then puts the falling piece where the test
    // wants it on an otherwise given board.
    void start(int piece = PieceO)
    {
        const float r = (float(piece) - 0.5f) / 7.0f;
        draws = std::make_unique<ScriptedDraws>(std::vector<float>(200, r));
        t.StartGame();
        ASSERT_TRUE(t.waiting());
        ASSERT_EQ(t.Game.piece, piece);
    }
    void put(int piece, int orientation, int x, int y)
    {
        t.Game.piece = piece;
        t.Game.orientation = orientation;
        t.Game.pieceX = x;
        t.Game.pieceY = y;
        for (const Offset& o : *shapeOf(piece, orientation))
            t.Game.board.set(x + o.dx, y + o.dy, static_cast<std::int16_t>(piece));
    }
    void fillRow(int row, std::initializer_list<int> gaps, std::int16_t code = PieceJ)
    {
        for (int c = 1; c <= kColumns; ++c)
            if (std::find(gaps.begin(), gaps.end(), c) == gaps.end())
                t.Game.board.set(c, row, code);
    }
    std::vector<std::string> waveNames() const
    {
        std::vector<std::string> out;
        for (const auto& p : waves.plays)
            out.push_back(p.path.substr(p.path.rfind('/') + 1));
        return out;
    }

    ManualClock clock;
    RecordingWavePlayer waves;
    RecordingMusicPlayer music;
    FakeView view;
    Tumblix t;
    std::unique_ptr<ScriptedDraws> draws;
};

TEST_F(Loop, APieceFallsOneRowPerStepDelay)
{
    start(PieceT);
    EXPECT_EQ(t.Game.pieceY, 2);
    EXPECT_EQ(view.next, PieceT);
    EXPECT_EQ(view.shown, t.Game.board);
    t.ticks().advance(499);
    EXPECT_EQ(t.Game.pieceY, 2);
    t.ticks().advance(1);
    EXPECT_EQ(t.Game.pieceY, 3);
    EXPECT_EQ(view.shown, t.Game.board);
    t.ticks().advance(500 * 3);
    EXPECT_EQ(t.Game.pieceY, 6);
}

TEST_F(Loop, TwoFullRowsWithARowBetweenAndBlocksInRowOne)
{
    start();
    t.Game.board.clear();
    fillRow(18, {5});
    fillRow(17, {1, 5});
    fillRow(16, {5});
    fillRow(15, {2, 5});
    t.Game.board.set(9, 10, PieceS);
    t.Game.board.set(1, 1, PieceZ);
    put(PieceI, 2, 5, 16); // standing in column 5, rows 15 to 18

    t.ticks().advance(500); // the step down is refused: the piece lands
    EXPECT_TRUE(t.Landed);
    EXPECT_EQ(t.Game.board.at(3, 18), 0); // the full rows vanish at once
    EXPECT_EQ(t.Game.board.at(3, 16), 0);
    t.ticks().advance(100 + 100 + 100); // vanish pause, then one pause per collapse

    // Row 17 (gap at 1) fell one row, row 15 (gap at 2) two, the rest two as well.
    for (int c = 1; c <= kColumns; ++c) {
        EXPECT_EQ(t.Game.board.at(c, 18) != 0, c != 1) << c;
        EXPECT_EQ(t.Game.board.at(c, 17) != 0, c != 2) << c;
        EXPECT_EQ(t.Game.board.at(c, 16), 0) << c;
    }
    EXPECT_EQ(t.Game.board.at(5, 18), PieceI);
    EXPECT_EQ(t.Game.board.at(9, 12), PieceS);
    EXPECT_EQ(t.Game.board.at(9, 10), 0);
    EXPECT_EQ(t.Game.board.at(1, 3), PieceZ);
    for (int c = 1; c <= kColumns; ++c)
        EXPECT_EQ(t.Game.board.at(c, 1), 0);
    EXPECT_EQ(t.Game.lines, 2);
    EXPECT_EQ(t.Game.score, 150);
    EXPECT_EQ(view.lines, "2");
    EXPECT_EQ(view.score, "150");
    EXPECT_EQ(view.shown, t.Game.board);
}

TEST_F(Loop, FourRowsAtSixLinesRaiseTheLevelFirstThenScore2000)
{
    start();
    t.Game.board.clear();
    for (int r = 15; r <= 18; ++r)
        fillRow(r, {5});
    t.Game.lines = 6;
    put(PieceI, 2, 5, 16);
    t.PlaySounds = true;
    t.ticks().advance(500 + 100 + 4 * 100);
    EXPECT_EQ(t.Game.level, 1);
    EXPECT_EQ(t.Game.lines, 10);
    EXPECT_EQ(t.Game.score, 2000);
    EXPECT_DOUBLE_EQ(t.StepDelay, 0.5 - 0.0472);
    EXPECT_EQ(view.level, "1");
    EXPECT_EQ(waveNames(), (std::vector<std::string>{"Stavix2.wav", "Stavix7.wav", "Stavix1.wav"}));
    EXPECT_EQ(waves.plays.front().path, "/data/Stavix2.wav");
    EXPECT_EQ(waves.plays.front().fallback, WaveFallback::Beep);
}

TEST_F(Loop, ALevelAboveNineKeepsTheDelayAndRaisesTheMultiplier)
{
    struct Case {
        int level, lines;
        int newLevel;
        double delay;
        std::int64_t points;
    };
    for (const Case& c : {Case{8, 9, 9, 0.0752, 500}, Case{9, 9, 10, 0.0752, 550}, Case{12, 29, 13, 0.0752, 700}}) {
        SCOPED_TRACE(c.level);
        Tumblix game;
        ScriptedDraws d(std::vector<float>(50, 0.95f));
        game.StartingLevel = c.level >= 9 ? 9 : c.level;
        game.StartGame();
        game.Game.board.clear();
        game.Game.level = c.level;
        game.Game.lines = c.lines;
        game.StepDelay = 0.5 - 0.0472 * (c.level >= 9 ? 9 : c.level);
        for (int col = 1; col <= kColumns; ++col)
            if (col < 5 || col > 6)
                game.Game.board.set(col, 18, PieceJ);
        game.Game.piece = PieceO;
        game.Game.orientation = 1;
        game.Game.pieceX = 5;
        game.Game.pieceY = 18;
        for (auto [x, y] : {std::pair{5, 17}, {6, 17}, {5, 18}, {6, 18}})
            game.Game.board.set(x, y, PieceO);
        game.ticks().advance(1000);
        EXPECT_EQ(game.Game.level, c.newLevel);
        EXPECT_NEAR(game.StepDelay, c.delay, 1e-9);
        EXPECT_EQ(game.Game.score, c.points);
    }
}

TEST_F(Loop, ADropFromRowThreeToSeventeenAddsFourteenAndRunsWhole)
{
    start();
    t.Game.board.clear();
    t.Game.board.set(5, 18, PieceJ);
    put(PieceO, 1, 5, 3);
    t.PlaySounds = true;
    EXPECT_TRUE(t.KeyDown(vbKeyDown));
    // The whole drop, its landing and the next piece, before the key handler returns.
    EXPECT_EQ(t.Game.score, 14);
    EXPECT_EQ(view.score, "14");
    EXPECT_EQ(t.Game.board.at(5, 17), PieceO);
    EXPECT_EQ(t.Game.board.at(6, 16), PieceO);
    EXPECT_FALSE(t.Dropping);
    EXPECT_EQ(t.DropStartY, 0);
    EXPECT_EQ(t.Game.pieceY, 2); // the next piece waits at the top
    EXPECT_TRUE(t.waiting());
    // No step sounds during the drop; the landing sounds.
    EXPECT_EQ(waveNames(), (std::vector<std::string>{"Stavix2.wav"}));
    // A key now moves the new piece.
    t.KeyDown(vbKeyLeft);
    EXPECT_EQ(t.Game.pieceX, 4);
}

TEST_F(Loop, APauseHoldsTheWaitWithoutLengtheningIt)
{
    start(PieceT);
    t.ticks().advance(100);
    t.KeyDown(vbKeyP);
    EXPECT_TRUE(t.Paused);
    EXPECT_EQ(view.title, kPauseCaption);
    // Keys other than P do nothing while paused.
    t.KeyDown(vbKeyLeft);
    t.KeyDown(vbKeyDown);
    EXPECT_EQ(t.Game.pieceX, 5);
    EXPECT_FALSE(t.Dropping);
    t.ticks().advance(100);
    t.KeyDown(vbKeyP); // lifted before the step's time is up: the step comes at 500 ms, not later
    EXPECT_FALSE(t.Paused);
    EXPECT_EQ(view.title, kPauseCaption);
    t.ticks().advance(299);
    EXPECT_EQ(t.Game.pieceY, 2);
    t.ticks().advance(1);
    EXPECT_EQ(t.Game.pieceY, 3);
    EXPECT_EQ(view.title, kRunCaption); // the mixed-case caption after a pause

    // A long pause: the piece stays; lifting it steps at once.
    t.TogglePause();
    t.ticks().advance(60'000);
    EXPECT_EQ(t.Game.pieceY, 3);
    t.TogglePause();
    EXPECT_EQ(t.Game.pieceY, 4);
}

TEST_F(Loop, PIsIgnoredBetweenALandingAndTheNextPieceButThePauseItemIsNot)
{
    start();
    t.Game.board.clear();
    put(PieceO, 1, 5, 18);
    t.ticks().advance(500 + 50); // landed, in the removal's pause
    ASSERT_TRUE(t.Landed);
    t.KeyDown(vbKeyP);
    EXPECT_FALSE(t.Paused);
    t.TogglePause();
    EXPECT_TRUE(t.Paused);
    t.ticks().advance(10'000);
    EXPECT_TRUE(t.Landed);
    t.TogglePause();
    t.ticks().advance(500);
    EXPECT_FALSE(t.Landed);
}

TEST_F(Loop, EndGameDuringARowRemovalStillFinishesAndScoresIt)
{
    start();
    t.Game.board.clear();
    fillRow(18, {5, 6});
    fillRow(10, {1});
    put(PieceO, 1, 5, 18);
    t.PlaySounds = true;
    t.ticks().advance(500 + 50);
    ASSERT_TRUE(t.Landed);
    EXPECT_EQ(t.Game.board.at(1, 18), 0);
    t.EndGame();
    EXPECT_FALSE(t.Game.gameRunning);
    EXPECT_EQ(view.ended, 1);
    EXPECT_EQ(t.Game.score, 50);
    EXPECT_EQ(t.Game.lines, 1);
    EXPECT_EQ(t.Game.board.at(5, 18), PieceO); // the O's top half fell into row 18
    EXPECT_EQ(t.Game.board.at(2, 11), PieceJ); // row 10 collapsed by one
    EXPECT_EQ(view.score, "50");
    EXPECT_EQ(view.shown, t.Game.board);
    EXPECT_EQ(music.commands.back(), "close /data/Stavix.mid");
    EXPECT_FALSE(t.waiting());
    // The loop is gone: time no longer changes anything.
    const Board final = t.Game.board;
    t.ticks().advance(60'000);
    EXPECT_EQ(t.Game.board, final);
}

TEST_F(Loop, EndGameWhilePausedKeepsThePauseCaptionUntilTheNextGameWaits)
{
    start(PieceT);
    t.KeyDown(vbKeyP);
    t.EndGame();
    EXPECT_FALSE(t.Game.gameRunning);
    EXPECT_TRUE(t.Paused);
    EXPECT_EQ(view.title, kPauseCaption);
    t.KeyDown(vbKeyP); // no game: nothing
    EXPECT_TRUE(t.Paused);

    t.StartGame();
    EXPECT_FALSE(t.Paused);
    EXPECT_EQ(view.title, kPauseCaption);
    t.ticks().advance(500);
    EXPECT_EQ(view.title, kRunCaption);
}

TEST_F(Loop, ASpawnOverBlocksEndsTheGameAtOnce)
{
    start(PieceT);
    t.Game.board.clear();
    fillRow(3, {1});
    fillRow(2, {1, 5});
    put(PieceO, 1, 5, 17);
    t.Game.board.set(5, 18, PieceJ);
    t.ticks().advance(500); // (5, 18) is taken: the O lands where it is
    ASSERT_TRUE(t.Landed);
    t.ticks().advance(100 + 500); // the removal's pause, the step delay, then the T's place is taken
    EXPECT_TRUE(t.GameOver);
    EXPECT_FALSE(t.Game.gameRunning);
    EXPECT_EQ(view.ended, 1);
    EXPECT_EQ(t.Game.board.at(5, 2), PieceT); // written over the blocks, still visible
    EXPECT_EQ(view.shown, t.Game.board);
}

TEST_F(Loop, WholeGamesRunInMillisecondsAndEveryGameEnds)
{
    Randomize(3.0);
    t.StartingLevel = 4;
    t.FillLines = true;
    for (int game = 0; game < 5; ++game) {
        t.StartGame();
        EXPECT_EQ(t.Game.level, 4);
        EXPECT_EQ(view.level, "4");
        int steps = 0;
        while (t.Game.gameRunning && steps < 10'000) {
            t.ticks().advance(97);
            if (steps % 3 == 0)
                t.KeyDown(steps % 2 ? vbKeyLeft : vbKeyUp);
            if (steps % 11 == 0)
                t.KeyDown(vbKeyDown);
            ++steps;
        }
        EXPECT_FALSE(t.Game.gameRunning);
        EXPECT_TRUE(t.GameOver);
        EXPECT_EQ(view.ended, game + 1);
        EXPECT_EQ(view.shown, t.Game.board);
    }
}

TEST_F(Loop, FillDrawsOnlyForTheLowerRowsAndTheChanceGrowsWithTheLevel)
{
    t.FillLines = true;
    // Level 0: a block only where 30 r is below 1. First cell of column 1 at row 10 gets one.
    std::vector<float> d(90, 0.5f);
    d[0] = 0.0f;
    d.insert(d.begin() + 1, 0.5f); // its colour: whole part of 7 * 0.5, plus 1: a Z
    d.push_back(0.9f);             // the next piece (O)
    d.push_back(0.9f);             // the one after it
    {
        ScriptedDraws s(d);
        t.StartGame();
        EXPECT_TRUE(s.usedUpExactly());
    }
    EXPECT_EQ(t.Game.board.at(1, 10), PieceZ);
    int blocks = 0;
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 3; r <= kRows; ++r)
            blocks += t.Game.board.at(c, r) != 0;
    EXPECT_EQ(blocks, 1);
    t.EndGame();

    // Level 9: 30 r <= 9 gives a block, so r = 0.3 does and r = 0.34 does not.
    t.StartingLevel = 9;
    std::vector<float> e;
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 10; r <= kRows; ++r) {
            const bool block = (c + r) % 2 == 0;
            e.push_back(block ? 0.3f : 0.34f);
            if (block)
                e.push_back(0.0f); // an I
        }
    e.push_back(0.9f);
    e.push_back(0.9f);
    ScriptedDraws s(e);
    t.StartGame();
    EXPECT_TRUE(s.usedUpExactly());
    EXPECT_DOUBLE_EQ(t.StepDelay, 0.5 - 0.0472 * 9);
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 10; r <= kRows; ++r)
            EXPECT_EQ(t.Game.board.at(c, r), (c + r) % 2 == 0 ? PieceI : 0) << c << "," << r;
}

TEST_F(Loop, AnUnsetStartingLevelShowsAnEmptyLevelUntilTheFirstLanding)
{
    start();
    EXPECT_EQ(view.level, "");
    t.Game.board.clear();
    put(PieceO, 1, 5, 18);
    t.ticks().advance(600);
    EXPECT_EQ(view.level, "0");
}

TEST_F(Loop, MusicStartsWithTheGameRestartsEvery150SecondsAndIsClosedAtTheEnd)
{
    t.PlaySounds = true;
    start(PieceT);
    EXPECT_EQ(music.commands, (std::vector<std::string>{"open /data/Stavix.mid", "play /data/Stavix.mid"}));
    t.KeyDown(vbKeyP);
    t.ticks().advance(149'999);
    EXPECT_EQ(music.commands.size(), 2u);
    t.ticks().advance(1);
    EXPECT_EQ(music.commands.size(), 3u);
    t.ticks().advance(300'000);
    EXPECT_EQ(music.commands.size(), 5u);
    EXPECT_EQ(music.commands.back(), "play /data/Stavix.mid");

    // Switched off meanwhile: the tune that plays is still closed when the game ends.
    t.PlaySounds = false;
    t.OptionsClosed();
    t.ticks().advance(300'000);
    EXPECT_EQ(music.commands.size(), 5u);
    t.EndGame();
    EXPECT_EQ(music.commands.back(), "close /data/Stavix.mid");
    EXPECT_FALSE(t.musicOpen());
}

TEST_F(Loop, SoundsSwitchedOnDuringAGameStartTheTuneAtTheNextWait)
{
    start(PieceT);
    EXPECT_TRUE(music.commands.empty());
    t.KeyDown(vbKeyP);
    t.PlaySounds = true;
    t.OptionsClosed();
    EXPECT_EQ(music.commands, (std::vector<std::string>{"play /data/Stavix.mid"}));
    t.ticks().advance(150'000);
    EXPECT_EQ(music.commands.size(), 2u);
    t.EndGame();
    EXPECT_EQ(music.commands.back(), "close /data/Stavix.mid");
}

// The synth takes a while to load: it starts when the window shows or the sounds are switched on,
// never waiting for New Game, and nothing loads with the sounds off.
TEST_F(Loop, TheTuneIsReadiedWhenTheWindowShowsOrTheSoundsAreSwitchedOn)
{
    EXPECT_EQ(music.prepares, 0);
    t.OptionsClosed();
    EXPECT_EQ(music.prepares, 0) << "sounds are off";
    t.PlaySounds = true;
    t.OptionsClosed();
    EXPECT_EQ(music.prepares, 1);
    t.setView(nullptr);
    t.setView(&view);
    EXPECT_EQ(music.prepares, 2);
    EXPECT_TRUE(music.commands.empty()) << "readying sends no command";
}

TEST_F(Loop, WithSoundsOffNothingIsHeard)
{
    start(PieceT);
    t.Game.board.clear();
    fillRow(18, {5, 6});
    put(PieceO, 1, 5, 16);
    t.ticks().advance(5'000);
    EXPECT_GT(t.Game.lines, 0);
    t.EndGame();
    EXPECT_TRUE(waves.plays.empty());
    EXPECT_TRUE(music.commands.empty());
}

TEST_F(Loop, ClosingTheWindowEndsARunningGameAndClosesTheTune)
{
    t.PlaySounds = true;
    start(PieceT);
    t.KeyDown(vbKeyP);
    t.PlaySounds = false;
    t.WindowClosing();
    EXPECT_FALSE(t.Game.gameRunning);
    EXPECT_EQ(t.view(), nullptr);
    EXPECT_EQ(music.commands.back(), "close /data/Stavix.mid");
    const int ended = view.ended;
    t.ticks().advance(60'000);
    EXPECT_EQ(view.ended, ended);

    // Closed without a game and with sounds on: the tune's close is sent as always.
    t.PlaySounds = true;
    music.commands.clear();
    t.WindowClosing();
    EXPECT_EQ(music.commands, (std::vector<std::string>{"close /data/Stavix.mid"}));
}

TEST_F(Loop, KeysOutsideAGameDoNothing)
{
    EXPECT_TRUE(t.KeyDown(vbKeyLeft));
    EXPECT_TRUE(t.KeyDown(vbKeyP));
    EXPECT_FALSE(t.Paused);
    EXPECT_FALSE(t.KeyDown(65));
    EXPECT_EQ(view.draws, 0);
}

TEST_F(Loop, ClearTurnsLikeUp)
{
    start(PieceT);
    t.ticks().advance(500);
    t.KeyDown(vbKeyClear);
    EXPECT_EQ(t.Game.orientation, 2);
    t.KeyDown(vbKeyUp);
    EXPECT_EQ(t.Game.orientation, 3);
}

} // namespace
} // namespace kv::blocks
