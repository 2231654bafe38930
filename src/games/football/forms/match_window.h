#pragma once
// What both football match windows share: the pitch, the scores, the clock label, the "Hra" menu,
// the keys and the way a match starts, pauses, ends and goes back to the start window. The rules
// are football::Match; the window forwards keys, menu items and real time to it and draws it.
#include "games/football/core/match.h"
#include "platform/forms.h"

#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class QMainWindow;

namespace kv {
class KeyAdapter;
class TickDriver;
} // namespace kv

namespace kv::football {

class Pitch;

class MatchForm : public Form {
public:
    Match& match() { return match_; }
    const Match& match() const { return match_; }
    // The driver that feeds real time while the window is loaded (tests suspend it).
    TickDriver* driver() const;

    // Menu items.
    void mnuNewGame_Click();
    void mnuPause_Click();
    void mnuExit_Click();

protected:
    // The window's own texts and sizes.
    struct Design {
        QString caption;
        QString timePrefix; // before the seconds left
        int clientWidth;    // twips
        int clientHeight;
        int timeLeft; // Left of the clock label
    };
    MatchForm(const char* name, Mode mode, Design design);
    ~MatchForm() override;

    QWidget* createWindow() override;
    void onLoad() override;
    void onUnload() override;
    void windowDestroyed() override;
    void closeRequested() override;
    void onActivatedFromProgram() override;

    // The one-player window adds its opponent's label and portrait and the computer's view.
    virtual void addControls(QWidget* /*pitch*/) {}
    virtual void refreshControls() {}
    virtual void dropControls() {}
    // The result box's text and title for these scores.
    virtual QString resultText(int red, int blue) const = 0;
    virtual QString resultTitle() const = 0;

    // Draws what changed.
    void refresh();
    QWidget* pitchWidget() const;

private:
    void showResult();
    void placeTime();

    Match match_;
    Design design_;
    QPointer<QMainWindow> window_;
    Pitch* pitch_ = nullptr;
    QLabel* redGoals_ = nullptr;
    QLabel* blueGoals_ = nullptr;
    QLabel* time_ = nullptr;
    QAction* pause_ = nullptr;
    // Children of the window, which goes some time after an unload: the form may go first and takes
    // them along then, as both hold on to it.
    QPointer<TickDriver> driver_;
    QPointer<KeyAdapter> keys_;
    int blueGoalsRight_ = 0; // the right-aligned labels keep their right edge as the text changes
    int timeRight_ = 0;
    // Last drawn, so that a tick with nothing new costs nothing.
    std::int16_t shownRed_ = -1, shownBlue_ = -1, shownTime_ = -1;
    bool shownPauseItem_ = true;
};

// Shows `fallback` when no window of the program is left on the screen (`leaving` is on its way
// out and does not count), so that closing a football window never leaves the child with nothing.
void keepAWindowShowing(const char* fallback, const QWidget* leaving = nullptr);

} // namespace kv::football
