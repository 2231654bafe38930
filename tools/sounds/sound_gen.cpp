// Makes the program's sound files from code: short wave effects and the background tune.
// Usage: kvadrik_sound_gen <file name from sound_table.h> <output path>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sound_table.h"

namespace {

using Samples = std::vector<double>;
constexpr double kPi = 3.14159265358979323846;
// Every time below is given in seconds and turned into sample indices by this rate, so every
// effect matches the one rate written into the wave header.
constexpr double kRate = kv::sounds::kWaveRate;

// Equal-tempered pitch from a MIDI note number: 69 gives 440 Hz, 72 gives 440 * 2^(3/12), about
// 523.3 Hz, and every 12 steps double it.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Rounded to the nearest whole sample. Every effect is mixed into a buffer of this fixed length,
// and anything that would run past its end is cut off.
Samples silence(double seconds) { return Samples(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0); }

// A struck bell: a few partials (one slightly inharmonic for the bell colour), a quick attack
// and an exponential decay.
void addBell(Samples& out, double at, double hz, double amp, double decay)
{
    // Partial frequencies as multiples of the note, and their loudness. Each higher partial also
    // dies faster, by an extra exp(-2 p t) for partial p.
    static const double ratios[] = {1.0, 2.0, 2.76, 4.07};
    static const double weights[] = {1.0, 0.35, 0.18, 0.08};
    // The start is truncated to a whole sample, and a start at or past the buffer's end adds
    // nothing. The bell then rings until the end of the buffer.
    const std::size_t start = static_cast<std::size_t>(at * kRate);
    for (std::size_t i = start; i < out.size(); ++i) {
        const double t = (i - start) / kRate;
        // A linear rise over the first 4 ms avoids the click of a sudden start, then exp(-t /
        // decay) takes over. With decay 0.12 the level has fallen to about 37% at 0.12 s.
        const double env = std::min(1.0, t / 0.004) * std::exp(-t / decay);
        double v = 0;
        for (int p = 0; p < 4; ++p)
            v += weights[p] * std::sin(2 * kPi * hz * ratios[p] * t) * std::exp(-t * p * 2.0);
        out[i] += amp * env * v;
    }
}

// A pop: a sine gliding down in pitch, dying quickly.
void addPop(Samples& out, double at, double fromHz, double toHz, double amp, double decay)
{
    const std::size_t start = static_cast<std::size_t>(at * kRate);
    double phase = 0;
    for (std::size_t i = start; i < out.size(); ++i) {
        const double t = (i - start) / kRate;
        // The pitch starts at fromHz and slides exponentially towards toHz with time constant 0.7
        // * decay. For 220 to 110 Hz with decay 0.03, it is about 150 Hz after 21 ms.
        const double hz = toHz + (fromHz - toHz) * std::exp(-t / (decay * 0.7));
        // Phase is accumulated sample by sample, because sin(2 pi hz t) with a changing hz would
        // jump as the glide runs.
        phase += 2 * kPi * hz / kRate;
        const double env = std::min(1.0, t / 0.002) * std::exp(-t / decay);
        out[i] += amp * env * std::sin(phase);
    }
}

// A bright brass-like note with a soft attack and release, for the fanfare.
void addHorn(Samples& out, double at, double seconds, double hz, double amp)
{
    static const double weights[] = {1.0, 0.6, 0.45, 0.3, 0.2, 0.12};
    const std::size_t start = static_cast<std::size_t>(at * kRate);
    // The note sounds for its length plus an 80 ms release, clamped to the buffer; bells and pops
    // instead run on to the end.
    const std::size_t end = std::min(out.size(), start + static_cast<std::size_t>((seconds + 0.08) * kRate));
    for (std::size_t i = start; i < end; ++i) {
        const double t = (i - start) / kRate;
        double env = std::min(1.0, t / 0.02);
        if (t > seconds)
            env *= std::max(0.0, 1.0 - (t - seconds) / 0.08);
        // About 0.4% of pitch wobble at 5.5 Hz, faded in over the first 0.2 s so that short notes
        // stay almost steady.
        const double vibrato = 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.2);
        double v = 0;
        for (int k = 0; k < 6; ++k)
            v += weights[k] * std::sin(2 * kPi * hz * (k + 1) * vibrato * t);
        out[i] += amp * env * v;
    }
}

// Scales to the given peak and fades the last milliseconds, so no sound ends in a click.
void finish(Samples& s, double peak)
{
    double max = 0;
    for (double v : s)
        max = std::max(max, std::fabs(v));
    // A silent buffer has no peak and is left at zero rather than divided by it; otherwise every
    // sample is scaled so that the loudest one reaches peak.
    if (max > 0)
        for (double& v : s)
            v *= peak / max;
    // The fade lasts 6 ms, or the whole buffer if that is shorter. The last sample is multiplied
    // by 0, the one before it by 1/fade, and so on upwards.
    const std::size_t fade = std::min(s.size(), static_cast<std::size_t>(0.006 * kRate));
    for (std::size_t i = 0; i < fade; ++i)
        s[s.size() - 1 - i] *= static_cast<double>(i) / fade;
}

// A name with no branch below gives an empty buffer, which main reports as an unknown sound even
// when the wave table lists the name.
Samples makeWave(const std::string& name, double seconds)
{
    Samples s = silence(seconds);
    const int C5 = 72, E5 = 76, G5 = 79, C6 = 84, E6 = 88;
    if (name == "Stavix1.wav") {
        const int notes[] = {C5, E5, G5, C6};
        for (int i = 0; i < 4; ++i)
            addBell(s, 0.09 * i, noteHz(notes[i]), 1.0, i == 3 ? 0.22 : 0.12);
        finish(s, 0.5);
    } else if (name == "Stavix2.wav") {
        addPop(s, 0, 220, 110, 1.0, 0.03);
        finish(s, 0.45);
    } else if (name == "Stavix3.wav") {
        addPop(s, 0, 1200, 900, 1.0, 0.008);
        finish(s, 0.15);
    } else if (name == "Stavix4.wav") {
        addBell(s, 0, noteHz(G5), 1.0, 0.12);
        finish(s, 0.45);
    } else if (name == "Stavix5.wav") {
        addBell(s, 0, noteHz(E5), 1.0, 0.12);
        addBell(s, 0.08, noteHz(G5), 1.0, 0.14);
        finish(s, 0.45);
    } else if (name == "Stavix6.wav") {
        addBell(s, 0, noteHz(C5), 1.0, 0.12);
        addBell(s, 0.07, noteHz(E5), 1.0, 0.12);
        addBell(s, 0.14, noteHz(G5), 1.0, 0.16);
        finish(s, 0.5);
    } else if (name == "Stavix7.wav") {
        const int notes[] = {C5, E5, G5, C6};
        for (int i = 0; i < 4; ++i)
            addBell(s, 0.06 * i, noteHz(notes[i]), 1.0, 0.14);
        addBell(s, 0.30, noteHz(E6), 0.6, 0.2);
        addBell(s, 0.36, noteHz(C6 + 12), 0.4, 0.18);
        finish(s, 0.5);
    } else if (name == "Zavid1.wav") {
        addPop(s, 0, 650, 420, 1.0, 0.015);
        finish(s, 0.4);
    } else if (name == "Zavid2.wav") {
        // G4 C5 E5 G5 - E5 G5: the little "ta-da" of a finished puzzle.
        const struct {
            double at, len;
            int note;
        } horn[] = {
            {0.00, 0.10, 67}, {0.13, 0.10, 72}, {0.26, 0.10, 76}, {0.39, 0.24, 79}, {0.66, 0.10, 76}, {0.79, 0.45, 79},
        };
        for (const auto& h : horn)
            addHorn(s, h.at, h.len, noteHz(h.note), 1.0);
        addBell(s, 0.79, noteHz(C6 + 7), 0.5, 0.2);
        finish(s, 0.5);
    } else if (name == "Zavid3.wav") {
        const int steps[] = {60, 62, 64, 67, 69, 72, 74, 76};
        for (int i = 0; i < 8; ++i)
            addPop(s, 0.045 * i, noteHz(steps[i]) * 1.6, noteHz(steps[i]), 1.0, 0.03);
        finish(s, 0.4);
    } else {
        s.clear();
    }
    return s;
}

// Little-endian, as the WAV fields need: 0x1234 is stored as 0x34 and then 0x12.
void put16(std::string& b, unsigned v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
void put32(std::string& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

std::string waveBytes(const Samples& s)
{
    // Two bytes for each mono 16-bit sample.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    std::string b = "RIFF";
    // The RIFF size counts everything after its own 8 bytes. "WAVE" (4), the fmt chunk (8 + 16)
    // and the data header (8) make 36, and the samples are added to that.
    put32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, 1); // mono
    put32(b, kv::sounds::kWaveRate);
    // The byte rate is the sample rate times two bytes per mono 16-bit frame; the block alignment
    // that follows is those same two bytes.
    put32(b, kv::sounds::kWaveRate * 2);
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, dataBytes);
    for (double v : s) {
        // Clamped to -1..1 and scaled to ±32767, then masked to the low 16 bits of the
        // two's-complement value. So -1.0 becomes -32767 and is stored as 0x8001.
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        put16(b, static_cast<unsigned>(q) & 0xFFFF);
    }
    return b;
}

// --- the tune ---

struct Event {
    // Absolute time in ticks; it becomes a delta time only after sorting.
    std::uint32_t tick;
    int order; // at one tick: settings first, then releases, then new notes
    std::string bytes;
};

struct Note {
    int pitch; // 0 = rest
    int beats;
};

constexpr int kTicks = 480; // per quarter note

// Note-on at the start and note-off at start + beats, both rounded to ticks: atBeat 1 with beats
// 0.9 gives 480 and 912. The off gets order 1 and the on order 2, so when one note ends on the
// tick where another starts, the release comes first and a repeated pitch is not cut short.
void addNote(std::vector<Event>& ev, int channel, double atBeat, double beats, int pitch, int velocity)
{
    const auto on = static_cast<std::uint32_t>(std::lround(atBeat * kTicks));
    const auto off = static_cast<std::uint32_t>(std::lround((atBeat + beats) * kTicks));
    ev.push_back({on, 2, {char(0x90 | channel), char(pitch), char(velocity)}});
    ev.push_back({off, 1, {char(0x80 | channel), char(pitch), char(0)}});
}

// MIDI variable-length number: seven bits per byte, most significant first, with the high bit set
// on every byte but the last. For example, 480 gives 0x83 0x60, since 3 * 128 + 96 = 480.
std::string varLen(std::uint32_t v)
{
    std::string out(1, char(v & 0x7F));
    while (v >>= 7)
        out.insert(out.begin(), char(0x80 | (v & 0x7F)));
    return out;
}

// One part of the tune: its melody over one chord a bar, and the instrument of the melody.
struct Section {
    std::vector<Note> melody;
    // One chord letter for each four-beat bar.
    std::string chords;
    int instrument;           // General MIDI program of the melody
    bool counterLine = false; // a soft held line above the melody's chords
};

std::string tuneBytes()
{
    // An original little tune in C major: A B A B', a middle part in A minor (C C'), the first
    // part again on another instrument with a held line over it, and a short ending.
    const std::vector<Note> a = {
        {72, 1}, {76, 1}, {79, 1}, {76, 1}, {77, 1}, {81, 1}, {79, 2}, {76, 1}, {79, 1},
        {77, 1}, {74, 1}, {72, 1}, {74, 1}, {76, 2}, {72, 1}, {76, 1}, {79, 1}, {84, 1},
        {81, 1}, {77, 1}, {79, 2}, {77, 1}, {76, 1}, {74, 1}, {67, 1}, {72, 4},
    };
    const std::vector<Note> b = {
        {79, 1}, {79, 1}, {81, 1}, {79, 1}, {77, 1}, {76, 1}, {74, 2}, {77, 1}, {77, 1},
        {79, 1}, {77, 1}, {76, 1}, {74, 1}, {72, 2}, {76, 1}, {79, 1}, {84, 1}, {83, 1},
        {81, 1}, {79, 1}, {77, 1}, {81, 1}, {79, 1}, {76, 1}, {74, 1}, {76, 1}, {79, 4},
    };
    // Replaces b's closing five notes, 8 beats long, with another five notes of 8 beats, so the
    // section keeps its length.
    std::vector<Note> bEnd(b.begin(), b.end() - 5);
    bEnd.insert(bEnd.end(), {{79, 1}, {76, 1}, {74, 1}, {71, 1}, {72, 4}});
    const std::vector<Note> c = {
        {76, 2}, {72, 1}, {69, 1}, {77, 2}, {76, 1}, {74, 1}, {72, 1}, {74, 1}, {76, 1}, {79, 1}, {74, 4}, {76, 2},
        {72, 1}, {69, 1}, {77, 1}, {79, 1}, {81, 1}, {77, 1}, {79, 1}, {77, 1}, {76, 1}, {74, 1}, {72, 4},
    };
    // Swaps c's final four-beat note for two two-beat notes, keeping the length.
    std::vector<Note> cEnd(c.begin(), c.end() - 1);
    cEnd.insert(cEnd.end(), {{72, 2}, {84, 2}});
    // A rest (pitch 0) of eight beats, filling the two bars of its "CC" chords.
    const std::vector<Note> intro = {{0, 8}};
    const std::vector<Note> ending = {{72, 1}, {76, 1}, {79, 1}, {84, 1}, {79, 2}, {76, 2},
                                      {77, 1}, {74, 1}, {71, 1}, {74, 1}, {72, 4}};
    constexpr int flute = 73, vibraphone = 11;
    const std::vector<Section> form = {
        {intro, "CC", flute},
        {a, "CFGCCFGC", flute},
        {b, "CGGCCFCG", flute},
        {a, "CFGCCFGC", flute},
        {bEnd, "CGGCCFGC", flute},
        {c, "AFCGAFGC", flute},
        {cEnd, "AFCGAFGC", flute},
        {a, "CFGCCFGC", vibraphone, true},
        {b, "CGGCCFCG", vibraphone, true},
        {a, "CFGCCFGC", vibraphone, true},
        {bEnd, "CGGCCFGC", vibraphone, true},
        {ending, "CCGC", flute},
    };
    const std::map<char, std::vector<int>> chord = {
        {'C', {60, 64, 67}}, {'F', {60, 65, 69}}, {'G', {59, 62, 67}}, {'A', {57, 60, 64}}};
    const std::map<char, int> root = {{'C', 36}, {'F', 41}, {'G', 43}, {'A', 45}};

    std::vector<Event> ev;
    const int bpm = kv::sounds::kTuneBpm;
    // Microseconds per quarter note; 120 bpm would give 500000.
    const std::uint32_t usPerQuarter = 60000000u / bpm;
    // Tempo event at tick 0, with usPerQuarter written as three big-endian bytes.
    ev.push_back({0, 0,
                  std::string("\xFF\x51\x03", 3) + char(usPerQuarter >> 16) + char((usPerQuarter >> 8) & 0xFF) +
                      char(usPerQuarter & 0xFF)});
    ev.push_back({0, 0, std::string("\xFF\x58\x04\x04\x02\x18\x08", 7)});
    ev.push_back({0, 0, {char(0xC1), char(12)}}); // off-beat chords: marimba
    ev.push_back({0, 0, {char(0xC2), char(32)}}); // bass: acoustic bass
    ev.push_back({0, 0, {char(0xC3), char(48)}}); // the held line: strings
    ev.push_back({0, 0, {char(0xB1), char(7), char(90)}});
    ev.push_back({0, 0, {char(0xB3), char(7), char(60)}});

    double beat = 0;
    // No real program is -1, so the first section always sends its program change. Later sections
    // send one only when their instrument differs, at the section's first tick.
    int instrument = -1;
    for (const Section& part : form) {
        if (part.instrument != instrument) {
            instrument = part.instrument;
            ev.push_back({static_cast<std::uint32_t>(std::lround(beat * kTicks)), 0, {char(0xC0), char(instrument)}});
        }
        double at = beat;
        for (const Note& n : part.melody) {
            if (n.pitch)
                addNote(ev, 0, at, n.beats * 0.9, n.pitch, 100);
            at += n.beats;
        }
        // Identified by address, as the last element of form.
        const bool last = &part == &form.back();
        for (std::size_t bar = 0; bar < part.chords.size(); ++bar) {
            const double b0 = beat + 4.0 * static_cast<double>(bar);
            const char name = part.chords[bar];
            const int r = root.at(name);
            // The final bar of the tune holds the bass and the chord for 3.5 beats with one drum
            // stroke, instead of the usual pattern.
            if (last && bar + 1 == part.chords.size()) {
                // The final chord, held, with one stroke of the bass drum.
                addNote(ev, 2, b0, 3.5, r, 90);
                for (int p : chord.at(name))
                    addNote(ev, 1, b0, 3.5, p, 70);
                addNote(ev, 9, b0, 0.25, 36, 80);
                continue;
            }
            // Root, fifth, octave, fifth, one per beat; for C (36) that is 36, 43, 48, 43.
            const int bass[4] = {r, r + 7, r + 12, r + 7};
            for (int q = 0; q < 4; ++q)
                addNote(ev, 2, b0 + q, 0.8, bass[q], 90);
            // The chord sounds only on the second and fourth beats.
            for (int q : {1, 3})
                for (int p : chord.at(name))
                    addNote(ev, 1, b0 + q, 0.5, p, 64);
            if (part.counterLine) // the chord's top note an octave up, held through the bar
                addNote(ev, 3, b0, 3.8, chord.at(name).back() + 12, 50);
            for (int q : {0, 2})
                addNote(ev, 9, b0 + q, 0.25, 36, 70); // bass drum
            for (int q : {1, 3})
                addNote(ev, 9, b0 + q, 0.25, 38, 45); // snare, softly
            for (int e = 0; e < 8; ++e)
                addNote(ev, 9, b0 + e * 0.5, 0.25, 42, 32); // hi-hat
        }
        // A section spans four beats per chord letter, whatever its melody's length, so each
        // melody has to fill exactly that many beats to stay in step with the chords.
        beat += 4.0 * static_cast<double>(part.chords.size());
    }
    // The form above has 2 + 10 * 8 + 4 = 86 bars, which is 344 beats. A mismatch with the table
    // returns an empty string, which main then reports as an unknown sound.
    if (beat != kv::sounds::kTuneBeats) {
        std::fprintf(stderr, "the tune has %g beats, sound_table.h says %d\n", beat, kv::sounds::kTuneBeats);
        return {};
    }
    // Stable, so events with the same tick and order keep the order they were added in, such as
    // the notes of one chord.
    std::stable_sort(ev.begin(), ev.end(), [](const Event& x, const Event& y) {
        return x.tick != y.tick ? x.tick < y.tick : x.order < y.order;
    });

    std::string track;
    std::uint32_t last = 0;
    for (const Event& e : ev) {
        // Absolute ticks become the delta times the track stores, each placed before its event's
        // bytes.
        track += varLen(e.tick - last) + e.bytes;
        last = e.tick;
    }
    // The track ends at the tune's full length, four beats into the last bar, and not at the last
    // note-off inside that bar.
    const auto end = static_cast<std::uint32_t>(kv::sounds::kTuneBeats * kTicks);
    track += varLen(end - last) + std::string("\xFF\x2F\x00", 3);

    std::string out = "MThd";
    auto be32 = [&out](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out += char((v >> s) & 0xFF);
    };
    auto be16 = [&out](unsigned v) {
        out += char((v >> 8) & 0xFF);
        out += char(v & 0xFF);
    };
    // Header chunk: 6 bytes of data, format 0, one track, and kTicks ticks per quarter note as the
    // division.
    be32(6);
    be16(0); // format 0: one track
    be16(1);
    be16(kTicks);
    out += "MTrk";
    be32(static_cast<std::uint32_t>(track.size()));
    out += track;
    return out;
}

// Writes beside the target and renames, so a reader never sees half a file.
bool writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary file sits beside the target so that the rename stays within one directory.
    const std::string tmp = path + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sound file name> <output path>\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    std::string bytes;
    // The tune is picked by its own file name. Any other name is looked up in the wave table,
    // whose entry gives the sound's length.
    if (name == kv::sounds::kTuneFile) {
        bytes = tuneBytes();
    } else {
        for (const auto& w : kv::sounds::kWaveFiles)
            if (name == w.name)
                bytes = waveBytes(makeWave(name, w.seconds));
    }
    // Empty bytes cover both a name in neither table and a listed one that makeWave or tuneBytes
    // could not build.
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: unknown sound %s\n", argv[0], name.c_str());
        return 2;
    }
    // Exit status 1 marks a failed write, kept apart from the status 2 used for bad arguments or
    // an unknown sound.
    if (!writeFile(argv[2], bytes)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
