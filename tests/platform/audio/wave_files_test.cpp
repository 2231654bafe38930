// The generated wave files: format, length and a sound that starts and ends cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound_table.h"

namespace kv {
namespace {

// The fmt fields stay 0 if the file has no fmt chunk, and samples stays empty if it has no data
// chunk.
struct Wave {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

// Builds the value from the highest byte down, so it reads little-endian: the bytes 0x44 0xAC give
// 0xAC44. It does not check bounds, so callers must keep at + bytes within b.
std::uint32_t le(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Reads a RIFF WAVE file chunk by chunk; fails the test on anything malformed.
Wave readWave(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Wave w;
    EXPECT_GE(b.size(), 12u);
    if (b.size() < 12)
        return w;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 4), "WAVE");
    // The RIFF size counts every byte after the first 8, which hold the id and the size field.
    EXPECT_EQ(le(b, 4, 4), b.size() - 8) << "RIFF size";
    // Walks chunk by chunk and stops when fewer than 8 bytes are left for another chunk header.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = le(b, at + 4, 4);
        EXPECT_LE(at + 8 + size, b.size()) << "chunk " << id << " runs past the end";
        // A chunk that runs past the end stops the walk, so no read goes beyond the file.
        if (at + 8 + size > b.size())
            break;
        if (id == "fmt ") {
            w.format = le(b, at + 8, 2);
            w.channels = le(b, at + 10, 2);
            w.rate = le(b, at + 12, 4);
            w.bits = le(b, at + 22, 2);
            // Byte rate is rate × channels × bits / 8; for example, 22050 × 1 × 16 / 8 gives
            // 44100.
            EXPECT_EQ(le(b, at + 16, 4), std::uint32_t(w.rate * w.channels * w.bits / 8)) << "byte rate";
        } else if (id == "data") {
            // Each sample is two bytes read as a signed 16-bit value; an odd last byte is dropped.
            for (std::size_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<std::int16_t>(le(b, at + 8 + i, 2)));
        }
        // A chunk with an odd size is followed by one pad byte, which is skipped here.
        at += 8 + size + (size & 1);
    }
    return w;
}

TEST(WaveFiles, EveryEffectIsShortMonoPcmThatStartsAndEndsQuietly)
{
    const char* dir = std::getenv("KVADRIK_BIN_DIR");
    ASSERT_NE(dir, nullptr);
    for (const auto& sound : sounds::kWaveFiles) {
        SCOPED_TRACE(sound.name);
        const auto path = std::filesystem::path(dir) / sound.name;
        ASSERT_TRUE(std::filesystem::exists(path));
        const Wave w = readWave(path);
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, sounds::kWaveRate);
        EXPECT_EQ(w.bits, 16);
        // The length may differ from the table's seconds by at most one sample.
        EXPECT_NEAR(double(w.samples.size()) / w.rate, sound.seconds, 1.0 / w.rate);
        ASSERT_FALSE(w.samples.empty());

        int peak = 0;
        for (auto s : w.samples)
            peak = std::max(peak, std::abs(int(s)));
        // The peak must lie between 10% and 60% of full scale.
        EXPECT_GT(peak, 32767 * 0.1) << "audible";
        EXPECT_LT(peak, 32767 * 0.6) << "gentle, never clipped";
        // A first or last sample near zero means the sound starts and stops without a jump.
        EXPECT_LT(std::abs(int(w.samples.front())), 600) << "no click at the start";
        EXPECT_LT(std::abs(int(w.samples.back())), 600) << "no click at the end";
    }
}

} // namespace
} // namespace kv
