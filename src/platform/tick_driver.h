#pragma once
// Drives a game's kv::Ticks from real time. One driver per game window, a child of that window, so
// unloading the window stops it. It owns one timer that wakes when the next tick falls due (never
// more often than every minPeriodMs, so 1 ms ticks run in batches), feeds the real elapsed
// monotonic time to advance(), then runs what the handlers deferred (message boxes).
//
//   driver_ = new kv::TickDriver(core_.ticks(), window); // after the core registered its ticks
//   driver_->setHoldWhileDeferred(true);  // the game stands still while its message box is open
//
// While a deferred action runs (a modal box with its own event loop), the timer keeps firing:
// time goes on for the game unless setHoldWhileDeferred(true), and further deferred actions wait
// for the open one to finish. An explicitly hidden window (hide(), not minimising) suspends the
// driver until it is shown again, unless setSuspendWhenHidden(false); time spent suspended is
// not made up.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class QWidget;

namespace kv {

class Ticks;

class TickDriver : public QObject {
    Q_OBJECT

public:
    TickDriver(Ticks& ticks, QWidget* window);
    ~TickDriver() override;

    void setHoldWhileDeferred(bool hold) { holdWhileDeferred_ = hold; }
    void setSuspendWhenHidden(bool suspend);
    // Stops feeding time until resumed; the time in between is dropped.
    void setSuspended(bool suspended);
    bool suspended() const { return suspended_; }
    // Shortest gap between two wakes (default 10 ms).
    void setMinPeriodMs(int ms) { minPeriodMs_ = ms; }
    // Longest stretch of real time fed at once beyond the wait that was planned (default 250 ms):
    // after a stall the game does not jump through seconds of play.
    void setMaxStepMs(int ms) { maxStepMs_ = ms; }

    // Feeds the time elapsed since the last wake now and plans the next wake.
    void wake();
    // Lets go of the ticks for good, without touching them (the form unloads, or goes with its
    // window still there).
    void detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void plan();

    Ticks* ticks_;
    // The ticks' schedule listener reaches this driver only through this while it lives: a driver
    // destroyed with its window never touches ticks that may already be gone.
    std::shared_ptr<TickDriver*> self_;
    QWidget* window_;
    QTimer* timer_;
    qint64 planned_ = 0; // the wait planned for the next wake
    QElapsedTimer elapsed_;
    qint64 last_ = 0;
    bool holdWhileDeferred_ = false;
    bool suspendWhenHidden_ = true;
    bool suspended_ = false;
    bool hiddenByProgram_ = false;
    bool inWake_ = false;
    bool idle_ = false; // no tick ran at the last plan: the next start counts from then on
    int minPeriodMs_ = 10;
    int maxStepMs_ = 250;
};

} // namespace kv
