#pragma once
// The floating clock: a clock face in the top-left corner of the screen that shows the time and how
// long it has been loaded. Its rules live in hodiny_rules.h; this is the window.
#include "frame/core/hodiny_rules.h"
#include "platform/forms.h"

#include <QFrame>
#include <QPixmap>
#include <array>
#include <functional>

class QLabel;
class QTimer;

namespace kv::frame {

// The picture box: a sunken frame around the clock face; the hands are drawn over the face.
class ClockFace : public QFrame {
public:
    ClockFace(QWidget* parent, QPixmap face);

    // The hands to draw (in the face's scale, -2..2 across the inner area); none until the first
    // redraw after loading.
    void setHands(const HandTips& tips, const std::array<QColor, 3>& colors);
    bool hasHands() const { return hands_; }
    // Where a point of the face's scale lies in the widget.
    QPointF toPixels(HandTip tip) const;

    std::function<void()> onClick;

private:
    // Where the hands lie, with their width; nothing before the first redraw.
    QRect handsRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QPixmap face_;
    bool hands_ = false;
    HandTips tips_;
    std::array<QColor, 3> colors_; // hour, minute, second
    bool pressed_ = false;
};

class Hodiny : public Form {
public:
    Hodiny();

    // Timer handlers (called directly by tests).
    void tmrClock_Timer();
    void tmr_Timer();
    // The one wake a second, just after the second of the time of day changes: the hands' redraw,
    // and from one second after loading on, the counter's tick. Then the next wake is armed.
    void secondTimer_Timer();
    QTimer* secondTimer() const { return secondTimer_; }
    // A click on the face: asks whether to hide the clock.
    void picBackGround_Click();

    // Instance state: survives unload, gone with release.
    ElapsedCounter counter;
    ClockHands hands;
    HandColor HourHandColor;
    HandColor MinuteHandColor;
    HandColor SecondHandColor;

    ClockFace* face() const { return face_; }
    QLabel* label(int i) const { return labels_[static_cast<std::size_t>(i - 1)]; } // Label1..Label3

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void onUnload() override;
    void showWindow(QWidget* window) override;
    void windowDestroyed() override;
    // Only the hide question takes the clock away.
    void closeRequested() override {}

private:
    ClockFace* face_ = nullptr;
    std::array<QLabel*, 3> labels_{};
    // An idle clock wakes the program once a second: one timer does the work of the 100 ms poll
    // and the 1000 ms counter.
    QTimer* secondTimer_ = nullptr;
    std::int64_t loadedAtMs_ = 0;
    std::int64_t lastTickMs_ = 0;
    std::int64_t secondDueMs_ = 0;
    void armSecondTimer();
};

} // namespace kv::frame
