// MIDI outputs: the ALSA ports on a machine that may have no sequencer, the built-in synth as
// the mapper, and the device list a device menu shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio/alsa_midi_ports.h"
#include "support/audio_fakes.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/system_midi_out.h"
#include "signal_analysis.h"

namespace kv {
namespace {

bool haveSequencer() { return std::filesystem::exists("/dev/snd/seq"); }

TEST(AlsaMidiPorts, WithoutASequencerThereAreNoPortsAndOpeningReportsIt)
{
    if (haveSequencer()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    AlsaMidiPorts ports;
    EXPECT_FALSE(ports.available());
    EXPECT_EQ(ports.count(), 0);
    EXPECT_EQ(ports.name(0), "");
    for (int port : {0, 1, -1}) EXPECT_EQ(ports.open(port), kAudioBadDevice);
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

TEST(SystemMidiOut, TheMapperIsTheBuiltInSynth)
{
    ASSERT_TRUE(std::filesystem::exists(soundFontPath()))
        << "No General MIDI SoundFont at " << soundFontPath()
        << " (install the Debian package timgm6mb-soundfont)";
    SystemMidiOut out(Synth::Mode::Offline);
    ASSERT_EQ(out.open(kMidiMapper), kAudioOk);
    out.shortMsg(noteOnMsg(0, 60, 127));
    EXPECT_GT(test::rms(out.synth().render(4410)), 1e-3);
    EXPECT_EQ(out.close(), kAudioOk);
    EXPECT_FALSE(out.synth().isOpen());
    EXPECT_EQ(out.close(), kAudioOk) << "closing twice is harmless";
}

TEST(SystemMidiOut, ADeviceThatIsNotThereGivesACodeAndLosesMessages)
{
    SystemMidiOut out(Synth::Mode::Offline);
    const int n = out.deviceCount();
    if (!haveSequencer()) {
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(out.open(n), kAudioBadDevice);
    out.shortMsg(noteOnMsg(0, 60, 127));
    EXPECT_EQ(out.close(), kAudioOk);
}

TEST(SystemMidiOut, LiveMapperOpensOrSaysWhyNot)
{
    // With no sound server and no sound card this must come back with a code, not hang or throw.
    SystemMidiOut out;
    const int code = out.open(kMidiMapper);
    EXPECT_TRUE(code == kAudioOk || code == kAudioNoOutput || code == kAudioNoSoundFont) << code;
    out.shortMsg(noteOnMsg(0, 60, 1));
    out.shortMsg(noteOffMsg(0, 60));
    EXPECT_EQ(out.close(), kAudioOk);
}

TEST(MidiDeviceList, TheSynthComesFirstThenEveryPort)
{
    SystemMidiOut out(Synth::Mode::Offline);
    const auto list = midiDeviceList(out, "MIDI Mapper");
    ASSERT_EQ(static_cast<int>(list.size()), out.deviceCount() + 1);
    EXPECT_EQ(list[0], "MIDI Mapper");
}

// What the piano relies on holds for the real output and for the fake that stands in for it.
template <class Out>
class MidiOutContract : public ::testing::Test {
protected:
    Out out;
};
struct OfflineMidiOut : SystemMidiOut {
    OfflineMidiOut() : SystemMidiOut(Synth::Mode::Offline) {}
};
using MidiOuts = ::testing::Types<OfflineMidiOut, RecordingMidiOut>;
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
