// MIDI outputs: the ALSA ports on a machine that may have no sequencer, the built-in synth as
// the mapper, and the device list a device menu shows.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/audio/alsa_midi_ports.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/engine_outputs.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/synth.h"
#include "signal_analysis.h"
#include "support/audio_fakes.h"
#include "support/engine_fixture.h"
#include "test_files.h"

namespace kv {
namespace {

bool haveSequencer() { return std::filesystem::exists("/dev/snd/seq"); }

TEST(AlsaMidiPorts, WithoutASequencerThereAreNoPortsAndOpeningReportsIt)
{
    if (haveSequencer())
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    AlsaMidiPorts ports;
    EXPECT_FALSE(ports.available());
    EXPECT_EQ(ports.count(), 0);
    EXPECT_EQ(ports.name(0), "");
    for (int port : {0, 1, -1})
        EXPECT_EQ(ports.open(port), kAudioBadDevice);
    EXPECT_FALSE(ports.isOpen());
    ports.send(noteOnMsg(0, 60, 100)); // lost, harmlessly
    ports.close();
}

TEST(AlsaMidiPorts, PortsThatAreNotThereCannotBeOpened)
{
    AlsaMidiPorts ports;
    const int n = ports.count();
    EXPECT_EQ(ports.open(n), kAudioBadDevice);
    EXPECT_EQ(ports.open(-1), kAudioBadDevice);
    EXPECT_EQ(ports.name(n), "");
}

// The mapper on an engine whose output the test pulls.
struct EngineMidi {
    test::ManualEngine m;
    EngineMidiOut out{m.engine};
};

TEST(EngineMidiOut, TheMapperIsTheBuiltInSynth)
{
    ASSERT_TRUE(std::filesystem::exists(soundFontPath()))
        << "No General MIDI SoundFont at " << soundFontPath() << " (install the Debian package timgm6mb-soundfont)";
    EngineMidi e;
    ASSERT_EQ(e.out.open(kMidiMapper), kAudioOk) << "opening the mapper probes the output";
    ASSERT_TRUE(test::eventually([&] { return e.m.engine->synthState() == AudioEngine::SynthState::Ready; }));
    e.out.shortMsg(noteOnMsg(0, 60, 127));
    ASSERT_TRUE(test::eventually([&] { return e.m.output->openNow(); }));
    EXPECT_GT(test::rms(e.m.output->render(4410)), 1e-3);
    EXPECT_EQ(e.out.close(), kAudioOk);
    EXPECT_LT(test::rms(e.m.output->render(22050), 22050 / 5), 3e-3) << "closing silences the held note";
    EXPECT_LT(test::rms(e.m.output->render(4410)), 1e-5);
    EXPECT_EQ(e.out.close(), kAudioOk) << "closing twice is harmless";
}

TEST(EngineMidiOut, TheMapperSaysAtOnceWhenThereIsNoOutputOrNoSoundFont)
{
    {
        EngineMidi e;
        e.m.output->refuse = true;
        EXPECT_EQ(e.out.open(kMidiMapper), kAudioNoOutput);
        e.out.shortMsg(noteOnMsg(0, 60, 127)); // lost, harmlessly
        EXPECT_EQ(e.out.close(), kAudioOk);
    }
    {
        const char* old = std::getenv("KVADRIK_SOUNDFONT");
        const std::string saved = old ? old : "";
        setenv("KVADRIK_SOUNDFONT", "/nonexistent/folder with blanks/none.sf2", 1);
        EngineMidi e;
        EXPECT_EQ(e.out.open(kMidiMapper), kAudioNoSoundFont);
        EXPECT_EQ(e.m.output->openCount(), 0);
        if (old)
            setenv("KVADRIK_SOUNDFONT", saved.c_str(), 1);
        else
            unsetenv("KVADRIK_SOUNDFONT");
    }
}

// Lets an output's hung open go once `after` has passed (only a fault waits that long), or at once
// when the test ends first.
class HangRelease {
public:
    HangRelease(std::shared_ptr<test::ManualOutputState> output, std::chrono::milliseconds after)
        : output_(std::move(output)), thread_([this, after] {
              std::unique_lock lock(mutex_);
              fired_ = !ended_.wait_for(lock, after, [this] { return done_; });
              lock.unlock();
              output_->setHang(false);
          })
    {}
    ~HangRelease() { stop(); }
    // Releases the open now; true when the time had run out before.
    bool stop()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }
    bool fired()
    {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    std::shared_ptr<test::ManualOutputState> output_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false, fired_ = false;
    std::thread thread_; // last: it uses the rest
};

// A sound server that hangs holds the engine's worker in the output's open, for seconds or for
// ever. The piano opens without waiting for it, and its keys are heard once the output comes.
TEST(EngineMidiOut, TheMapperOpensWhileTheWorkerWaitsForTheServer)
{
    ASSERT_TRUE(std::filesystem::exists(soundFontPath())) << "no General MIDI SoundFont at " << soundFontPath();
    // Waiting since an earlier sound, or since the open the piano's own probe asked for.
    for (const bool waitingBefore : {true, false}) {
        SCOPED_TRACE(waitingBefore ? "the worker waits since an earlier sound" : "the probe's open hangs");
        auto options = test::quickEngineOptions();
        // A worker already waiting is not waited for at all; an open the probe asked for, a moment.
        options.probeWait = waitingBefore ? std::chrono::hours(1) : AudioEngine::Options{}.probeWait;
        options.idleClose = std::chrono::hours(1);
        test::ManualEngine m(options);
        const auto output = m.output;
        output->setHang(true);
        HangRelease release(output, std::chrono::seconds(5));
        if (waitingBefore) {
            ASSERT_TRUE(m.engine->playWave(test::binFile("Zavid1.wav").string()));
            ASSERT_TRUE(test::eventually([&] {
                std::lock_guard lock(output->mutex);
                return output->hanging;
            }));
        }
        EngineMidiOut piano(m.engine);
        EXPECT_EQ(piano.open(kMidiMapper), kAudioOk) << "a slow server is not a missing one";
        EXPECT_FALSE(release.fired()) << "the piano's open waited for the sound server";

        EXPECT_FALSE(release.stop());
        ASSERT_TRUE(test::eventually([&] { return output->openNow(); }));
        m.output->render(22050); // whatever was asked for meanwhile
        ASSERT_TRUE(test::eventually([&] { return m.engine->synthState() == AudioEngine::SynthState::Ready; }));
        piano.shortMsg(noteOnMsg(0, 60, 127));
        EXPECT_GT(test::rms(output->render(4410)), 1e-3) << "the key is not heard";
        EXPECT_EQ(output->openCount(), 1);
    }
}

TEST(EngineMidiOut, ADeviceThatIsNotThereGivesACodeAndLosesMessages)
{
    EngineMidi e;
    const int n = e.out.deviceCount();
    if (!haveSequencer()) {
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(e.out.open(n), kAudioBadDevice);
    e.out.shortMsg(noteOnMsg(0, 60, 127));
    EXPECT_EQ(e.out.close(), kAudioOk);
}

TEST(MidiDeviceList, TheSynthComesFirstThenEveryPort)
{
    EngineMidi e;
    const auto list = midiDeviceList(e.out, "MIDI Mapper");
    ASSERT_EQ(static_cast<int>(list.size()), e.out.deviceCount() + 1);
    EXPECT_EQ(list[0], "MIDI Mapper");
}

// What the piano relies on holds for the real output and for the fake that stands in for it.
template <class Out> class MidiOutContract : public ::testing::Test {
protected:
    Out out;
};
struct ManualEngineMidiOut : test::ManualEngine, EngineMidiOut {
    ManualEngineMidiOut() : EngineMidiOut(engine) {}
};
using MidiOuts = ::testing::Types<ManualEngineMidiOut, RecordingMidiOut>;
TYPED_TEST_SUITE(MidiOutContract, MidiOuts);

TYPED_TEST(MidiOutContract, OpensTheMapperRefusesUnknownDevicesAndClosesHarmlessly)
{
    MidiOut& midi = this->out;
    EXPECT_EQ(midi.close(), kAudioOk) << "closing with nothing open";
    const int n = midi.deviceCount();
    EXPECT_EQ(midi.deviceName(n), "");
    EXPECT_EQ(midi.deviceName(-1), "");
    EXPECT_EQ(midi.open(n), kAudioBadDevice);
    EXPECT_EQ(midi.open(-2), kAudioBadDevice);
    if (std::filesystem::exists(soundFontPath())) {
        EXPECT_EQ(midi.open(kMidiMapper), kAudioOk);
    }
    midi.shortMsg(noteOnMsg(0, 60, 100));
    midi.shortMsg(noteOffMsg(0, 60));
    EXPECT_EQ(midi.close(), kAudioOk);
    EXPECT_EQ(midi.close(), kAudioOk);
}

} // namespace
} // namespace kv
