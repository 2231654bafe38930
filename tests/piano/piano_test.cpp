// The piano's rules against the recording MIDI output: which messages each key, menu choice and
// loudness gives, and that no note is left sounding.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "piano/core/piano.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "support/audio_fakes.h"

namespace kv::piano {
namespace {

// Formats a message the way RecordingMidiOut lists it in calls, so for example noteOnMsg(0, 60,
// 127) becomes "msg 0x007F3C90".
std::string hex(std::uint32_t msg)
{
    char text[24];
    std::snprintf(text, sizeof text, "msg 0x%08X", static_cast<unsigned>(msg));
    return text;
}

class PianoTest : public ::testing::Test {
protected:
    // load itself records a close and an open, so the records are cleared to leave each test only
    // what it causes.
    void SetUp() override
    {
        ASSERT_TRUE(piano.load());
        midi.calls.clear();
        midi.messages.clear();
    }

    // The messages the piano sent since the last call, as the output recorded them.
    std::vector<std::uint32_t> sent()
    {
        // Delivered messages come first and messages sent with no output open follow, so the order
        // between the two lists is lost; all three records are emptied for the next call.
        std::vector<std::uint32_t> all = midi.messages;
        all.insert(all.end(), midi.lost.begin(), midi.lost.end());
        midi.messages.clear();
        midi.lost.clear();
        midi.calls.clear();
        return all;
    }

    // Two ports, so device item 0 is the mapper and items 1 and 2 open ports 0 and 1.
    RecordingMidiOut midi{{"Midi Through Port-0", "USB Keyboard & Synth"}};
    Piano piano;
};

TEST(PianoKeys, EveryComputerKeyPlaysItsKeyAndNoOtherKeyPlays)
{
    // The seventeen computer keys in piano order; KeyToIndex must give each one its position here.
    const std::string order = "ZSXDCVGBHNJM,L.;/";
    for (int k = 0; k < kKeyCount; ++k)
        EXPECT_EQ(KeyToIndex(order[static_cast<std::size_t>(k)]), k) << order[static_cast<std::size_t>(k)];
    // Only these exact codes map, so lower-case 'z', the other letters and negative or zero codes
    // all give -1.
    for (int other : std::initializer_list<int>{'A', 'Q', 'K', 'z', '<', ' ', '\'', 0, -1, 0x01000004 /* Return */})
        EXPECT_EQ(KeyToIndex(other), -1) << other;
    // The keys read white, black, white ... as on a piano from C to E.
    std::string colours;
    for (const Key& k : kKeys)
        colours += k.black ? 'b' : 'w';
    // From C up to E: two black keys between C and E, none between E and F, three between F and
    // the next B.
    EXPECT_EQ(colours, "wbwbwwbwbwbwwbwbw");
}

TEST(PianoLoad, OpensTheBuiltInSynthAndListsThePorts)
{
    RecordingMidiOut midi({"Midi Through Port-0", "FLUID Synth"});
    Piano piano;
    EXPECT_TRUE(piano.load());
    // load closes first and only then opens the mapper, whose device number is -1.
    EXPECT_EQ(midi.calls, (std::vector<std::string>{"close", "open -1"}));
    EXPECT_EQ(midi.openDevice, kMidiMapper);
    EXPECT_EQ(piano.ports(), (std::vector<std::string>{"Midi Through Port-0", "FLUID Synth"}));
    // NumDevs counts every port, while ports() is the list the menu shows.
    EXPECT_EQ(piano.NumDevs, 2);
    EXPECT_EQ(piano.checkedDevice(), 0);
    // The defaults load sets: channel 0, base note 60 and full velocity 127.
    EXPECT_EQ((std::vector<int>{piano.Channel, piano.BaseNote, piano.Volume}), (std::vector<int>{0, 60, 127}));
}

TEST(PianoLoad, ListsTenPortsAtMostAndNoneWithoutPorts)
{
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i)
        many.push_back("Port " + std::to_string(i));
    {
        RecordingMidiOut midi(many);
        Piano piano;
        piano.load();
        EXPECT_EQ(piano.NumDevs, 12);
        // With twelve ports only the first ten are listed, and item 10 still opens port 9.
        ASSERT_EQ(piano.ports().size(), 10u);
        EXPECT_EQ(piano.ports().back(), "Port 9");
        EXPECT_TRUE(piano.device_Click(10));
        EXPECT_EQ(midi.openDevice, 9);
    }
    RecordingMidiOut none;
    Piano piano;
    EXPECT_TRUE(piano.load());
    EXPECT_TRUE(piano.ports().empty());
}

TEST(PianoLoad, ASynthThatDoesNotOpenIsReportedAndTheKeysStillMove)
{
    RecordingMidiOut midi;
    // Only the mapper fails to open, so load returns false and records a nonzero result.
    midi.openResults[kMidiMapper] = kAudioNoOutput;
    Piano piano;
    EXPECT_FALSE(piano.load());
    EXPECT_NE(piano.MidiResult, 0);
    EXPECT_EQ(piano.checkedDevice(), 0);
    piano.keyDown('Z');
    EXPECT_TRUE(piano.pressed(0));
    piano.keyUp('Z');
    EXPECT_FALSE(piano.pressed(0));
    // With nothing open the note-on and note-off go to lost, yet the key state still follows the
    // keys.
    EXPECT_EQ(midi.lost, (std::vector<std::uint32_t>{noteOnMsg(0, 60, 127), noteOffMsg(0, 60)}));
}

TEST_F(PianoTest, ZAndSlashWithTheDefaults)
{
    struct Case {
        char key;
        std::vector<std::string> calls;
    };
    for (const Case& c :
         {Case{'Z', {"msg 0x007F3C90", "msg 0x00003C80"}}, Case{'/', {"msg 0x007F4C90", "msg 0x00004C80"}}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(piano.keyDown(c.key));
        EXPECT_TRUE(piano.pressed(KeyToIndex(c.key)));
        EXPECT_TRUE(piano.keyUp(c.key));
        EXPECT_FALSE(piano.pressed(KeyToIndex(c.key)));
        EXPECT_EQ(midi.calls, c.calls);
        // Both messages must have gone to an open output, not to lost.
        EXPECT_EQ(midi.lost.size(), 0u) << "sent with nothing open";
        midi.calls.clear();
    }
}

TEST_F(PianoTest, ChannelTen)
{
    // Item 9 is the tenth channel, so the status bytes become 0x99 and 0x89.
    piano.chan_Click(9);
    EXPECT_TRUE(midi.calls.empty()) << "choosing a channel sends nothing";
    piano.keyDown('Z');
    piano.keyUp('Z');
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{0x007F3C99u, 0x00003C89u}));
    // Item 16 is past the sixteen channels and leaves the channel as it was.
    piano.chan_Click(16); // no such item
    EXPECT_EQ(piano.Channel, 9);
}

TEST_F(PianoTest, AHeldKeySoundsOnceHoweverOftenTheKeyboardRepeatsIt)
{
    // Keyboard auto-repeat gives repeated keyDowns; only the first sends a note-on while the key
    // is held.
    for (int i = 0; i < 5; ++i)
        piano.keyDown('S');
    piano.keyUp('S');
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 61, 127), noteOffMsg(0, 61)}));
}

TEST_F(PianoTest, ChordsSoundTogetherAndEachKeyGoesUpAlone)
{
    // Keys 0, 4 and 5 give notes 60, 64 and 65 from base 60.
    for (char c : {'Z', 'C', 'V'})
        piano.keyDown(c);
    piano.keyUp('C');
    EXPECT_TRUE(piano.pressed(0));
    EXPECT_FALSE(piano.pressed(4));
    EXPECT_TRUE(piano.pressed(5));
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 60, 127), noteOnMsg(0, 64, 127), noteOnMsg(0, 65, 127),
                                                  noteOffMsg(0, 64)}));
}

TEST_F(PianoTest, OtherKeysDoNothing)
{
    EXPECT_FALSE(piano.keyDown('A'));
    EXPECT_FALSE(piano.keyUp('A'));
    // Indexes outside 0..16 send nothing.
    piano.NoteOn(-1);
    piano.NoteOff(-1);
    piano.NoteOn(17);
    EXPECT_TRUE(sent().empty());
}

TEST_F(PianoTest, BaseNoteTypedIn)
{
    struct Case {
        std::optional<std::string> answer;
        int base; // from 70
    };
    // Whole numbers from 0 to 111 are taken, and halves round to even (59.5 and 60.5 give 60, 61.5
    // gives 62). Spaces, '+' and exponents are accepted. Commas, trailing text, overflow and
    // values past 111 are refused and keep 70.
    const Case cases[] = {
        {"111", 111},  {"0", 0},       {"112", 70},        {"-1", 70},    {"abc", 70},
        {"12abc", 70}, {"", 70},       {std::nullopt, 70}, {"59.5", 60},  {"60.5", 60},
        {"61.5", 62},  {"110.5", 110}, {"111.5", 70},      {"-0.5", 0},   {" 64 ", 64},
        {"+64", 64},   {"1e2", 100},   {"59,5", 70},       {"1e999", 70}, {"99999999999999999999", 70},
        {".", 70},     {"6 4", 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(cancelled)"));
        ASSERT_TRUE(piano.base_Click(std::string("70")));
        // base_Click returns whether the answer was taken; no accepted answer here gives 70, so
        // the expected result is base != 70.
        EXPECT_EQ(piano.base_Click(c.answer), c.base != 70);
        EXPECT_EQ(piano.BaseNote, c.base);
    }
}

TEST_F(PianoTest, BaseNote111PutsTheTopKeyOnTheLastMidiNote)
{
    // 111 is the largest base, because the top key adds 16 and 111 + 16 = 127, the last MIDI note.
    ASSERT_TRUE(piano.base_Click(std::string("111")));
    piano.keyDown('/');
    piano.keyDown('Z');
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 127, 127), noteOnMsg(0, 111, 127)}));
}

TEST_F(PianoTest, LoudnessIsTheVelocityOfTheNextNoteOn)
{
    piano.keyDown('Z');
    // Position 0 gives velocity 0, 64 gives 64, and 500 is clamped to 127.
    piano.vol_Change(0); // the bar's right end
    piano.keyDown('X');
    piano.vol_Change(64);
    piano.keyDown('C');
    piano.vol_Change(500);
    piano.keyDown('V');
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 60, 127), noteOnMsg(0, 62, 0), noteOnMsg(0, 64, 64),
                                                  noteOnMsg(0, 65, 127)}));
    // With velocity zero the third byte is empty, leaving only note 0x3E (62) and status 0x90.
    EXPECT_EQ(noteOnMsg(0, 62, 0), 0x00003E90u);
}

TEST_F(PianoTest, AReleaseSilencesTheNoteThePressStarted)
{
    piano.keyDown('Z');
    piano.chan_Click(9);
    piano.base_Click(std::string("72"));
    piano.keyUp('Z');
    // The release uses the channel and note from the press, not the channel 9 and base 72 chosen
    // in between.
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOnMsg(0, 60, 127), noteOffMsg(0, 60)}));
    // A key that is not down still sends its release, on the present channel and note.
    piano.keyUp('Z');
    // With no press on record the release is built from the present settings: channel 9, note 72,
    // the base plus index 0.
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{noteOffMsg(9, 72)}));
    EXPECT_EQ(piano.MidiMsg, noteOffMsg(9, 72));
}

TEST_F(PianoTest, ChoosingADeviceWhileAKeyIsHeldSilencesItOnTheOldOutputFirst)
{
    // Z and M are keys 0 and 11, notes 60 and 71.
    piano.keyDown('Z');
    piano.keyDown('M');
    midi.calls.clear();
    EXPECT_TRUE(piano.device_Click(2));
    // The held notes are silenced on the old output before it closes; item 2 then opens port 1.
    EXPECT_EQ(midi.calls,
              (std::vector<std::string>{hex(noteOffMsg(0, 60)), hex(noteOffMsg(0, 71)), "close", "open 1"}));
    EXPECT_EQ(midi.openDevice, 1);
    EXPECT_EQ(piano.checkedDevice(), 2);
    EXPECT_FALSE(piano.pressed(0));
    EXPECT_FALSE(piano.pressed(11));
    // The held key plays again on the new output when pressed anew.
    midi.calls.clear();
    piano.keyUp('Z');
    // The keyUp still sends a note-off (see the release test above), so only the last call is
    // checked for the new note-on.
    piano.keyDown('Z');
    EXPECT_TRUE(piano.pressed(0));
    EXPECT_EQ(midi.calls.back(), hex(noteOnMsg(0, 60, 127)));
}

TEST_F(PianoTest, ADeviceThatFailsToOpenKeepsItsCheckAndTheMapperRestoresSound)
{
    // Port 0 refuses to open, so item 1 fails, yet its check and the error stay set.
    midi.openResults[0] = kAudioError;
    EXPECT_FALSE(piano.device_Click(1));
    EXPECT_EQ(piano.checkedDevice(), 1);
    EXPECT_EQ(piano.MidiResult, kAudioError);
    piano.keyDown('Z');
    piano.keyUp('Z');
    // With no output open both messages are counted as lost.
    EXPECT_EQ(midi.lost.size(), 2u);
    EXPECT_EQ(midi.messages.size(), 0u);

    // Item 0 goes back to the mapper, which opens, so sound returns.
    EXPECT_TRUE(piano.device_Click(0));
    EXPECT_EQ(piano.checkedDevice(), 0);
    EXPECT_EQ(midi.openDevice, kMidiMapper);
    piano.keyDown('Z');
    EXPECT_EQ(midi.messages, (std::vector<std::uint32_t>{noteOnMsg(0, 60, 127)}));
}

TEST_F(PianoTest, UnloadReleasesEveryHeldKeyThenCloses)
{
    piano.keyDown('Z');
    // NoteOn(16) presses the top key directly, note 76; unload then sends the offs in key order
    // before closing.
    piano.NoteOn(16);
    midi.calls.clear();
    piano.unload();
    EXPECT_EQ(midi.calls, (std::vector<std::string>{hex(noteOffMsg(0, 60)), hex(noteOffMsg(0, 76)), "close"}));
    for (int k = 0; k < kKeyCount; ++k)
        EXPECT_FALSE(piano.pressed(k)) << k;
}

TEST_F(PianoTest, LoadingAgainStartsFromTheDefaults)
{
    piano.chan_Click(3);
    piano.base_Click(std::string("40"));
    piano.vol_Change(10);
    piano.device_Click(1);
    piano.unload();
    EXPECT_TRUE(piano.load());
    // After unload and load, device, channel, base note and loudness are all back to their
    // defaults.
    EXPECT_EQ((std::vector<int>{piano.checkedDevice(), piano.Channel, piano.BaseNote, piano.Volume}),
              (std::vector<int>{0, 0, 60, 127}));
    EXPECT_EQ(midi.openDevice, kMidiMapper);
}

TEST(BaseNoteText, IsReadWithThePointWhateverTheLocale)
{
    // The child's desktop may name another decimal separator; the input box reads the point.
    EXPECT_EQ(baseNoteFromText("61.5"), 62);
    // The comma form is refused even where the desktop locale uses a comma.
    EXPECT_EQ(baseNoteFromText("61,5"), std::nullopt);
}

} // namespace
} // namespace kv::piano
