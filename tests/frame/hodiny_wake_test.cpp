// The idle clock: one wake a second just after the second of the time of day changes, and a
// redraw of only the part of the face where the hands were and go.
#include "forms_fixture.h"

#include "frame/forms/hodiny.h"
#include "platform/form_names.h"

#include <QLabel>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

namespace {

using ClockWake = ClockReportForms;

kv::frame::Hodiny* showClock()
{
    kv::forms().show(kv::form::Hodiny);
    return kv::forms().get<kv::frame::Hodiny>(kv::form::Hodiny);
}

// Records the regions the face is asked to paint.
struct PaintLog : QObject {
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

TEST_F(ClockWake, WakesOnceASecondJustAfterTheSecondChanges)
{
    clock.setTime(9, 15, 0, 0.3);
    kv::frame::Hodiny* h = showClock();
    QTimer* wake = h->secondTimer();
    ASSERT_NE(wake, nullptr);
    EXPECT_TRUE(wake->isActive());
    EXPECT_TRUE(wake->isSingleShot());
    EXPECT_EQ(wake->timerType(), Qt::PreciseTimer);
    // 700 ms to the next second, and a little more so that the new second is seen at once.
    EXPECT_GE(wake->interval(), 700);
    EXPECT_LE(wake->interval(), 730);

    struct Step {
        double at;            // seconds after 9:15:00 when the wake comes
        bool hands;           // the hands have been drawn
        const char* seconds;  // the seconds counter
    };
    // The first wake, 0.7 s after loading, draws the hands; the counter's first tick needs a
    // whole second since loading, so it comes with the next wake, and one a second after that.
    const Step steps[] = {{1.015, true, "0"}, {2.015, true, "1"}, {3.015, true, "2"}, {4.02, true, "3"}};
    double last = 0.3;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        clock.setTime(9, 15, int(s.at), s.at - int(s.at));
        clock.advanceMs(std::int64_t((s.at - last) * 1000.0 + 0.5));
        last = s.at;
        h->secondTimer_Timer();
        EXPECT_EQ(h->face()->hasHands(), s.hands);
        EXPECT_EQ(h->hands.ClockSecond, int(s.at));
        EXPECT_EQ(h->label(3)->text(), QString::fromUtf8(s.seconds));
        EXPECT_TRUE(wake->isActive());
        // Armed again for just after the next second.
        const int toNext = int((1.0 - (s.at - int(s.at))) * 1000.0 + 0.5);
        EXPECT_GE(wake->interval(), toNext);
        EXPECT_LE(wake->interval(), toNext + 30);
    }
}

TEST_F(ClockWake, AWakeBeforeTheSecondChangesOnlyWaitsForIt)
{
    clock.setTime(9, 15, 0, 0.5);
    kv::frame::Hodiny* h = showClock();
    clock.advanceMs(300);
    clock.setTime(9, 15, 0, 0.8);
    h->secondTimer_Timer();
    EXPECT_FALSE(h->face()->hasHands());
    EXPECT_EQ(h->label(3)->text(), QStringLiteral("0"));
    EXPECT_GE(h->secondTimer()->interval(), 200);
    EXPECT_LE(h->secondTimer()->interval(), 230);
}

TEST_F(ClockWake, RedrawsOnlyWhereTheHandsWereAndGo)
{
    clock.setTime(15, 30, 0, 0.5);
    kv::frame::Hodiny* h = showClock();
    kv::frame::ClockFace* face = h->face();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h->window()));
    clock.setTime(15, 30, 1);
    h->tmrClock_Timer();
    QCoreApplication::processEvents();

    PaintLog log;
    face->installEventFilter(&log);
    const QRect inner = face->contentsRect();
    // The counters lie on the face and paint themselves: what they cover is not the face's to paint.
    QRegion counters;
    for (int i = 1; i <= 3; ++i)
        counters += h->label(i)->geometry();
    for (int second = 2; second < 40; second += 7) {
        SCOPED_TRACE(second);
        const kv::frame::HandTips before = h->hands.tips();
        clock.setTime(15, 30, second);
        h->tmrClock_Timer();
        const kv::frame::HandTips after = h->hands.tips();
        log.regions.clear();
        QCoreApplication::processEvents();
        ASSERT_EQ(log.regions.size(), 1u);
        const QRegion painted = log.regions.front();
        // Every hand, old and new, from the centre to its tip, lies in what was painted again ...
        for (const kv::frame::HandTips& tips : {before, after})
            for (kv::frame::HandTip tip : {tips.hour, tips.minute, tips.second})
                for (double f : {0.0, 0.5, 1.0}) {
                    const QPoint p = face->toPixels({tip.x * float(f), tip.y * float(f)}).toPoint();
                    EXPECT_TRUE(painted.contains(p) || counters.contains(p)) << p.x() << "," << p.y();
                }
        // ... and that is a small part of the face.
        long area = 0;
        for (const QRect& r : painted)
            area += long(r.width()) * r.height();
        EXPECT_LT(area, long(inner.width()) * inner.height() / 2);
        EXPECT_TRUE(QRegion(inner).contains(painted.boundingRect()));
    }
    face->removeEventFilter(&log);
}

} // namespace
