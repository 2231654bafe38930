#include "platform/audio/synth.h"

#include <fluidsynth.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"

namespace kv {

std::string soundFontPath()
{
    const char* env = std::getenv("KVADRIK_SOUNDFONT");
    return (env && *env) ? std::string(env) : std::string(kDefaultSoundFont);
}

Synth::Synth(Mode mode, double sampleRate) : mode_(mode), sampleRate_(sampleRate) {}

Synth::~Synth() { close(); }

int Synth::open()
{
    if (synth_) return kAudioOk;
    lastError_.clear();

    const std::string font = soundFontPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(font, ec) || !std::ifstream(font, std::ios::binary)) {
        lastError_ = "no readable SoundFont at " + font;
        return kAudioNoSoundFont;
    }

    settings_ = new_fluid_settings();
    if (!settings_) {
        lastError_ = "FluidSynth settings could not be made";
        return kAudioError;
    }
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate_);
    // The default gain is meant for many simultaneous voices; the piano and the music are sparse.
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    if (mode_ == Mode::Offline) {
        // Offline there is no real time: the file player must follow the rendered samples.
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    }

    synth_ = new_fluid_synth(settings_);
    if (!synth_ || fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) {
        lastError_ = "the SoundFont " + font + " could not be loaded";
        close();
        return kAudioNoSoundFont;
    }

    if (mode_ == Mode::Live) {
        for (const char* name : {"pulseaudio", "alsa"}) {
            fluid_settings_setstr(settings_, "audio.driver", name);
            driver_ = new_fluid_audio_driver(settings_, synth_);
            if (driver_) break;
        }
        if (!driver_) {
            lastError_ = "no audio output (PulseAudio or ALSA)";
            close();
            return kAudioNoOutput;
        }
    }
    return kAudioOk;
}

void Synth::close()
{
    if (driver_) delete_fluid_audio_driver(driver_);
    driver_ = nullptr;
    if (synth_) delete_fluid_synth(synth_);
    synth_ = nullptr;
    if (settings_) delete_fluid_settings(settings_);
    settings_ = nullptr;
}

void Synth::shortMsg(std::uint32_t msg)
{
    if (!synth_) return;
    const ShortMsg m = ShortMsg::unpack(msg);
    const int ch = m.channel();
    switch (m.status < 0x80 || m.status >= 0xF0 ? 0 : m.kind()) {
    case 0x80: fluid_synth_noteoff(synth_, ch, m.data1); break;
    case 0x90:
        // Velocity 0 is a release on every MIDI device.
        if (m.data2 == 0) fluid_synth_noteoff(synth_, ch, m.data1);
        else fluid_synth_noteon(synth_, ch, m.data1, m.data2);
        break;
    case 0xA0: fluid_synth_key_pressure(synth_, ch, m.data1, m.data2); break;
    case 0xB0: fluid_synth_cc(synth_, ch, m.data1, m.data2); break;
    case 0xC0: fluid_synth_program_change(synth_, ch, m.data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, ch, m.data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth_, ch, m.data1 | (m.data2 << 7)); break;
    default: break; // no status byte, or a system message: nothing a short message carries
    }
}

void Synth::allSoundsOff()
{
    if (synth_) fluid_synth_all_sounds_off(synth_, -1);
}

std::vector<float> Synth::render(int frames)
{
    std::vector<float> mono(static_cast<std::size_t>(frames > 0 ? frames : 0), 0.0f);
    if (!synth_ || mode_ != Mode::Offline || mono.empty()) return mono;
    std::vector<float> left(mono.size()), right(mono.size());
    // FluidSynth renders in blocks of 64 frames; any count works, it buffers the rest.
    fluid_synth_write_float(synth_, frames, left.data(), 0, 1, right.data(), 0, 1);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (left[i] + right[i]);
    return mono;
}

} // namespace kv
