// Piano figures: how long a key takes from the key event to its new look on screen (press and
// release), how long the window takes to open and close, and what one second of a three-note
// chord costs the built-in synth (rendered offline: the share of one core it needs to play live).
#include "piano/core/piano.h"
#include "piano/forms/klavir.h"
#include "piano/forms/register.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/midi_out.h"
#include "platform/audio/synth.h"
#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/forms.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// An output that takes everything and keeps count, so the figures leave out any device.
class CountingMidiOut : public kv::MidiOut {
public:
    CountingMidiOut() : previous_(kv::setMidiOut(this)) {}
    ~CountingMidiOut() override { kv::setMidiOut(previous_); }
    int deviceCount() override { return 0; }
    std::string deviceName(int) override { return {}; }
    kv::AudioResult open(int) override { return kv::kAudioOk; }
    void shortMsg(std::uint32_t) override { ++messages; }
    kv::AudioResult close() override { return kv::kAudioOk; }
    long messages = 0;

private:
    kv::MidiOut* previous_;
};

void BM_PianoKeyToScreen(benchmark::State& state)
{
    CountingMidiOut midi;
    kv::ScriptedDialogs dialogs;
    kv::piano::registerForms();
    kv::forms().show(kv::form::Klavir);
    auto* form = kv::forms().get<kv::piano::Klavir>(kv::form::Klavir);
    QWidget* key = form->key(0);
    key->setFocus();
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::keyPress(key, Qt::Key_Z);
        key->repaint();
        QTest::keyRelease(key, Qt::Key_Z);
        key->repaint();
    }
    state.counters["messages"] = double(midi.messages);
    kv::forms().reset();
}
BENCHMARK(BM_PianoKeyToScreen)->Unit(benchmark::kMicrosecond);

void BM_PianoOpenAndClose(benchmark::State& state)
{
    CountingMidiOut midi;
    kv::ScriptedDialogs dialogs;
    kv::piano::registerForms();
    for (auto _ : state) {
        kv::forms().show(kv::form::Klavir);
        kv::forms().get(kv::form::Klavir)->window()->repaint();
        kv::forms().unload(kv::form::Klavir);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    kv::forms().reset();
}
BENCHMARK(BM_PianoOpenAndClose)->Unit(benchmark::kMillisecond);

void BM_SynthChordSecond(benchmark::State& state)
{
    // The program's synth at the output's rate, rendered offline: a chord of Z, C and B.
    kv::Synth synth(48000);
    if (synth.open() != 0) {
        state.SkipWithError("the built-in synth did not open (no SoundFont?)");
        return;
    }
    std::vector<float> left(48000), right(48000);
    double rendered = 0;
    for (auto _ : state) {
        for (int note : {60, 64, 67})
            synth.shortMsg(kv::noteOnMsg(0, note, 127));
        synth.write(left.data(), right.data(), 48000);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        for (int note : {60, 64, 67})
            synth.shortMsg(kv::noteOffMsg(0, note));
        rendered += 1.0;
    }
    // Seconds of sound per second of work: the share of a core the live synth needs is 1 / this.
    state.counters["realtime_x"] = benchmark::Counter(rendered, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthChordSecond)->Unit(benchmark::kMillisecond);

} // namespace
