// The recording stand-ins, and the outputs in use with none installed.
#include <gtest/gtest.h>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "support/audio_fakes.h"

namespace kv {
namespace {

// With no fake installed, the outputs in use stay silent: a wave play and a note go nowhere, opens
// report an error, there are no MIDI devices, and closing still answers kAudioOk.
TEST(AudioServices, WithNothingInstalledEverythingIsSilentAndSaysSo)
{
    wavePlayer().play("/x/Stavix1.wav", WaveFallback::Beep);
    EXPECT_NE(musicPlayer().open("/x/Stavix.mid"), kAudioOk);
    EXPECT_EQ(midiOut().deviceCount(), 0);
    EXPECT_NE(midiOut().open(kMidiMapper), kAudioOk);
    midiOut().shortMsg(noteOnMsg(0, 60, 127));
    EXPECT_EQ(midiOut().close(), kAudioOk);
}

TEST(RecordingWavePlayer, RecordsEveryPlayWhileInstalled)
{
    RecordingWavePlayer waves;
    wavePlayer().play("/game/Stavix2.wav", WaveFallback::Beep);
    wavePlayer().play("/game/Zavid1.wav", WaveFallback::Silent);
    using P = RecordingWavePlayer::Play;
    EXPECT_EQ(waves.plays,
              (std::vector<P>{{"/game/Stavix2.wav", WaveFallback::Beep}, {"/game/Zavid1.wav", WaveFallback::Silent}}));
    {
        // The inner fake takes over only while it lives; once it goes, the outer one records
        // again, so "b.wav" is its third play.
        RecordingWavePlayer inner;
        wavePlayer().play("a.wav", WaveFallback::Silent);
        EXPECT_EQ(inner.plays.size(), 1u);
    }
    wavePlayer().play("b.wav", WaveFallback::Silent);
    EXPECT_EQ(waves.plays.size(), 3u) << "the outer fake is back in use";
}

TEST(RecordingMusicPlayer, RecordsTheCommandsWithTheirPath)
{
    RecordingMusicPlayer music;
    const std::string path = "/opt/my games/Stavix.mid";
    musicPlayer().open(path);
    musicPlayer().play(path);
    musicPlayer().close(path);
    EXPECT_EQ(music.commands, (std::vector<std::string>{"open " + path, "play " + path, "close " + path}));
}

TEST(RecordingMidiOut, RecordsOpensMessagesAndClosesLikeADevice)
{
    RecordingMidiOut midi({"Port A", "Port B"});
    // Opening port index 1 is set to fail, so a later note has no device to reach.
    midi.openResults[1] = kAudioError;
    // The mapper's name comes first in the list, ahead of the two ports.
    EXPECT_EQ(midiDeviceList(midiOut(), "MIDI Mapper"), (std::vector<std::string>{"MIDI Mapper", "Port A", "Port B"}));

    EXPECT_EQ(midiOut().close(), kAudioOk);
    EXPECT_EQ(midiOut().open(kMidiMapper), kAudioOk);
    midiOut().shortMsg(noteOnMsg(0, 60, 127));
    EXPECT_EQ(midiOut().open(1), kAudioError);
    midiOut().shortMsg(noteOffMsg(0, 60));
    // Index 2 lies past the two ports (0 and 1), so the device itself is refused.
    EXPECT_EQ(midiOut().open(2), kAudioBadDevice);

    // A message is logged as status | note << 8 | velocity << 16: 0x90 | 60 (0x3C) << 8 | 127
    // (0x7F) << 16 gives 0x007F3C90; kMidiMapper is logged as -1.
    EXPECT_EQ(midi.calls,
              (std::vector<std::string>{"close", "open -1", "msg 0x007F3C90", "open 1", "msg 0x00003C80", "open 2"}));
    // The note-off came after the failed open(1), with nothing open, so it is kept in lost, not
    // messages.
    EXPECT_EQ(midi.messages, std::vector<std::uint32_t>{noteOnMsg(0, 60, 127)});
    EXPECT_EQ(midi.lost, std::vector<std::uint32_t>{noteOffMsg(0, 60)});
    EXPECT_EQ(midi.openDevice, RecordingMidiOut::kNothingOpen);
}

} // namespace
} // namespace kv
