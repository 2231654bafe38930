#pragma once
// Result codes of the sound and MIDI outputs: 0 is success, anything else a reason the caller
// may show or ignore. No exception leaves these classes.

namespace kv {

enum AudioResult : int {
    kAudioOk = 0,
    kAudioError = 1,       // the device refused, or failed for a reason it did not give
    kAudioBadDevice = 2,   // no device with that number
    kAudioNoSoundFont = 3, // the built-in synth has no usable SoundFont
    kAudioNoOutput = 4,    // no audio output (neither PulseAudio/PipeWire nor ALSA)
    kAudioNotOpen = 5,     // the command needs an open device or file
    kAudioBadFile = 6,     // a file that is missing or is not what it should be
};

} // namespace kv
