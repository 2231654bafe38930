#include "tick_driver.h"

#include "ticks.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace kv {

TickDriver::TickDriver(Ticks& ticks, QWidget* window)
    : QObject(window), ticks_(&ticks), window_(window), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &TickDriver::wake);
    elapsed_.start();
    last_ = elapsed_.elapsed();
    self_ = std::make_shared<TickDriver*>(this);
    ticks_->setScheduleListener([weak = std::weak_ptr<TickDriver*>(self_)] {
        if (const auto self = weak.lock(); self && !(*self)->inWake_)
            (*self)->plan();
    });
    window_->installEventFilter(this);
    hiddenByProgram_ = window_->isHidden() && window_->testAttribute(Qt::WA_WState_ExplicitShowHide);
    plan();
}

TickDriver::~TickDriver() { detach(); }

void TickDriver::detach()
{
    // Never touches the ticks: they may be gone already (a form discarded with its window). The
    // listener left in them reaches nothing once self_ is gone.
    timer_->stop();
    self_.reset();
    ticks_ = nullptr;
}

void TickDriver::setSuspendWhenHidden(bool suspend)
{
    suspendWhenHidden_ = suspend;
    plan();
}

void TickDriver::setSuspended(bool suspended)
{
    if (suspended_ == suspended)
        return;
    suspended_ = suspended;
    last_ = elapsed_.elapsed();
    plan();
}

void TickDriver::wake()
{
    if (inWake_ || !ticks_)
        return;
    const qint64 now = elapsed_.elapsed();
    qint64 step = now - last_;
    last_ = now;
    const bool halted = suspended_ || (suspendWhenHidden_ && hiddenByProgram_);
    const bool held = holdWhileDeferred_ && ticks_->runningDeferred();
    if (!halted && !held && step > 0 && !ticks_->advancing()) {
        inWake_ = true;
        ticks_->advance(std::min<qint64>(step, planned_ + maxStepMs_));
        inWake_ = false;
    }
    // A box opened by a deferred action runs its own event loop; this timer goes on meanwhile.
    plan();
    if (ticks_ && !ticks_->runningDeferred())
        ticks_->runDeferred();
    // A deferred action may have unloaded the window: the driver is detached then.
    plan();
}

void TickDriver::plan()
{
    const bool halted = suspended_ || (suspendWhenHidden_ && hiddenByProgram_);
    const auto next = ticks_ ? ticks_->untilNext() : std::nullopt;
    if (halted || !next) {
        timer_->stop();
        idle_ = !halted;
        return;
    }
    if (idle_) {
        // A tick started after a stretch with none running: that stretch is nobody's time.
        idle_ = false;
        last_ = elapsed_.elapsed();
    }
    // Keep the phase: the time already passed since the last wake counts towards the next tick.
    const qint64 sinceLast = elapsed_.elapsed() - last_;
    const qint64 wait = std::max<qint64>(*next - sinceLast, 0);
    planned_ = std::max<qint64>(wait, minPeriodMs_);
    timer_->start(static_cast<int>(planned_));
}

bool TickDriver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            hiddenByProgram_ = true;
            plan();
        } else if (event->type() == QEvent::Show && hiddenByProgram_) {
            hiddenByProgram_ = false;
            last_ = elapsed_.elapsed();
            plan();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv
