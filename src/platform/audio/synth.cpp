#include "platform/audio/synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/audio/midi_message.h"

namespace kv {
namespace {

constexpr int kDrumChannel = 9;
constexpr int kDefaultVolume = 100;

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

std::uint32_t le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

// The chunks from `from` to `to` of a RIFF file: each one's id and where its data lies. False when a
// chunk runs past `to`.
struct Chunk {
    std::string id;
    std::uint64_t data;
    std::uint64_t size;
};
bool readChunks(std::ifstream& f, std::uint64_t from, std::uint64_t to, std::vector<Chunk>& out)
{
    for (std::uint64_t at = from; at < to;) {
        char head[8];
        if (to - at < 8 || !f.seekg(static_cast<std::streamoff>(at)) || !f.read(head, 8))
            return false;
        const std::uint64_t size = le32(head + 4);
        if (size > to - at - 8)
            return false;
        out.push_back({std::string(head, 4), at + 8, size});
        at += 8 + size + (size & 1); // chunks are padded to an even length
    }
    return true;
}

// A LIST chunk's type (the four bytes its data starts with).
std::string listType(std::ifstream& f, const Chunk& c)
{
    char type[4];
    if (c.id != "LIST" || c.size < 4 || !f.seekg(static_cast<std::streamoff>(c.data)) || !f.read(type, 4))
        return {};
    return std::string(type, 4);
}

} // namespace

std::string soundFontPath()
{
    const char* env = std::getenv("KVADRIK_SOUNDFONT");
    return (env && *env) ? std::string(env) : std::string(kDefaultSoundFont);
}

bool soundFontIsWhole(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    const std::uint64_t fileSize = std::filesystem::file_size(path, ec);
    std::ifstream f(path, std::ios::binary);
    char head[12];
    if (ec || !f || !f.read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "sfbk", 4) != 0)
        return false;
    const std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(le32(head + 4));
    if (riffEnd > fileSize)
        return false; // cut short
    std::vector<Chunk> top;
    if (!readChunks(f, 12, riffEnd, top))
        return false;
    // The samples, and the preset lists with their nine sub-chunks, each a whole number of records.
    static const std::map<std::string, std::uint64_t> kRecords = {{"phdr", 38}, {"pbag", 4},  {"pmod", 10},
                                                                  {"pgen", 4},  {"inst", 22}, {"ibag", 4},
                                                                  {"imod", 10}, {"igen", 4},  {"shdr", 46}};
    bool samples = false, presets = false;
    for (const Chunk& c : top) {
        const std::string type = listType(f, c);
        std::vector<Chunk> inner;
        if ((type == "sdta" || type == "pdta") && !readChunks(f, c.data + 4, c.data + c.size, inner))
            return false;
        if (type == "sdta")
            samples = std::any_of(inner.begin(), inner.end(), [](const Chunk& i) { return i.id == "smpl"; });
        if (type == "pdta") {
            std::size_t found = 0;
            for (const Chunk& i : inner) {
                const auto record = kRecords.find(i.id);
                if (record == kRecords.end())
                    continue;
                if (i.size == 0 || i.size % record->second != 0)
                    return false;
                ++found;
            }
            presets = found == kRecords.size();
        }
    }
    return samples && presets;
}

Synth::Synth(double sampleRate) : sampleRate_(sampleRate)
{
    quietFluidSynth();
    volume_.fill(kDefaultVolume);
}

Synth::~Synth() { close(); }

AudioResult Synth::open()
{
    if (synth_)
        return kAudioOk;
    lastError_.clear();

    const std::string font = soundFontPath();
    if (!soundFontIsWhole(font)) {
        lastError_ = "no whole SoundFont at " + font;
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

    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        lastError_ = "FluidSynth could not be started";
        close();
        return kAudioError;
    }
    fluid_synth_set_channel_type(synth_, kTuneChannels + kDrumChannel, CHANNEL_TYPE_DRUM);
    if (fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) {
        lastError_ = "the SoundFont " + font + " could not be loaded";
        close();
        return kAudioNoSoundFont;
    }
    return kAudioOk;
}

void Synth::close()
{
    if (synth_)
        delete_fluid_synth(synth_);
    synth_ = nullptr;
    if (settings_)
        delete_fluid_settings(settings_);
    settings_ = nullptr;
}

void Synth::shortMsg(std::uint32_t msg, int firstChannel)
{
    if (!synth_)
        return;
    const ShortMsg m = ShortMsg::unpack(msg);
    const int ch = firstChannel + m.channel();
    if (ch < 0 || ch >= kChannels)
        return;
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

void Synth::fadeOut(int first, int count)
{
    if (!synth_)
        return;
    for (int ch = first; ch < first + count && ch < kChannels; ++ch) {
        int volume = kDefaultVolume;
        if (fluid_synth_get_cc(synth_, ch, 7, &volume) == FLUID_OK)
            volume_[static_cast<std::size_t>(ch)] = volume;
        // FluidSynth moves a voice's level to a new volume in a straight line across one block.
        fluid_synth_cc(synth_, ch, 7, 0);
    }
}

void Synth::cut(int first, int count, bool reset)
{
    if (!synth_)
        return;
    for (int ch = first; ch < first + count && ch < kChannels; ++ch) {
        fluid_synth_all_sounds_off(synth_, ch);
        if (reset) {
            fluid_synth_cc(synth_, ch, 121, 0); // reset all controllers (volume, pan and bank stay)
            fluid_synth_cc(synth_, ch, 10, 64);
            fluid_synth_cc(synth_, ch, 0, 0);
            fluid_synth_cc(synth_, ch, 32, 0);
            fluid_synth_program_change(synth_, ch, 0);
            volume_[static_cast<std::size_t>(ch)] = kDefaultVolume;
        }
        fluid_synth_cc(synth_, ch, 7, volume_[static_cast<std::size_t>(ch)]);
    }
}

bool Synth::active() const { return synth_ && fluid_synth_get_active_voice_count(synth_) > 0; }

void Synth::write(float* left, float* right, int frames)
{
    if (!synth_) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1);
}

} // namespace kv
