// The program's outputs: installed while alive, made at their first use from the audio module,
// silent where there is no module to load.
#include <gtest/gtest.h>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/system_audio.h"
#include "support/audio_fakes.h"

namespace kv {
namespace {

TEST(SystemAudio, InstallsItsOutputsAndPutsThePreviousOnesBack)
{
    RecordingWavePlayer waves;
    RecordingMusicPlayer music;
    RecordingMidiOut midi;
    {
        SystemAudio audio;
        EXPECT_NE(&wavePlayer(), &waves);
        EXPECT_NE(&musicPlayer(), &music);
        EXPECT_NE(&midiOut(), &midi);
    }
    EXPECT_EQ(&wavePlayer(), &waves);
    EXPECT_EQ(&musicPlayer(), &music);
    EXPECT_EQ(&midiOut(), &midi);
}

// The test binary has no module beside it: what a program whose module is missing gets.
TEST(SystemAudio, WithoutTheModuleEverythingIsSilentAndSaysSo)
{
    if (SystemAudio::moduleAvailable())
        GTEST_SKIP() << "an audio module lies beside the test binary";
    SystemAudio audio;
    wavePlayer().play("/nowhere/Zavid1.wav", WaveFallback::Silent);
    EXPECT_EQ(musicPlayer().open("/nowhere/Stavix.mid"), kAudioNoOutput);
    EXPECT_EQ(musicPlayer().play("/nowhere/Stavix.mid"), kAudioNoOutput);
    EXPECT_EQ(midiOut().deviceCount(), 0);
    EXPECT_EQ(midiOut().open(kMidiMapper), kAudioNoOutput);
    EXPECT_EQ(midiOut().open(0), kAudioBadDevice);
    midiOut().shortMsg(noteOnMsg(0, 60, 127));
    EXPECT_EQ(midiOut().close(), kAudioOk);
}

} // namespace
} // namespace kv
