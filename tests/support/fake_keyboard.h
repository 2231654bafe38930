#pragma once
// A keyboard whose physical state the test sets: which keys (by native scan code) are down, and
// the repeat interval. Installs itself while it is alive (#include "support/fake_keyboard.h").
#include "platform/keys.h"

#include <set>

namespace kv::test {

class FakeKeyboard : public PhysicalKeyboard {
public:
    FakeKeyboard() : previous_(setPhysicalKeyboard(this)) {}
    ~FakeKeyboard() override { setPhysicalKeyboard(previous_); }
    FakeKeyboard(const FakeKeyboard&) = delete;
    FakeKeyboard& operator=(const FakeKeyboard&) = delete;

    bool isDown(quint32 scanCode) override { return down.count(scanCode) != 0; }
    int repeatIntervalMs() override { return repeatInterval; }

    std::set<quint32> down;
    int repeatInterval = 40;

private:
    PhysicalKeyboard* previous_;
};

} // namespace kv::test
