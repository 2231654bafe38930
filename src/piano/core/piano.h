#pragma once
// The piano's rules: seventeen keys from a base note up by semitones, played on the MIDI output
// chosen from a list, on one of sixteen channels, at one loudness. Plain C++: the window forwards
// its keys, clicks and menu choices here and draws the keys' states; the messages go to
// kv::midiOut().
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::piano {

inline constexpr int kKeyCount = 17;
// Room in the device menu besides the built-in synth; ports past these are not listed.
inline constexpr int kMaxDevices = 10;
inline constexpr int kChannelCount = 16;
// With the top key 16 semitones up, 111 keeps every key within the MIDI notes (0 .. 127).
inline constexpr int kMaxBaseNote = 111;
inline constexpr int kDefaultBaseNote = 60;
inline constexpr int kMaxVolume = 127;

struct Key {
    char computerKey; // its caption: the character on a US keyboard, which is also its Qt key code
    bool black;
};

// The keys from the lowest note up.
// clang-format off
inline constexpr std::array<Key, kKeyCount> kKeys{{
    {'Z', false}, {'S', true},  {'X', false}, {'D', true},  {'C', false}, {'V', false},
    {'G', true},  {'B', false}, {'H', true},  {'N', false}, {'J', true},  {'M', false},
    {',', false}, {'L', true},  {'.', false}, {';', true},  {'/', false},
}};
// clang-format on

// The key a computer key plays (by the character at its place on a US keyboard, upper case,
// as Qt names keys), -1 for any other key.
int KeyToIndex(int keyCode);

// A base note typed by the child: a whole number 0 .. 111 after rounding half to even, or
// nothing for anything else (not a number, out of range, however large).
std::optional<int> baseNoteFromText(const std::string& text);

class Piano {
public:
    // Lists the output ports (at most kMaxDevices), opens the built-in synth and sets every
    // default. False when the synth did not open (the window says so and plays silently).
    bool load();
    // Releases every pressed key and closes the output.
    void unload();

    // Menu item `index` of the device menu: 0 the built-in synth, i the port i - 1. The notes
    // still sounding are released on the present output before it closes; then the chosen one
    // opens. False when it did not open: the choice stays and the keys play silently.
    bool device_Click(int index);
    // Channel item `index` (0 is the channel shown as "1"). Nothing is sent.
    void chan_Click(int index);
    // The input box's answer (nothing when cancelled): becomes the base note when it is a whole
    // number 0 .. 111 after rounding; anything else is ignored. True when it was taken.
    bool base_Click(const std::optional<std::string>& answer);
    // The loudness bar's value: the velocity of the next Note On.
    void vol_Change(int value);

    // Press and release key k (0 .. 16); -1 and other values do nothing. A pressed key does not
    // sound again until released; a release silences the very note the press started, whatever
    // the channel and base note are now.
    void NoteOn(int k);
    void NoteOff(int k);
    // The computer keyboard; true when the key is one of the piano's.
    bool keyDown(int keyCode);
    bool keyUp(int keyCode);
    // Releases every pressed key (the window lost the keyboard, or closes).
    void releaseAll();

    bool pressed(int k) const { return k >= 0 && k < kKeyCount && pressed_[static_cast<std::size_t>(k)]; }
    // Names of the listed ports, in menu order after the synth.
    const std::vector<std::string>& ports() const { return ports_; }
    // The menu item that carries the check mark.
    int checkedDevice() const { return DeviceID + 1; }

    int NumDevs = 0;                 // output ports counted at load
    int DeviceID = -1;               // the output in use: -1 the synth, else the port number
    int MidiResult = 0;              // result of the last close or open
    std::uint32_t MidiMsg = 0;       // the last message sent
    int Channel = 0;                 // 0 .. 15
    int Volume = kMaxVolume;         // 0 .. 127, velocity of every Note On
    int BaseNote = kDefaultBaseNote; // note of key 0

private:
    void send(std::uint32_t msg);

    std::vector<std::string> ports_;
    std::array<bool, kKeyCount> pressed_{};
    std::array<std::uint32_t, kKeyCount> release_{}; // the Note Off of each pressed key
};

} // namespace kv::piano
