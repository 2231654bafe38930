#pragma once
// Shared set-up of the window tests: the two forms registered, a clean result store, an empty
// settings section, a hand-set clock, and nothing left over afterwards.
#include "frame/register_clock_report.h"
#include "frame/result_store.h"
#include "platform/clock.h"
#include "platform/forms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <gtest/gtest.h>

class ClockReportForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::registerClockAndReportForms();
        kv::results() = {};
        QSettings(QStringLiteral("Kvadrik"), QStringLiteral("Tikar")).clear();
        clock.setTime(12, 0, 0);
    }

    void TearDown() override
    {
        kv::forms().release("Hodiny");
        kv::forms().release("Vysvedcenie");
        kv::forms().collectReleased();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kv::results() = {};
    }

    kv::ManualClock clock;
};
