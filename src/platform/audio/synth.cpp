#include "platform/audio/synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"

namespace kv {
namespace {

constexpr int kChannels = 32;
constexpr int kDrumChannel = 9;

// FluidSynth writes its warnings (a missing preset, a driver it could not open) to the terminal;
// the program has its own single line for a missing sound output.
void quietFluidSynth()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

bool startsWith(const std::string& path, std::size_t length, auto&& check)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::string head(length, '\0');
    std::ifstream f(path, std::ios::binary);
    return f.read(head.data(), static_cast<std::streamsize>(length)) && check(head);
}

// The tune's events reach the synth here, moved to the tune's own channels. The player owns the
// event and plays it again at the next start, so the channel is put back afterwards. System
// messages (a reset in a file would silence the piano too) are left out.
int tuneEvent(void* data, fluid_midi_event_t* event)
{
    auto* synth = static_cast<fluid_synth_t*>(data);
    if (fluid_midi_event_get_type(event) >= 0xF0)
        return FLUID_OK;
    const int channel = fluid_midi_event_get_channel(event);
    fluid_midi_event_set_channel(event, Synth::kTuneChannelBase + (channel & 0x0F));
    const int result = fluid_synth_handle_midi_event(synth, event);
    fluid_midi_event_set_channel(event, channel);
    return result;
}

} // namespace

std::string soundFontPath()
{
    const char* env = std::getenv("KVADRIK_SOUNDFONT");
    return (env && *env) ? std::string(env) : std::string(kDefaultSoundFont);
}

bool looksLikeSoundFont(const std::string& path)
{
    return startsWith(
        path, 12, [](const std::string& h) { return h.compare(0, 4, "RIFF") == 0 && h.compare(8, 4, "sfbk") == 0; });
}

bool looksLikeMidiFile(const std::string& path)
{
    // FluidSynth only looks at the first four bytes, and a file it then fails to parse just plays
    // nothing; checking the header lets the caller say so.
    return startsWith(path, 18, [](const std::string& h) {
        auto u16 = [&](int at) {
            return (static_cast<unsigned char>(h[at]) << 8) | static_cast<unsigned char>(h[at + 1]);
        };
        return h.compare(0, 4, "MThd") == 0 && u16(4) == 0 && u16(6) == 6 && u16(8) <= 2 && u16(10) >= 1 &&
               h.compare(14, 4, "MTrk") == 0;
    });
}

Synth::Synth(double sampleRate) : sampleRate_(sampleRate) { quietFluidSynth(); }

Synth::~Synth() { close(); }

int Synth::open()
{
    if (synth_)
        return kAudioOk;
    lastError_.clear();

    const std::string font = soundFontPath();
    if (!looksLikeSoundFont(font)) {
        lastError_ = "no readable SoundFont at " + font;
        return kAudioNoSoundFont;
    }

    settings_ = new_fluid_settings();
    if (!settings_) {
        lastError_ = "FluidSynth settings could not be made";
        return kAudioError;
    }
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate_);
    fluid_settings_setint(settings_, "synth.midi-channels", kChannels);
    // The default gain is meant for many simultaneous voices; the piano and the music are sparse.
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    // Rendering happens in the caller's thread, in the caller's time.
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    // A tune that ends would reset the whole synth, the piano's channels with it.
    fluid_settings_setint(settings_, "player.reset-synth", 0);

    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        lastError_ = "FluidSynth could not be started";
        close();
        return kAudioError;
    }
    fluid_synth_set_channel_type(synth_, kTuneChannelBase + kDrumChannel, CHANNEL_TYPE_DRUM);
    if (fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) {
        lastError_ = "the SoundFont " + font + " could not be loaded";
        close();
        return kAudioNoSoundFont;
    }
    return kAudioOk;
}

void Synth::close()
{
    if (player_)
        delete_fluid_player(player_);
    player_ = nullptr;
    if (synth_)
        delete_fluid_synth(synth_);
    synth_ = nullptr;
    if (settings_)
        delete_fluid_settings(settings_);
    settings_ = nullptr;
}

void Synth::shortMsg(std::uint32_t msg)
{
    if (!synth_)
        return;
    const ShortMsg m = ShortMsg::unpack(msg);
    const int ch = m.channel();
    switch (m.status < 0x80 || m.status >= 0xF0 ? 0 : m.kind()) {
    case 0x80: fluid_synth_noteoff(synth_, ch, m.data1); break;
    case 0x90:
        // Velocity 0 is a release on every MIDI device.
        if (m.data2 == 0)
            fluid_synth_noteoff(synth_, ch, m.data1);
        else
            fluid_synth_noteon(synth_, ch, m.data1, m.data2);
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
    if (!synth_)
        return;
    for (int ch = 0; ch < kTuneChannelBase; ++ch)
        fluid_synth_all_sounds_off(synth_, ch);
}

void Synth::resetTuneChannels()
{
    // Silence, default controllers and the default instrument: the next start sounds like the first.
    for (int ch = kTuneChannelBase; ch < kChannels; ++ch) {
        fluid_synth_all_sounds_off(synth_, ch);
        fluid_synth_cc(synth_, ch, 121, 0); // reset all controllers
        fluid_synth_program_change(synth_, ch, 0);
    }
}

int Synth::startTune(const std::string& path)
{
    if (!synth_)
        return kAudioNotOpen;
    stopTune();
    if (!looksLikeMidiFile(path))
        return kAudioBadFile;
    // Read here, so that the player does not read the file in the middle of rendering.
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file && !file.eof())
        return kAudioBadFile;
    player_ = new_fluid_player(synth_);
    if (!player_)
        return kAudioError;
    fluid_player_set_playback_callback(player_, tuneEvent, synth_);
    if (fluid_player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK ||
        fluid_player_play(player_) != FLUID_OK) {
        stopTune();
        return kAudioError;
    }
    return kAudioOk;
}

void Synth::stopTune()
{
    if (!synth_)
        return;
    if (player_) {
        // The caller renders nothing meanwhile, so the player can go at once (it must never go
        // while the synth is being rendered).
        fluid_player_stop(player_);
        delete_fluid_player(player_);
        player_ = nullptr;
    }
    resetTuneChannels();
}

bool Synth::tunePlaying() const { return player_ && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING; }

bool Synth::tuneFinished() const { return player_ && fluid_player_get_status(player_) == FLUID_PLAYER_DONE; }

bool Synth::active() const { return synth_ && (tunePlaying() || fluid_synth_get_active_voice_count(synth_) > 0); }

void Synth::write(float* left, float* right, int frames)
{
    if (!synth_) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    // FluidSynth renders in blocks of 64 frames; any count works, it buffers the rest.
    fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1);
}

std::vector<float> Synth::render(int frames)
{
    std::vector<float> mono(static_cast<std::size_t>(frames > 0 ? frames : 0), 0.0f);
    if (!synth_ || mono.empty())
        return mono;
    std::vector<float> left(mono.size()), right(mono.size());
    write(left.data(), right.data(), frames);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (left[i] + right[i]);
    return mono;
}

} // namespace kv
