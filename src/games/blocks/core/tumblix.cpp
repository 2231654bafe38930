/*
 * Runs the falling-blocks game on a board whose cells hold the falling piece alongside the settled
 * blocks, so movePiece, SpawnPiece and row removal all edit those cells directly. run() is a
 * resumable state machine driven by next_. Each step either goes straight on or starts a wait
 * through WaitSeconds, and run() then returns. The wait's tick, a key or a menu command later
 * calls poke(), which looks at the wait again and resumes run() once it is over. tumblix() creates
 * the engine lazily in a function-local slot. The option helpers at the end check the level text
 * and write the three options to the settings file.
 */
#include "games/blocks/core/tumblix.h"

#include "games/blocks/core/pieces.h"
#include "platform/audio/audio.h"
#include "platform/files.h"
#include "platform/numtext.h"
#include "platform/rnd.h"

#include <cmath>
#include <memory>

namespace kv::blocks {
namespace {

// The step delay falls linearly with the level: at level 3 it is 0.5 - 3 × 0.0472 = 0.3584 s, and
// at level 9 it is 0.0752 s.
constexpr double kLevelZeroDelay = 0.5;
constexpr double kDelayPerLevel = 0.0472;
// finishRemoval shortens StepDelay only while the new level is at most this value, so levels above
// 9 keep the level-9 speed.
constexpr int kLastFasterLevel = 9;
constexpr int kRowsPerLevel = 10;
constexpr double kRemovalPause = 0.1;
constexpr std::int64_t kMusicRestartMs = 150'000;
constexpr std::int64_t kPauseLookMs = 200;
// Indexed by how many rows one landing removes, then multiplied by level + 1 in finishRemoval: two
// rows at level 3 give 150 × 4 = 600 points.
constexpr std::array<std::int64_t, 5> kPointsForRows{0, 50, 150, 500, 1000};
// Indexed by the removed-row count; entry 0 is never played because the Vanished step plays a
// sound only when at least one row was full.
constexpr std::array<const char*, 5> kRowSounds{nullptr, "Stavix4.wav", "Stavix5.wav", "Stavix6.wav", "Stavix7.wav"};

std::unique_ptr<Tumblix>& engineSlot()
{
    static std::unique_ptr<Tumblix> engine;
    return engine;
}

} // namespace

// Both ticks are one-shot and only poke the engine; scheduleWait sets their interval before each
// start.
Tumblix::Tumblix()
{
    waitTick_ = ticks_.add(
        "wait", 0, [this] { poke(); }, Ticks::Kind::OneShot);
    musicTick_ = ticks_.add(
        "music", 0, [this] { poke(); }, Ticks::Kind::OneShot);
}

std::string Tumblix::soundPath(const std::string& name) const { return dataFolder_ + "/" + name; }

// Scales Rnd() by 7, truncates and adds 1, so a draw in [0, 1) gives a piece type from 1 to 7.
int Tumblix::drawPiece() { return static_cast<int>(7.0f * Rnd()) + 1; }

// --- drawing, sounds, labels ---

void Tumblix::DrawBoard()
{
    if (view_)
        view_->drawBoard(Game.board);
}

void Tumblix::PlayWave(const char* name)
{
    if (PlaySounds)
        wavePlayer().play(soundPath(name), WaveFallback::Beep);
}

void Tumblix::closeMusic()
{
    musicPlayer().close(musicPath());
    // musicOpen_ lets endOfGame and WindowClosing close the tune even after PlaySounds has been
    // switched off.
    musicOpen_ = false;
}

void Tumblix::showScore()
{
    if (view_)
        view_->showScore(std::to_string(Game.score));
}

void Tumblix::showLabels()
{
    if (!view_)
        return;
    view_->showScore(std::to_string(Game.score));
    view_->showLevel(std::to_string(Game.level));
    view_->showLines(std::to_string(Game.lines));
}

// --- pieces ---

void Tumblix::SpawnPiece()
{
    const Shape* shape = shapeOf(Game.piece, 1);
    if (!shape)
        return;
    for (const Offset& o : *shape) {
        const int c = Game.pieceX + o.dx;
        const int r = Game.pieceY + o.dy;
        // Cells off the board are skipped rather than refused.
        if (!Board::inside(c, r))
            continue;
        // A taken cell only marks the game over; the loop acts on GameOver at PassDone, after this
        // pass has finished.
        if (Game.board.at(c, r) != 0)
            GameOver = true;
        Game.board.set(c, r, static_cast<std::int16_t>(Game.piece));
    }
}

// Checks every target cell first and returns false without touching the board if any is blocked.
// Only then does it erase the old cells the new shape does not reuse and paint the new cells not
// already held.
bool Tumblix::movePiece(int dx, int dy, int newOrientation)
{
    const Shape* now = shapeOf(Game.piece, Game.orientation);
    const Shape* then = shapeOf(Game.piece, newOrientation);
    if (!now || !then)
        return false;
    // Because the piece is written into the board, its own current cells must count as free when
    // the target cells are tested.
    auto present = [&](int c, int r) {
        for (const Offset& o : *now)
            if (Game.pieceX + o.dx == c && Game.pieceY + o.dy == r)
                return true;
        return false;
    };
    const int x = Game.pieceX + dx;
    const int y = Game.pieceY + dy;
    auto wanted = [&](int c, int r) {
        for (const Offset& o : *then)
            if (x + o.dx == c && y + o.dy == r)
                return true;
        return false;
    };
    for (const Offset& o : *then) {
        const int c = x + o.dx;
        const int r = y + o.dy;
        if (!Board::inside(c, r) || (Game.board.at(c, r) != 0 && !present(c, r)))
            return false;
    }
    for (const Offset& o : *now) {
        const int c = Game.pieceX + o.dx;
        const int r = Game.pieceY + o.dy;
        // Cells shared by the old and new position are left alone, so they are never cleared and
        // then set again.
        if (Board::inside(c, r) && !wanted(c, r))
            Game.board.set(c, r, 0);
    }
    for (const Offset& o : *then) {
        const int c = x + o.dx;
        const int r = y + o.dy;
        if (!present(c, r))
            Game.board.set(c, r, static_cast<std::int16_t>(Game.piece));
    }
    Game.pieceX = x;
    Game.pieceY = y;
    Game.orientation = newOrientation;
    return true;
}

void Tumblix::MovePieceDown()
{
    // A piece or orientation that does not exist neither moves nor lands.
    if (!shapeOf(Game.piece, Game.orientation))
        return;
    // A refused step is the only thing that lands the piece; run() then starts row removal in the
    // same pass.
    if (!movePiece(0, 1, Game.orientation))
        Landed = true;
    // While dropping, the step sound is left out; only the landing sound plays.
    if (Landed)
        PlayWave("Stavix2.wav");
    else if (!Dropping)
        PlayWave("Stavix3.wav");
}

void Tumblix::MovePieceLeft()
{
    // A blocked move leaves the board as it was, but the board is redrawn either way.
    movePiece(-1, 0, Game.orientation);
    DrawBoard();
}

void Tumblix::MovePieceRight()
{
    movePiece(1, 0, Game.orientation);
    DrawBoard();
}

void Tumblix::RotatePiece()
{
    // An orientation of 0 means there is no rotation, and the piece stays as it is.
    if (const int next = nextOrientation(Game.piece, Game.orientation))
        movePiece(0, 0, next);
    DrawBoard();
}

// --- a game ---

void Tumblix::StartGame()
{
    // New Game is ignored while a game runs.
    if (Game.gameRunning)
        return;
    Randomize();
    Game.board.clear();
    Game.lines = 0;
    Game.piece = 0;
    Game.nextPiece = 0;
    Game.score = 0;
    // An unset starting level plays as level 0, but its label shows empty text.
    Game.level = StartingLevel.value_or(0);
    Game.pieceX = 0;
    Game.pieceY = 0;
    Game.orientation = 0;
    Game.gameRunning = true;
    Dropping = false;
    Paused = false;
    if (view_) {
        view_->showScore("0");
        view_->showLines("0");
        view_->showLevel(StartingLevel ? std::to_string(*StartingLevel) : std::string());
    }
    const int start = StartingLevel.value_or(0);
    StepDelay = kLevelZeroDelay - kDelayPerLevel * start;
    DropStartY = 0;
    if (FillLines) {
        // Column by column; only the lower half draws numbers, one for the chance, one for the colour.
        for (int c = 1; c <= kColumns; ++c)
            for (int r = 1; r <= kRows; ++r) {
                // Only rows 10 to 18 are filled. A truncated draw of 0..29 that is at most the
                // starting level places a block, so level 3 fills roughly 4 cells in 30 and level
                // 0 roughly 1 in 30.
                if (r < 10)
                    continue;
                const int chance = static_cast<int>(30.0f * Rnd());
                if (chance <= start) {
                    Game.board.set(c, r, static_cast<std::int16_t>(drawPiece()));
                    DrawBoard();
                }
            }
    }
    DrawBoard();

    // The loop proper.
    if (PlaySounds) {
        musicPlayer().open(musicPath());
        musicPlayer().play(musicPath());
        // musicStart_ is virtual time, and musicCheck and scheduleWait count the 150 s restart
        // from it.
        musicStart_ = ticks_.now();
        musicOpen_ = true;
    }
    Randomize();
    GameOver = false;
    // With Landed true, the first PassStart places a piece instead of moving one.
    Landed = true;
    // The first placeNextPiece promotes this draw, so the game starts with a random piece rather
    // than type 0.
    Game.nextPiece = drawPiece();
    next_ = Step::PassStart;
    // run() returns at the first wait; the ticks carry the game on from there.
    run();
}

void Tumblix::placeNextPiece()
{
    Game.piece = Game.nextPiece;
    Game.nextPiece = drawPiece();
    Game.pieceX = 5;
    Game.orientation = 1;
    Game.pieceY = Game.piece == PieceI ? 1 : 2;
    SpawnPiece();
    if (view_)
        view_->showNext(Game.nextPiece);
    // Cleared even when SpawnPiece has just set GameOver; the loop still ends at PassDone.
    Landed = false;
}

void Tumblix::startRemoval()
{
    // Full rows are emptied at once, so they vanish on screen. full_ remembers them for the
    // row-by-row collapse in run().
    full_.fill(false);
    fullCount_ = 0;
    for (int r = kRows; r >= 1; --r) {
        bool full = true;
        for (int c = 1; c <= kColumns && full; ++c)
            full = Game.board.at(c, r) != 0;
        // full_ has kRows + 1 entries, so it is indexed by row number directly and entry 0 is
        // unused.
        full_[std::size_t(r)] = full;
        if (full) {
            ++fullCount_;
            for (int c = 1; c <= kColumns; ++c)
                Game.board.set(c, r, 0);
        }
    }
    DrawBoard();
}

void Tumblix::finishRemoval()
{
    // A level is gained when the line total crosses a multiple of 10: with 8 lines and 3 new rows,
    // 8 / 10 = 0 and 11 / 10 = 1.
    if (Game.lines / kRowsPerLevel < (Game.lines + fullCount_) / kRowsPerLevel) {
        PlayWave("Stavix1.wav");
        ++Game.level;
        if (Game.level <= kLastFasterLevel)
            StepDelay -= kDelayPerLevel;
    }
    Game.lines += fullCount_;
    // The points use the level after any increase: one row that takes the lines from 9 to 10 at
    // level 0 scores 50 × 2 = 100.
    if (fullCount_ >= 1 && fullCount_ <= 4)
        Game.score += kPointsForRows[std::size_t(fullCount_)] * (std::int64_t(Game.level) + 1);
}

void Tumblix::endOfGame()
{
    // Idle stops run(), and both ticks are stopped so no further poke resumes the loop.
    next_ = Step::Idle;
    Game.gameRunning = false;
    ticks_.stop(waitTick_);
    ticks_.stop(musicTick_);
    // Whatever was opened is closed, even when the sounds were switched off meanwhile.
    if (PlaySounds || musicOpen_)
        closeMusic();
    if (view_)
        view_->gameEnded();
}

void Tumblix::run()
{
    // A call made while the loop is already running returns at once, and the outer loop carries
    // on.
    if (inRun_)
        return;
    inRun_ = true;
    for (bool going = true; going;) {
        switch (next_) {
        case Step::Idle: going = false; break;
        case Step::PassStart:
            if (Landed)
                placeNextPiece();
            else
                MovePieceDown();
            DrawBoard();
            if (Landed) {
                startRemoval();
                next_ = Step::Vanished;
                // WaitSeconds returns true when no wait is pending, as during a drop, and the loop
                // then continues at once.
                going = WaitSeconds(kRemovalPause);
            } else {
                next_ = Step::PassEnd;
            }
            break;
        case Step::Vanished:
            // The index is capped at 4, the last entry of kRowSounds.
            if (fullCount_ > 0)
                PlayWave(kRowSounds[std::size_t(fullCount_ > 4 ? 4 : fullCount_)]);
            examined_ = kRows;
            next_ = Step::Collapse;
            break;
        case Step::Collapse:
            // Rows that were not full are skipped. Row 1 is never examined: if full, it has
            // already been emptied and nothing lies above it.
            while (examined_ >= 2 && !full_[std::size_t(examined_)])
                --examined_;
            if (examined_ < 2) {
                finishRemoval();
                showLabels();
                next_ = Step::PassEnd;
                break;
            }
            // Every row above the examined one moves down by one; row 1 comes in empty.
            for (int r = examined_; r >= 2; --r) {
                for (int c = 1; c <= kColumns; ++c)
                    Game.board.set(c, r, Game.board.at(c, r - 1));
                // The full_ marks shift with the rows, so full rows above are still found after
                // the move.
                full_[std::size_t(r)] = full_[std::size_t(r - 1)];
            }
            for (int c = 1; c <= kColumns; ++c)
                Game.board.set(c, 1, 0);
            full_[1] = false;
            next_ = Step::Collapsed;
            going = WaitSeconds(kRemovalPause);
            break;
        case Step::Collapsed:
            DrawBoard();
            // The examined row now holds the one that was above it: look at it again, unless it
            // was row 2, where the examination ends.
            if (examined_ == 2)
                examined_ = 1;
            next_ = Step::Collapse;
            break;
        case Step::PassEnd:
            next_ = Step::PassDone;
            if (Dropping) {
                if (Landed) {
                    Dropping = false;
                    if (DropStartY != 0) {
                        // The drop bonus is the number of rows fallen since Down: pressed at row 3
                        // and landed at row 15, it gives 12 points.
                        Game.score += Game.pieceY - DropStartY;
                        showScore();
                        DropStartY = 0;
                    }
                }
            } else {
                // Only normal passes wait between gravity steps; a drop runs its passes back to
                // back.
                going = WaitSeconds(StepDelay);
            }
            break;
        case Step::PassDone:
            // GameOver is acted on only here, so a pass always finishes before the game ends.
            if (GameOver) {
                endOfGame();
                going = false;
            } else {
                next_ = Step::PassStart;
            }
            break;
        }
    }
    inRun_ = false;
}

// --- waiting ---

bool Tumblix::WaitSeconds(double seconds)
{
    // During a drop there is no wait, and true tells run() to go on.
    if (Dropping)
        return true;
    waitStart_ = ticks_.now();
    // The wait ends at the first millisecond at which its time has run out.
    waitMs_ = static_cast<std::int64_t>(std::ceil(seconds * 1000.0 - 1e-6));
    waiting_ = true;
    // The wait is looked at once straight away, so a wait that is already over lets run() continue
    // without a tick.
    return !waitGoesOn();
}

// One round of the wait: what a waiting loop would do each time it looks up from the events.
bool Tumblix::waitGoesOn()
{
    const std::int64_t elapsed = ticks_.now() - waitStart_;
    // While Paused, the wait never ends. Its time still runs from waitStart_, so a pause longer
    // than the remaining time ends the wait as soon as it is lifted.
    if (!(Paused || elapsed < waitMs_)) {
        endWait(true);
        return false;
    }
    musicCheck();
    // A game over or a drop ends the wait without restoring the caption.
    if (GameOver || Dropping) {
        endWait(false);
        return false;
    }
    if (Paused && view_ && view_->caption() != kPauseCaption)
        view_->setCaption(kPauseCaption);
    scheduleWait();
    return true;
}

void Tumblix::musicCheck()
{
    if (!PlaySounds)
        return;
    if (!musicStart_ || ticks_.now() - *musicStart_ >= kMusicRestartMs) {
        musicPlayer().play(musicPath());
        musicStart_ = ticks_.now();
        musicOpen_ = true;
    }
}

void Tumblix::scheduleWait()
{
    if (Paused) {
        // Looks again now and then, so that virtual time keeps up with a long pause.
        ticks_.setInterval(waitTick_, std::max<std::int64_t>(waitStart_ + waitMs_ - ticks_.now(), kPauseLookMs));
        ticks_.start(waitTick_);
    } else {
        // At least 1 ms, so an overdue wait fires soon rather than with a zero interval.
        ticks_.setInterval(waitTick_, std::max<std::int64_t>(waitStart_ + waitMs_ - ticks_.now(), 1));
        ticks_.start(waitTick_);
    }
    if (PlaySounds && musicStart_) {
        // The music tick fires when the restart is due, so the tune restarts even in the middle of
        // a long wait.
        ticks_.setInterval(musicTick_, std::max<std::int64_t>(*musicStart_ + kMusicRestartMs - ticks_.now(), 1));
        ticks_.start(musicTick_);
    } else {
        ticks_.stop(musicTick_);
    }
}

void Tumblix::endWait(bool restoreCaption)
{
    waiting_ = false;
    ticks_.stop(waitTick_);
    ticks_.stop(musicTick_);
    if (restoreCaption && view_ && view_->caption() == kPauseCaption)
        view_->setCaption(kRunCaption);
}

// Something happened while the game waits (a key, a menu command, a tick): the wait looks again.
void Tumblix::poke()
{
    // Ignored when nothing waits, or while run() is already on the stack.
    if (!waiting_ || inRun_)
        return;
    if (!waitGoesOn())
        run();
}

// --- the window's commands ---

bool Tumblix::KeyDown(int keyCode)
{
    // Moving, rotating, dropping and pausing act only on a running, unpaused piece that has not
    // landed.
    const bool free = Game.gameRunning && !Paused && !Landed;
    switch (keyCode) {
    case vbKeyLeft:
        if (free)
            MovePieceLeft();
        break;
    case vbKeyRight:
        if (free)
            MovePieceRight();
        break;
    case vbKeyUp:
    case vbKeyClear:
        if (free)
            RotatePiece();
        break;
    case vbKeyDown:
        if (free) {
            Dropping = true;
            // The start row is recorded once per drop, so pressing Down again does not shrink the
            // bonus.
            if (DropStartY == 0)
                DropStartY = Game.pieceY;
        }
        break;
    case vbKeyP:
        // P pauses a free piece, and it resumes any paused running game.
        if (free)
            Paused = true;
        else if (Game.gameRunning && Paused)
            Paused = false;
        break;
    // Other keys are not the game's, and they leave the wait untouched.
    default: return false;
    }
    // The wait sees the new Paused or Dropping at once instead of at its next tick.
    poke();
    return true;
}

void Tumblix::TogglePause()
{
    Paused = !Paused;
    poke();
}

void Tumblix::EndGame()
{
    // The waiting loop notices GameOver through poke, runs to PassDone and ends the game there.
    GameOver = true;
    poke();
}

void Tumblix::PauseIfRunning()
{
    if (Game.gameRunning) {
        Paused = true;
        poke();
    }
}

void Tumblix::OptionsClosed()
{
    // Sounds may just have been switched on, so the synth gets ready before the wait resumes.
    prepareMusic();
    poke();
}

void Tumblix::setView(TumblixView* view)
{
    view_ = view;
    if (view)
        prepareMusic();
}

void Tumblix::prepareMusic()
{
    // The synth loads in the background while the child looks at the board, not at New Game.
    if (PlaySounds)
        musicPlayer().prepare();
}

void Tumblix::WindowClosing()
{
    if (Game.gameRunning) {
        GameOver = true;
        // A waiting game reaches endOfGame through this poke; if it still runs, it was not
        // waiting, and it is ended directly.
        poke();
        // Not in a wait (cannot happen between events): stop the loop where it stands.
        if (Game.gameRunning)
            endOfGame();
    } else if (PlaySounds || musicOpen_) {
        closeMusic();
    }
    // Afterwards no wait or tick is left, and with view_ null the engine draws nothing until a new
    // view is set.
    waiting_ = false;
    ticks_.stop(waitTick_);
    ticks_.stop(musicTick_);
    view_ = nullptr;
}

Tumblix& tumblix()
{
    auto& slot = engineSlot();
    if (!slot)
        slot = std::make_unique<Tumblix>();
    return *slot;
}

// The old engine is destroyed, and its ticks with it.
void resetTumblix() { engineSlot() = std::make_unique<Tumblix>(); }

// --- options ---

LevelCheck checkStartingLevel(const std::string& text)
{
    if (!IsNumeric(text))
        return LevelCheck::NotANumber;
    const double value = Val(text);
    // The bounds are checked on the numeric value, so 0 and 9 both pass.
    if (value < 0 || value > 9)
        return LevelCheck::OutOfRange;
    return LevelCheck::Ok;
}

std::string optionsFileBytes(std::optional<int> startingLevel, bool fillLines, bool playSounds)
{
    auto truth = [](bool b) { return std::string(b ? "True" : "False"); };
    // Lines end in CR LF. An unset starting level is written as an empty value, and Hide Splash is
    // always empty.
    std::string out = "[Tumblix32]\r\n";
    out += "Starting Level=" + (startingLevel ? std::to_string(*startingLevel) : std::string()) + "\r\n";
    out += "Fill Lines=" + truth(fillLines) + "\r\n";
    out += "Play Sounds=" + truth(playSounds) + "\r\n";
    out += "Hide Splash=\r\n";
    return out;
}

bool SaveSettings(const Tumblix& game)
{
    // Returns whatever writeFileAtomically reports.
    return writeFileAtomically(configFolder() + "/Tumblix32.ini",
                               optionsFileBytes(game.StartingLevel, game.FillLines, game.PlaySounds));
}

} // namespace kv::blocks
