#pragma once
// Reader for animated-cursor files (RIFF form "ACON"): the frames as ARGB pixels and the steps that
// play them. The file comes from outside the program, so every size and index in it is checked
// before use; a bad file gives an error with a reason, never an exception or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv {

// One decoded frame. Pixels are 0xAARRGGBB with straight (not premultiplied) alpha, row by row from
// the top: the same per-pixel value as QImage::Format_ARGB32. Where the frame's AND mask lets the
// background through, the pixel is 0 (transparent). Mask pixels that would invert the background
// (mask set over a non-black colour) are also transparent: a plain image cannot invert.
struct AniImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // The pixel at (x, y); 0 outside the image.
    std::uint32_t pixel(int x, int y) const;
};

// The file's "anih" header as stored.
struct AniHeader {
    std::uint32_t frameCount = 0; // nFrames
    std::uint32_t stepCount = 0;  // nSteps
    std::uint32_t width = 0;      // cx (only meaningful for raw frames; 0 when unset)
    std::uint32_t height = 0;     // cy
    std::uint32_t bitCount = 0;
    std::uint32_t planes = 0;
    std::uint32_t rate = 0;       // default display time of a step, in jiffies (1/60 s)
    std::uint32_t flags = 0;
};

inline constexpr std::uint32_t kAniFlagIcon = 0x1;     // frames are icon/cursor images
inline constexpr std::uint32_t kAniFlagSequence = 0x2; // a "seq " chunk orders the steps

struct AniStep {
    int frame = 0;             // index into AniCursor::frames
    std::uint32_t jiffies = 0; // display time, 1/60 s
};

struct AniCursor {
    AniHeader header;
    std::vector<AniImage> frames;
    std::vector<AniStep> steps;

    // The picture shown at step n, as a drawing call with a step number shows it: the n-th step,
    // through the sequence when the file has one. nullptr for a step the file does not have, so a
    // caller asking for a step past the end draws nothing.
    const AniImage* step(int n) const;
};

// The parse result: a cursor, or the reason it was rejected.
struct AniResult {
    std::optional<AniCursor> cursor;
    std::string error; // empty on success

    explicit operator bool() const { return cursor.has_value(); }
};

// Limits beyond which a file counts as malformed.
inline constexpr int kAniMaxFrames = 1024;
inline constexpr int kAniMaxSteps = 4096;
inline constexpr int kAniMaxImageSide = 256;
inline constexpr std::size_t kAniMaxTotalPixels = 16u * 1024u * 1024u; // all frames together
inline constexpr std::uintmax_t kAniMaxFileBytes = 16u * 1024u * 1024u;

// Parses a whole file held in memory. Each frame's icon may hold several images; the one nearest to
// preferredSize × preferredSize is taken (ties: more colour bits), and decoded at its own size.
AniResult parseAni(std::span<const std::uint8_t> bytes, int preferredSize = 32) noexcept;

// Reads and parses a file; a missing, unreadable or oversized file is an error like any other.
AniResult loadAni(const std::filesystem::path& path, int preferredSize = 32) noexcept;

// Copies a frame into a buffer laid out as QImage::Format_ARGB32 (one native-endian 0xAARRGGBB
// uint32 per pixel, rows bytesPerLine apart), e.g.
//   QImage img(f.width, f.height, QImage::Format_ARGB32);
//   kv::copyToArgb32(f, {img.bits(), std::size_t(img.sizeInBytes())}, img.bytesPerLine());
// Returns false, writing nothing, when the buffer is too small for the frame.
bool copyToArgb32(const AniImage& image, std::span<std::uint8_t> dst, std::size_t bytesPerLine) noexcept;

} // namespace kv
