#pragma once
// Shared set-up of the window tests: the two forms registered, a clean result store, an empty
// settings section, a hand-set clock, and nothing left over afterwards.
#include "frame/forms/register.h"
#include "frame/core/result_store.h"
#include "platform/form_names.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <gtest/gtest.h>

class ClockReportForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::frame::registerForms();
        kv::frame::results() = {};
        // The clock's colours start from an empty store: what an earlier test saved is written out
        // first (the store holds saves until its event is over), then the file goes.
        kv::flushSettings();
        std::remove((kv::configFolder() + "/Tikar.conf").c_str());
        clock.setTime(12, 0, 0);
    }

    void TearDown() override
    {
        kv::forms().release(kv::form::Hodiny);
        kv::forms().release(kv::form::Vysvedcenie);
        kv::forms().collectReleased();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kv::frame::results() = {};
    }

    kv::ManualClock clock;
};
