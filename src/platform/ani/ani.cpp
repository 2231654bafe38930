/*
 * Parses an animated-cursor file held as bytes into an AniCursor of decoded frames and timed
 * steps. parse checks the RIFF wrapper and splits the body with splitChunks. It then reads the
 * 'anih' header and builds the steps from the optional 'seq ' and 'rate' chunks. Last, decodeIcon
 * decodes each frame: it picks one image through readDibInfo and converts it with decodeDib, while
 * the frames share one pixel budget in turn. Every failure comes back as a reason string, and
 * parseAni and loadAni also turn thrown allocation failures into errors.
 */
#include "ani.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

namespace kv {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Callers check bounds before reading; these only assemble little-endian values.
std::uint16_t u16(Bytes b, std::size_t at)
{
    // Low byte first: bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32(Bytes b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8)
         | (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::int32_t i32(Bytes b, std::size_t at)
{
    return static_cast<std::int32_t>(u32(b, at));
}

bool isId(Bytes b, std::size_t at, const char (&id)[5])
{
    return std::memcmp(b.data() + at, id, 4) == 0;
}

// Non-printable bytes become '?', so a chunk ID made of them can never equal any of the printable
// IDs parse looks for, and error texts stay readable.
std::string idText(Bytes b, std::size_t at)
{
    std::string s;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = static_cast<char>(b[at + i]);
        s += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return s;
}

struct Chunk {
    std::string id;
    Bytes data;
};

// Splits a RIFF body into its chunks. Every chunk must lie inside the body; the pad byte after an
// odd-sized chunk may be missing at the very end of the body.
std::optional<std::string> splitChunks(Bytes body, std::vector<Chunk>& out, std::size_t maxChunks)
{
    std::size_t pos = 0;
    while (pos < body.size()) {
        if (body.size() - pos < 8)
            return "truncated chunk header";
        const std::string id = idText(body, pos);
        const std::uint32_t size = u32(body, pos + 4);
        // body.size() - pos is at least 8 here, so the subtraction cannot wrap and a huge size
        // cannot overflow an addition.
        if (size > body.size() - pos - 8)
            return "chunk '" + id + "' is larger than what holds it";
        if (out.size() >= maxChunks)
            return "too many chunks";
        out.push_back({id, body.subspan(pos + 8, size)});
        pos += 8 + std::size_t(size);
        // Example: a 13-byte body with a 5-byte chunk ends at pos 13, equal to the body size, so
        // the missing pad byte is accepted; in a 20-byte body pos moves from 13 to 14.
        if (size % 2 != 0 && pos < body.size())
            ++pos;
    }
    return std::nullopt;
}

struct DibInfo {
    std::size_t headerSize = 0;
    int width = 0;
    int height = 0; // of the picture, half the stored height (the AND mask is the other half)
    int bitCount = 0;
    std::size_t paletteCount = 0;
};

// Checks a BITMAPINFOHEADER-based icon image and everything it claims to hold.
std::optional<std::string> readDibInfo(Bytes d, DibInfo& info)
{
    if (d.size() < 40)
        return "icon image too short for its header";
    const std::uint32_t headerSize = u32(d, 0);
    if (headerSize < 40)
        return "unsupported icon image header";
    if (headerSize > d.size())
        return "icon image header past the end of the image";
    const std::int32_t width = i32(d, 4);
    const std::int32_t storedHeight = i32(d, 8);
    const int bitCount = u16(d, 14);
    const std::uint32_t compression = u32(d, 16);
    const std::uint32_t colorsUsed = u32(d, 32);
    // storedHeight counts colour rows and mask rows together, so it must be even and at least 2;
    // negative heights fail here too.
    if (width < 1 || width > kAniMaxImageSide || storedHeight < 2 || storedHeight % 2 != 0
        || storedHeight / 2 > kAniMaxImageSide)
        return "icon image size out of range";
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return "unsupported colour depth";
    if (compression != 0)
        return "compressed icon images are not supported";
    std::size_t paletteCount = 0;
    if (bitCount <= 8) {
        // Example: 4 bits give a full palette of 16 entries; colorsUsed 0 means all 16, and any
        // value above 16 is refused.
        const std::uint32_t full = 1u << bitCount;
        if (colorsUsed > full)
            return "palette larger than the colour depth allows";
        paletteCount = colorsUsed == 0 ? full : colorsUsed;
    } else {
        // A true-colour image may still carry an (unused) colour table.
        if (colorsUsed > 256)
            return "palette too large";
        paletteCount = colorsUsed;
    }
    const int height = storedHeight / 2;
    // Rows are padded to 4 bytes. Example: width 32 at 4 bits gives (128 + 31) / 32 * 4 = 16
    // bytes; the 1-bit mask of width 33 gives (33 + 31) / 32 * 4 = 8 bytes.
    const std::size_t colourStride = ((std::size_t(width) * bitCount + 31) / 32) * 4;
    const std::size_t maskStride = ((std::size_t(width) + 31) / 32) * 4;
    // Sides and palette are bounded, so this cannot overflow. Example: a 32×32 4-bit image with 16
    // colours needs 40 + 64 + (16 + 4) × 32 = 744 bytes. Once this passes, every offset decodeDib
    // reads lies inside d.
    const std::size_t needed = headerSize + paletteCount * 4 + (colourStride + maskStride) * height;
    if (needed > d.size())
        return "icon image truncated";
    info = {headerSize, width, height, bitCount, paletteCount};
    return std::nullopt;
}

// Fills out from an image that readDibInfo accepted, turning bottom-up BGR rows, palette indices
// and the AND mask into top-down 0xAARRGGBB pixels; fails only when a paletted pixel names an
// entry past paletteCount.
std::optional<std::string> decodeDib(Bytes d, const DibInfo& info, AniImage& out)
{
    const int w = info.width;
    const int h = info.height;
    const std::size_t paletteAt = info.headerSize;
    const std::size_t colourAt = paletteAt + info.paletteCount * 4;
    const std::size_t colourStride = ((std::size_t(w) * info.bitCount + 31) / 32) * 4;
    const std::size_t maskAt = colourAt + colourStride * h;
    const std::size_t maskStride = ((std::size_t(w) + 31) / 32) * 4;

    // A 32-bit image with any alpha is drawn by its alpha; one with all alpha zero by its mask.
    bool useAlpha = false;
    // Both loops stop at the first non-zero alpha byte: the inner break leaves the row and the
    // outer condition then ends the scan.
    if (info.bitCount == 32) {
        for (int y = 0; y < h && !useAlpha; ++y)
            for (int x = 0; x < w; ++x)
                if (d[colourAt + colourStride * y + std::size_t(x) * 4 + 3] != 0) {
                    useAlpha = true;
                    break;
                }
    }

    out.width = w;
    out.height = h;
    out.pixels.assign(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        // Rows are stored from the bottom up.
        const std::size_t row = colourAt + colourStride * (h - 1 - y);
        const std::size_t maskRow = maskAt + maskStride * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t rgb = 0;
            std::uint32_t alpha = 255;
            switch (info.bitCount) {
            case 32: {
                const std::size_t p = row + std::size_t(x) * 4;
                rgb = (std::uint32_t(d[p + 2]) << 16) | (std::uint32_t(d[p + 1]) << 8) | d[p];
                alpha = d[p + 3];
                break;
            }
            case 24: {
                const std::size_t p = row + std::size_t(x) * 3;
                rgb = (std::uint32_t(d[p + 2]) << 16) | (std::uint32_t(d[p + 1]) << 8) | d[p];
                break;
            }
            default: {
                const int bits = info.bitCount;
                const std::size_t bitPos = std::size_t(x) * bits;
                // Pixels are packed from the high bits down. Example at 4 bits: x = 2 gives bitPos
                // 8, byte 1, shift 4 (high nibble); x = 3 gives bitPos 12, shift 0 (low nibble).
                const int shift = 8 - bits - int(bitPos % 8);
                const std::size_t index = (d[row + bitPos / 8] >> shift) & ((1u << bits) - 1);
                // A palette with colorsUsed below the full size leaves indices that point past it.
                if (index >= info.paletteCount)
                    return "palette index out of range";
                const std::size_t p = paletteAt + index * 4;
                rgb = (std::uint32_t(d[p + 2]) << 16) | (std::uint32_t(d[p + 1]) << 8) | d[p];
                break;
            }
            }
            if (!useAlpha) {
                // Mask bits are also packed from the high bit, one per pixel; a set bit lets the
                // background through.
                const bool through = (d[maskRow + std::size_t(x) / 8] >> (7 - x % 8)) & 1;
                alpha = through ? 0 : 255;
            }
            // A fully transparent pixel is stored as 0, dropping its colour, so every see-through
            // pixel compares equal.
            out.pixels[std::size_t(y) * w + x] = alpha == 0 ? 0 : (alpha << 24) | rgb;
        }
    }
    return std::nullopt;
}

// Decodes the image of one frame's icon resource (an ICO or CUR file) nearest the preferred size.
std::optional<std::string> decodeIcon(Bytes icon, int preferredSize, AniImage& out, std::size_t pixelBudget)
{
    if (icon.size() < 6)
        return "icon too short";
    const std::uint16_t type = u16(icon, 2);
    const std::uint16_t count = u16(icon, 4);
    if (u16(icon, 0) != 0 || (type != 1 && type != 2))
        return "frame is not an icon or cursor";
    if (count == 0)
        return "icon holds no image";
    if (6 + std::size_t(count) * 16 > icon.size())
        return "icon directory truncated";

    std::optional<std::size_t> best;
    DibInfo bestInfo;
    Bytes bestData;
    long bestScore = 0;
    bool sawPng = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + i * 16;
        const std::uint32_t size = u32(icon, entry + 8);
        const std::uint32_t offset = u32(icon, entry + 12);
        // Written so nothing can wrap: offset is compared first, then size against what is left
        // after it.
        if (offset > icon.size() || size > icon.size() - offset)
            return "icon image lies outside the icon";
        const Bytes data = icon.subspan(offset, size);
        static constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // PNG-coded images are skipped rather than refused, so an icon that also holds a DIB image
        // still decodes.
        if (data.size() >= 8 && std::memcmp(data.data(), pngSignature, 8) == 0) {
            sawPng = true;
            continue;
        }
        DibInfo info;
        // Any bad DIB entry fails the whole icon, even one that would not have been picked.
        if (auto err = readDibInfo(data, info))
            return err;
        // Size distance outweighs depth: one pixel off adds 64, while bit counts differ by at most
        // 31. Example with preferredSize 32: 32×32 at 32 bits scores -32, at 8 bits -8, and 48×48
        // at 32 bits scores 2016.
        const long score = (std::labs(long(info.width) - preferredSize) + std::labs(long(info.height) - preferredSize))
                             * 64
                         - info.bitCount;
        // Strict less-than keeps the first of equal scores.
        if (!best || score < bestScore) {
            best = i;
            bestScore = score;
            bestInfo = info;
            bestData = data;
        }
    }
    if (!best)
        return sawPng ? "PNG icon images are not supported" : "icon holds no image";
    // Only the chosen image counts against the budget, and it is checked before any pixel buffer
    // is allocated.
    if (std::size_t(bestInfo.width) * bestInfo.height > pixelBudget)
        return "frames too large in total";
    return decodeDib(bestData, bestInfo, out);
}

AniResult fail(std::string reason)
{
    return AniResult{std::nullopt, std::move(reason)};
}

AniResult parse(Bytes bytes, int preferredSize)
{
    if (bytes.size() < 12)
        return fail("file too short");
    if (!isId(bytes, 0, "RIFF"))
        return fail("not a RIFF file");
    // riffSize counts the form type plus the chunks, so it needs at least 4 bytes for 'ACON';
    // bytes past the RIFF body are ignored. bytes.size() is at least 12 here, so subtracting 8
    // below cannot wrap.
    const std::uint32_t riffSize = u32(bytes, 4);
    if (riffSize < 4)
        return fail("RIFF size too small");
    if (riffSize > bytes.size() - 8)
        return fail("RIFF size past the end of the file");
    if (!isId(bytes, 8, "ACON"))
        return fail("not an animated cursor");

    // Bounded by the file size anyway; the cap keeps a file of tiny chunks from costing much.
    constexpr std::size_t maxChunks = 4 * kAniMaxFrames;
    std::vector<Chunk> chunks;
    if (auto err = splitChunks(bytes.subspan(12, riffSize - 4), chunks, maxChunks))
        return fail(*err);

    std::optional<Bytes> header, sequence, rates;
    std::optional<std::vector<Chunk>> frameList;
    for (const Chunk& c : chunks) {
        // Each known chunk may appear at most once; a second copy is an error rather than one of
        // them winning.
        if (c.id == "anih") {
            if (header)
                return fail("two 'anih' headers");
            header = c.data;
        } else if (c.id == "seq ") {
            if (sequence)
                return fail("two 'seq ' chunks");
            sequence = c.data;
        } else if (c.id == "rate") {
            if (rates)
                return fail("two 'rate' chunks");
            rates = c.data;
        } else if (c.id == "LIST") {
            if (c.data.size() < 4)
                return fail("LIST chunk too short");
            if (!isId(c.data, 0, "fram"))
                continue; // e.g. "INFO": title and author, nothing we show
            if (frameList)
                return fail("two frame lists");
            std::vector<Chunk> sub;
            if (auto err = splitChunks(c.data.subspan(4), sub, maxChunks))
                return fail(*err);
            // Set even when the list holds no 'icon' chunk, so an empty frame list is reported by
            // the count check rather than as missing.
            frameList.emplace();
            for (Chunk& s : sub)
                if (s.id == "icon")
                    frameList->push_back(std::move(s));
        }
        // Any other chunk is someone's extension: skipped.
    }

    if (!header)
        return fail("no 'anih' header");
    if (header->size() != 36 || u32(*header, 0) != 36)
        return fail("'anih' header has the wrong size");
    AniCursor cursor;
    AniHeader& h = cursor.header;
    h.frameCount = u32(*header, 4);
    h.stepCount = u32(*header, 8);
    h.width = u32(*header, 12);
    h.height = u32(*header, 16);
    h.bitCount = u32(*header, 20);
    h.planes = u32(*header, 24);
    h.rate = u32(*header, 28);
    h.flags = u32(*header, 32);

    if (h.frameCount == 0)
        return fail("no frames");
    if (h.frameCount > std::uint32_t(kAniMaxFrames))
        return fail("too many frames");
    if (h.stepCount == 0)
        return fail("no steps");
    if (h.stepCount > std::uint32_t(kAniMaxSteps))
        return fail("too many steps");
    if (h.width > std::uint32_t(kAniMaxImageSide) || h.height > std::uint32_t(kAniMaxImageSide))
        return fail("frame size out of range");
    if (!(h.flags & kAniFlagIcon))
        return fail("raw bitmap frames are not supported");
    if (!frameList)
        return fail("no frame list");
    if (frameList->size() != h.frameCount)
        return fail("frame count does not match the header");

    std::vector<int> order;
    // order holds one frame index per step; both branches leave it with exactly stepCount entries.
    if (h.flags & kAniFlagSequence) {
        if (!sequence)
            return fail("sequence flag set but no 'seq ' chunk");
        if (sequence->size() != std::size_t(h.stepCount) * 4)
            return fail("'seq ' chunk does not match the step count");
        for (std::size_t i = 0; i < h.stepCount; ++i) {
            const std::uint32_t f = u32(*sequence, i * 4);
            // Each sequence entry is checked here, so AniCursor::step can index frames without
            // further checks.
            if (f >= h.frameCount)
                return fail("sequence names a frame that does not exist");
            order.push_back(int(f));
        }
    } else {
        // Without a sequence the steps are the frames in order, one each.
        if (h.stepCount != h.frameCount)
            return fail("step count does not match the frame count");
        // Example: 3 frames and no sequence give steps 0, 1, 2.
        for (std::uint32_t i = 0; i < h.frameCount; ++i)
            order.push_back(int(i));
    }
    // A 'rate' chunk holds one jiffies value per step; without it every step takes the header's
    // rate.
    if (rates && rates->size() != std::size_t(h.stepCount) * 4)
        return fail("'rate' chunk does not match the step count");
    for (std::size_t i = 0; i < order.size(); ++i)
        cursor.steps.push_back({order[i], rates ? u32(*rates, i * 4) : h.rate});

    // The budget shrinks by each decoded frame's pixel count; decodeIcon refuses a frame larger
    // than what remains, so the subtraction never wraps.
    std::size_t budget = kAniMaxTotalPixels;
    cursor.frames.resize(frameList->size());
    for (std::size_t i = 0; i < frameList->size(); ++i) {
        if (auto err = decodeIcon((*frameList)[i].data, preferredSize, cursor.frames[i], budget))
            return fail("frame " + std::to_string(i) + ": " + *err);
        budget -= cursor.frames[i].pixels.size();
    }
    return AniResult{std::move(cursor), {}};
}

} // namespace

// Row-major with width pixels per row; any coordinate outside the image reads as transparent 0.
std::uint32_t AniImage::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[std::size_t(y) * width + x];
}

const AniImage* AniCursor::step(int n) const
{
    if (n < 0 || std::size_t(n) >= steps.size())
        return nullptr;
    return &frames[std::size_t(steps[std::size_t(n)].frame)];
}

// parse may throw when allocating; this turns that into an error result so the noexcept promise
// holds.
AniResult parseAni(std::span<const std::uint8_t> bytes, int preferredSize) noexcept
{
    try {
        return parse(bytes, preferredSize);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (...) {
        return fail("unexpected error");
    }
}

AniResult loadAni(const std::filesystem::path& path, int preferredSize) noexcept
{
    try {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec)
            return fail("cannot read " + path.string() + ": " + ec.message());
        if (size > kAniMaxFileBytes)
            return fail("file too large");
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return fail("cannot open " + path.string());
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A file that shrank since file_size was read leaves a short read, which counts as an
        // error.
        if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
            return fail("cannot read " + path.string());
        return parse(bytes, preferredSize);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (...) {
        return fail("unexpected error");
    }
}

// Copies row by row, since dst rows may be wider than the image; each uint32 goes over in native
// byte order.
bool copyToArgb32(const AniImage& image, std::span<std::uint8_t> dst, std::size_t bytesPerLine) noexcept
{
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != std::size_t(image.width) * image.height)
        return false;
    // The last row needs only rowBytes, not a full line. Example: width 10, height 3, bytesPerLine
    // 48: rowBytes 40, so dst needs 48 × 2 + 40 = 136 bytes.
    if (bytesPerLine < rowBytes || dst.size() < bytesPerLine * (std::size_t(image.height) - 1) + rowBytes)
        return false;
    for (int y = 0; y < image.height; ++y)
        std::memcpy(dst.data() + bytesPerLine * y, image.pixels.data() + std::size_t(y) * image.width, rowBytes);
    return true;
}

} // namespace kv
