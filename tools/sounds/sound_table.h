#pragma once
// The data files made by kvadrik_sound_gen, with the facts their readers rely on.

namespace kv::sounds {

// Wave files: 16-bit PCM, mono.
inline constexpr int kWaveRate = 22050;

struct WaveFile {
    const char* name;
    double seconds; // length of the sound
};

inline constexpr WaveFile kWaveFiles[] = {
    {"Stavix1.wav", 0.80}, // the level goes up: a rising chime
    {"Stavix2.wav", 0.12}, // a piece lands: a soft thud
    {"Stavix3.wav", 0.05}, // a piece falls one row: a faint tick (it plays very often)
    {"Stavix4.wav", 0.40}, // one row removed: one bell
    {"Stavix5.wav", 0.50}, // two rows: two bells
    {"Stavix6.wav", 0.60}, // three rows: three bells
    {"Stavix7.wav", 0.90}, // four rows: a run of bells with a sparkle
    {"Zavid1.wav", 0.07},  // a tile moved: a wooden pop
    {"Zavid2.wav", 1.40},  // the puzzle is solved: a short fanfare
    {"Zavid3.wav", 0.50},  // shuffled: a rising trill of pops
};

// The background tune: 86 bars of 4/4 at 140 beats a minute, format 0. The falling blocks start
// their music again every 150 s of a game; the tune lasts a little less, so that a game always has
// music and it ends before it starts again.
inline constexpr const char* kTuneFile = "Stavix.mid";
inline constexpr int kTuneBeats = 344;
inline constexpr int kTuneBpm = 140;
inline constexpr double kTuneSeconds = kTuneBeats * 60.0 / kTuneBpm;

} // namespace kv::sounds
