#include "piano/core/piano.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/audio/audio.h"
#include "platform/numtext.h"

namespace kv::piano {
namespace {

// For end-to-end tests only: with KVADRIK_MIDI_LOG naming a file, every message the piano sends is
// appended to it as a line of eight hex digits, so that a test can count the notes of the real
// program on a machine without any MIDI port to listen at. Nothing happens unless it is set.
void logForTests(std::uint32_t msg)
{
    static std::FILE* const log = [] {
        const char* path = std::getenv("KVADRIK_MIDI_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    if (log) {
        std::fprintf(log, "%08x\n", static_cast<unsigned>(msg));
        std::fflush(log);
    }
}

} // namespace

int KeyToIndex(int keyCode)
{
    for (int k = 0; k < kKeyCount; ++k)
        if (kKeys[static_cast<std::size_t>(k)].computerKey == keyCode)
            return k;
    return -1;
}

std::optional<int> baseNoteFromText(const std::string& text)
{
    if (!IsNumeric(text))
        return std::nullopt;
    // The number the text shows, read without the C locale's help (a Slovak desktop would take
    // the point for no decimal separator) and without losing a huge value to 0.
    std::string_view s(text);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    const double whole = roundEven(value);
    if (!(whole >= 0 && whole <= kMaxBaseNote))
        return std::nullopt;
    return static_cast<int>(whole);
}

bool Piano::load()
{
    pressed_.fill(false);
    ports_.clear();
    NumDevs = std::max(0, midiOut().deviceCount());
    for (int i = 0; i < std::min(NumDevs, kMaxDevices); ++i)
        ports_.push_back(midiOut().deviceName(i));
    DeviceID = kMidiMapper;
    const bool opened = device_Click(0);
    Channel = 0;
    BaseNote = kDefaultBaseNote;
    Volume = kMaxVolume;
    return opened;
}

void Piano::unload()
{
    releaseAll();
    MidiResult = midiOut().close();
}

bool Piano::device_Click(int index)
{
    if (index < 0 || index > static_cast<int>(ports_.size()))
        return true;
    DeviceID = index - 1;
    // The output that plays the held notes is about to go: silence them there first.
    releaseAll();
    MidiResult = midiOut().close();
    MidiResult = midiOut().open(DeviceID);
    return MidiResult == kAudioOk;
}

void Piano::chan_Click(int index)
{
    if (index >= 0 && index < kChannelCount)
        Channel = index;
}

bool Piano::base_Click(const std::optional<std::string>& answer)
{
    if (!answer)
        return false;
    const std::optional<int> note = baseNoteFromText(*answer);
    if (!note)
        return false;
    BaseNote = *note;
    return true;
}

void Piano::vol_Change(int value) { Volume = std::clamp(value, 0, kMaxVolume); }

void Piano::NoteOn(int k)
{
    if (k < 0 || k >= kKeyCount || pressed(k))
        return;
    const auto i = static_cast<std::size_t>(k);
    pressed_[i] = true;
    release_[i] = noteOffMsg(Channel, BaseNote + k);
    send(noteOnMsg(Channel, BaseNote + k, Volume));
}

void Piano::NoteOff(int k)
{
    if (k < 0 || k >= kKeyCount)
        return;
    const auto i = static_cast<std::size_t>(k);
    // A key that is not down still sends its release, on the present channel and note.
    const std::uint32_t msg = pressed_[i] ? release_[i] : noteOffMsg(Channel, BaseNote + k);
    pressed_[i] = false;
    send(msg);
}

bool Piano::keyDown(int keyCode)
{
    const int k = KeyToIndex(keyCode);
    NoteOn(k);
    return k >= 0;
}

bool Piano::keyUp(int keyCode)
{
    const int k = KeyToIndex(keyCode);
    NoteOff(k);
    return k >= 0;
}

void Piano::releaseAll()
{
    for (int k = 0; k < kKeyCount; ++k)
        if (pressed(k))
            NoteOff(k);
}

void Piano::send(std::uint32_t msg)
{
    MidiMsg = msg;
    midiOut().shortMsg(msg);
    logForTests(msg);
}

} // namespace kv::piano
