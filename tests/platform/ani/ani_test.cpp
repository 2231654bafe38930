/*
 * Tests the animated-cursor reader by building RIFF "ACON" files in memory, byte by byte. put16
 * and put32 write little-endian values, and putChunk writes an id, a size, the data and a pad
 * byte. dib encodes one icon bitmap with its AND mask, ico wraps such bitmaps in an icon
 * directory, and Ani assembles the header, the optional rate and sequence chunks and the frame
 * list from them. Each test parses the result, sometimes after patching bytes located with find
 * and setU32. It then checks the decoded frames, the steps or the error text, and the last test
 * reads a real file from the build directory.
 */
#include "platform/ani/ani.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian: low byte first, as in RIFF and bitmap headers.
void put16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

void putId(Bytes& b, const std::string& id)
{
    b.insert(b.end(), id.begin(), id.end());
}

// The size field counts the data only; a pad byte keeps the next chunk at an even offset, and
// pad=false builds a final odd chunk without it.
void putChunk(Bytes& b, const std::string& id, const Bytes& data, bool pad = true)
{
    putId(b, id);
    put32(b, std::uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (pad && data.size() % 2)
        b.push_back(0);
}

// An icon image: palette indices (up to 8 bits) or 0xAARRGGBB colours (24 and 32 bits), row by row
// from the top, and the AND mask (true = background shows through).
struct Image {
    int width = 2;
    int height = 2;
    int bitCount = 32;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint32_t> pixels;
    std::vector<bool> mask;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    // Icon bitmaps store twice the height to cover the colour rows and the mask rows; setting this
    // writes odd or out-of-range heights.
    std::optional<std::int32_t> storedHeight; // default: twice the height
};

// Writes the 40-byte bitmap info header (size, width, height, one plane, depth, compression, image
// size, two resolutions, colours used, colours important), then the palette, the colour rows and
// the mask rows.
Bytes dib(const Image& im)
{
    Bytes b;
    put32(b, 40);
    put32(b, std::uint32_t(im.width));
    put32(b, std::uint32_t(im.storedHeight.value_or(im.height * 2)));
    put16(b, 1);
    put16(b, std::uint32_t(im.bitCount));
    put32(b, im.compression);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, im.colorsUsed);
    put32(b, 0);
    // Each entry is written as 0x00RRGGBB, which lands as blue, green, red, zero in memory.
    for (std::uint32_t c : im.palette)
        put32(b, c & 0xffffff);
    // Rows are padded to whole 32-bit words: width 2 at 4 bits is 8 bits, giving 4 bytes; width 3
    // at 24 bits is 72 bits, giving 12 bytes.
    const std::size_t stride = ((std::size_t(im.width) * im.bitCount + 31) / 32) * 4;
    // Rows are stored bottom-up, so the last image row is written first.
    for (int y = im.height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < im.width; ++x) {
            const std::uint32_t v = im.pixels[std::size_t(y) * im.width + x];
            if (im.bitCount == 32 || im.bitCount == 24) {
                const std::size_t n = std::size_t(im.bitCount / 8);
                for (std::size_t i = 0; i < n; ++i) // B, G, R (, A)
                    row[x * n + i] = std::uint8_t(v >> (i == 3 ? 24 : 8 * i));
            } else {
                const std::size_t bit = std::size_t(x) * im.bitCount;
                // Indexes pack from the high bits of each byte: at 4 bits x=1 gets shift 0, the
                // low nibble; at 1 bit x=1 gets shift 6.
                const int shift = 8 - im.bitCount - int(bit % 8);
                if (shift >= 0)
                    row[bit / 8] |= std::uint8_t(v << shift);
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    // One mask bit per pixel, rows padded to 4 bytes, with 0x80 as the leftmost pixel of each
    // byte.
    const std::size_t maskStride = ((std::size_t(im.width) + 31) / 32) * 4;
    for (int y = im.height - 1; y >= 0; --y) {
        Bytes row(maskStride, 0);
        for (int x = 0; x < im.width; ++x)
            if (!im.mask.empty() && im.mask[std::size_t(y) * im.width + x])
                row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// An icon file holding the given images, in order.
Bytes ico(const std::vector<Bytes>& images, std::uint16_t type = 1)
{
    // Icon directory: reserved 0, type, count, then one 16-byte entry per image, whose size and
    // offset are its last two fields.
    Bytes b;
    put16(b, 0);
    put16(b, type);
    put16(b, std::uint32_t(images.size()));
    // The first image starts right after the 6-byte header and all the 16-byte entries.
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (const Bytes& im : images) {
        for (int i = 0; i < 8; ++i) // the directory's size and colour fields are not trusted
            b.push_back(0);
        put32(b, std::uint32_t(im.size()));
        put32(b, offset);
        offset += std::uint32_t(im.size());
    }
    for (const Bytes& im : images)
        b.insert(b.end(), im.begin(), im.end());
    return b;
}

// A 2×2 32-bit icon of one colour with no mask.
Bytes solidIcon(std::uint32_t argb)
{
    Image im;
    im.pixels.assign(4, argb);
    return ico({dib(im)});
}

// The default file has three solid frames (red, green, blue) played in four steps through the
// sequence 2, 0, 1, 0 at 1, 2, 3 and 4 jiffies.
struct Ani {
    std::uint32_t frames = 3;
    std::uint32_t steps = 4;
    std::uint32_t cx = 0, cy = 0;
    std::uint32_t rate = 10;
    std::uint32_t flags = kv::kAniFlagIcon | kv::kAniFlagSequence;
    std::uint32_t headerSize = 36;
    std::vector<Bytes> icons{solidIcon(0xffff0000), solidIcon(0xff00ff00), solidIcon(0xff0000ff)};
    std::optional<std::vector<std::uint32_t>> seq = std::vector<std::uint32_t>{2, 0, 1, 0};
    std::optional<std::vector<std::uint32_t>> rates = std::vector<std::uint32_t>{1, 2, 3, 4};
    std::string form = "ACON";
    bool info = true;
    bool twoHeaders = false;

    Bytes bytes() const
    {
        Bytes body;
        putId(body, form);
        if (info) {
            Bytes list;
            putId(list, "INFO");
            putChunk(list, "INAM", {'B', 'o', 'o', 'k', 0}); // odd size: padded
            putChunk(body, "LIST", list);
        }
        Bytes h;
        // Header fields: the 36-byte size, frames, steps, cx, cy, depth 32, one plane, rate and
        // flags, nine words in all. headerSize then cuts or pads the chunk while the size field
        // still says 36.
        put32(h, 36);
        for (std::uint32_t v : {frames, steps, cx, cy, 32u, 1u, rate, flags})
            put32(h, v);
        h.resize(headerSize);
        putChunk(body, "anih", h);
        if (twoHeaders)
            putChunk(body, "anih", h);
        if (rates) {
            Bytes r;
            for (std::uint32_t v : *rates)
                put32(r, v);
            putChunk(body, "rate", r);
        }
        if (seq) {
            Bytes s;
            for (std::uint32_t v : *seq)
                put32(s, v);
            putChunk(body, "seq ", s);
        }
        Bytes fram;
        putId(fram, "fram");
        for (const Bytes& icon : icons)
            putChunk(fram, "icon", icon);
        putChunk(body, "LIST", fram);
        Bytes file;
        // The RIFF size is the body's length: the form type and every chunk after it.
        putChunk(file, "RIFF", body);
        return file;
    }
};

// Patches a little-endian word in place, to corrupt sizes and offsets after a file is built.
void setU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// Returns the offset of the first match; a chunk's size follows its id at +4, and a list type such
// as "fram" sits 4 bytes after the list's size. A miss fails the test and returns 0.
std::size_t find(const Bytes& b, const std::string& id)
{
    for (std::size_t i = 0; i + id.size() <= b.size(); ++i)
        if (std::equal(id.begin(), id.end(), b.begin() + std::ptrdiff_t(i)))
            return i;
    ADD_FAILURE() << id << " not found";
    return 0;
}

TEST(AniReader, MinimalFileGivesStepsThroughSequenceAndRates)
{
    const kv::AniResult r = kv::parseAni(Ani{}.bytes());
    ASSERT_TRUE(r) << r.error;
    const kv::AniCursor& c = *r.cursor;
    ASSERT_EQ(c.frames.size(), 3u);
    ASSERT_EQ(c.steps.size(), 4u);
    const int frames[] = {2, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.steps[i].frame, frames[i]);
        EXPECT_EQ(c.steps[i].jiffies, std::uint32_t(i + 1));
        // step maps a step to the frame it shows, and gives null at or past the step count and for
        // negative steps.
        EXPECT_EQ(c.step(i), &c.frames[frames[i]]);
    }
    // Step 0 shows frame 2, the blue icon.
    EXPECT_EQ(c.step(0)->pixel(1, 1), 0xff0000ffu);
    EXPECT_EQ(c.step(4), nullptr);
    EXPECT_EQ(c.step(-1), nullptr);
}

TEST(AniReader, WithoutSequenceStepsAreFramesInOrderAtTheHeaderRate)
{
    Ani a;
    // Without the sequence flag each frame is one step, in order, at the header's rate.
    a.flags = kv::kAniFlagIcon;
    a.steps = 3;
    a.seq.reset();
    a.rates.reset();
    a.rate = 9;
    const kv::AniResult r = kv::parseAni(a.bytes());
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(r.cursor->steps.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.cursor->steps[i].frame, i);
        EXPECT_EQ(r.cursor->steps[i].jiffies, 9u);
    }
}

TEST(AniReader, OddChunksAndUnknownChunksAreSkipped)
{
    Bytes file = Ani{}.bytes();
    // An odd-sized unknown chunk with its pad byte in the middle, and one at the very end
    // without the pad byte.
    Bytes extra;
    putChunk(extra, "junk", {1, 2, 3});
    // Offset 12 is just past the RIFF id, size and form type; the 3-byte chunk takes 12 bytes with
    // its pad, and the RIFF size is then fixed to cover both additions.
    file.insert(file.begin() + 12, extra.begin(), extra.end());
    putChunk(file, "tail", {7}, false);
    setU32(file, 4, std::uint32_t(file.size() - 8));
    const kv::AniResult r = kv::parseAni(file);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.cursor->frames.size(), 3u);
}

// Each colour depth decodes to the same picture: red, green / blue, background (through the mask).
TEST(AniReader, DecodesEveryColourDepthWithItsMask)
{
    // Palette colours and 24/32-bit pixels are given without alpha; decoded, the unmasked ones
    // become opaque and the masked fourth pixel becomes 0.
    const std::vector<std::uint32_t> colours{0xff0000, 0x00ff00, 0x0000ff, 0x000000};
    const std::vector<bool> mask{false, false, false, true};
    const std::vector<std::uint32_t> expected{0xffff0000, 0xff00ff00, 0xff0000ff, 0};
    std::vector<Image> images;
    for (int bits : {1, 4, 8}) {
        Image im;
        im.bitCount = bits;
        im.palette = bits == 1 ? std::vector<std::uint32_t>{0, 0} : colours;
        im.pixels = {0, 1, 2, 3};
        im.mask = mask;
        if (bits == 4)
            im.colorsUsed = 4; // a short palette
        if (bits == 8)
            im.palette.resize(256, 0); // the full palette the depth implies
        images.push_back(im);
    }
    // The 1-bit image shows indexes 0, 1, 1, 0, that is red, green, green and the masked
    // background.
    images[0].palette = {0xff0000, 0x00ff00}; // 1 bit: two colours only
    images[0].pixels = {0, 1, 1, 0};
    for (int bits : {24, 32}) {
        Image im;
        im.bitCount = bits;
        // The 32-bit pixels have alpha 0 everywhere, so the reader must fall back to the mask to
        // make them opaque.
        im.pixels = colours; // 32 bits with all alpha zero: the mask decides
        im.mask = mask;
        images.push_back(im);
    }
    for (const Image& im : images) {
        SCOPED_TRACE(im.bitCount);
        Ani a;
        a.icons = {ico({dib(im)}), solidIcon(0xff000000), solidIcon(0xff000000)};
        const kv::AniResult r = kv::parseAni(a.bytes());
        ASSERT_TRUE(r) << r.error;
        const kv::AniImage& f = r.cursor->frames[0];
        ASSERT_EQ(f.width, 2);
        ASSERT_EQ(f.height, 2);
        const std::vector<std::uint32_t> want
            = im.bitCount == 1 ? std::vector<std::uint32_t>{0xffff0000, 0xff00ff00, 0xff00ff00, 0} : expected;
        EXPECT_EQ(f.pixels, want);
    }
}

TEST(AniReader, ThirtyTwoBitAlphaIsKeptStraight)
{
    Image im;
    // Half and quarter alpha come back unchanged, not premultiplied, and the mask bit on the
    // second pixel has no effect.
    im.pixels = {0x80ff0000, 0x00000000, 0xff123456, 0x40204060};
    im.mask = {false, true, false, false}; // ignored: the image has alpha
    Ani a;
    a.icons = {ico({dib(im)}), solidIcon(0xff000000), solidIcon(0xff000000)};
    const kv::AniResult r = kv::parseAni(a.bytes());
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.cursor->frames[0].pixels, im.pixels);
}

TEST(AniReader, PicksTheImageNearestThePreferredSize)
{
    Image small;
    small.width = small.height = 16;
    small.pixels.assign(256, 0xff111111);
    Image big;
    big.width = big.height = 32;
    big.pixels.assign(1024, 0xff222222);
    Ani a;
    a.icons = {ico({dib(small), dib(big)}), solidIcon(0xff000000), solidIcon(0xff000000)};
    // Without a size argument the 32-pixel image is chosen; the call with 16 picks the smaller
    // one.
    const kv::AniResult at32 = kv::parseAni(a.bytes());
    ASSERT_TRUE(at32) << at32.error;
    EXPECT_EQ(at32.cursor->frames[0].width, 32);
    EXPECT_EQ(at32.cursor->frames[0].pixel(5, 5), 0xff222222u);
    const kv::AniResult at16 = kv::parseAni(a.bytes(), 16);
    ASSERT_TRUE(at16) << at16.error;
    EXPECT_EQ(at16.cursor->frames[0].width, 16);
}

struct Malformed {
    const char* name;
    std::function<Bytes()> make;
    const char* reason; // a fragment of the error
};

// Puts the given icon in the second frame of an otherwise valid file.
Bytes withIcon(Bytes icon)
{
    Ani a;
    a.icons[1] = std::move(icon);
    return a.bytes();
}

Bytes withImage(const std::function<void(Image&)>& change)
{
    Image im;
    im.pixels.assign(4, 0xff000000);
    change(im);
    return withIcon(ico({dib(im)}));
}

Bytes withAni(const std::function<void(Ani&)>& change)
{
    Ani a;
    change(a);
    return a.bytes();
}

TEST(AniReader, RejectsMalformedFiles)
{
    // Each case breaks one rule of a valid file; the reason only has to appear somewhere in the
    // error text.
    const std::vector<Malformed> cases{
        {"empty", [] { return Bytes{}; }, "too short"},
        {"not RIFF", [] { Bytes b = Ani{}.bytes(); b[0] = 'X'; return b; }, "not a RIFF"},
        {"wrong RIFF type", [] { return withAni([](Ani& a) { a.form = "AVI "; }); }, "not an animated cursor"},
        {"RIFF size past the end", [] { Bytes b = Ani{}.bytes(); setU32(b, 4, std::uint32_t(b.size())); return b; },
         "past the end"},
        {"chunk size past the end",
         [] { Bytes b = Ani{}.bytes(); setU32(b, find(b, "anih") + 4, 0xfffffff0); return b; }, "larger than"},
        {"frame list past its parent",
         [] { Bytes b = Ani{}.bytes(); setU32(b, find(b, "fram") - 4, 0x7fffffff); return b; }, "larger than"},
        {"icon chunk past its list",
         [] { Bytes b = Ani{}.bytes(); setU32(b, find(b, "icon") + 4, 100000); return b; }, "larger than"},
        {"short header", [] { return withAni([](Ani& a) { a.headerSize = 32; }); }, "wrong size"},
        {"two headers", [] { return withAni([](Ani& a) { a.twoHeaders = true; }); }, "two 'anih'"},
        {"no header", [] { Bytes b = Ani{}.bytes(); std::copy_n("xxxx", 4, b.begin() + std::ptrdiff_t(find(b, "anih"))); return b; },
         "no 'anih'"},
        {"zero frames", [] { return withAni([](Ani& a) { a.frames = 0; a.icons.clear(); }); }, "no frames"},
        {"header counts more frames", [] { return withAni([](Ani& a) { a.frames = 4; }); }, "frame count"},
        {"header counts fewer frames", [] { return withAni([](Ani& a) { a.frames = 2; }); }, "frame count"},
        {"too many frames", [] { return withAni([](Ani& a) { a.frames = 5000; }); }, "too many frames"},
        {"zero steps", [] { return withAni([](Ani& a) { a.steps = 0; a.seq->clear(); a.rates->clear(); }); },
         "no steps"},
        {"sequence index out of range", [] { return withAni([](Ani& a) { (*a.seq)[3] = 3; }); }, "does not exist"},
        {"sequence shorter than the steps", [] { return withAni([](Ani& a) { a.seq->pop_back(); }); },
         "'seq ' chunk does not match"},
        {"sequence flag without sequence", [] { return withAni([](Ani& a) { a.seq.reset(); }); }, "no 'seq '"},
        {"steps differ from frames without sequence",
         [] { return withAni([](Ani& a) { a.flags = kv::kAniFlagIcon; a.seq.reset(); }); }, "step count"},
        {"rates shorter than the steps", [] { return withAni([](Ani& a) { a.rates->pop_back(); }); },
         "'rate' chunk does not match"},
        {"huge cx and cy", [] { return withAni([](Ani& a) { a.cx = a.cy = 100000; }); }, "size out of range"},
        {"raw frames", [] { return withAni([](Ani& a) { a.flags = kv::kAniFlagSequence; }); }, "raw bitmap"},
        {"no frame list",
         [] { Bytes b = Ani{}.bytes(); std::copy_n("xxxx", 4, b.begin() + std::ptrdiff_t(find(b, "fram"))); return b; },
         "no frame list"},
        {"icon too short", [] { return withIcon({0, 0, 1}); }, "icon too short"},
        {"not an icon", [] { Bytes i = solidIcon(0); i[2] = 7; return withIcon(i); }, "not an icon"},
        {"icon without images", [] { return withIcon(ico({})); }, "no image"},
        {"icon image outside the icon", [] { Bytes i = solidIcon(0); setU32(i, 6 + 12, 5000); return withIcon(i); },
         "outside the icon"},
        {"icon image truncated", [] { Bytes i = solidIcon(0); i.resize(i.size() - 1); setU32(i, 6 + 8, std::uint32_t(i.size() - 22)); return withIcon(i); },
         "truncated"},
        {"huge image", [] { return withImage([](Image& im) { im.storedHeight = 2000; }); }, "size out of range"},
        {"odd stored height", [] { return withImage([](Image& im) { im.storedHeight = 3; }); }, "size out of range"},
        {"upside-down height", [] { return withImage([](Image& im) { im.storedHeight = -4; }); }, "size out of range"},
        {"unknown colour depth", [] { return withImage([](Image& im) { im.bitCount = 16; }); }, "colour depth"},
        {"compressed image", [] { return withImage([](Image& im) { im.compression = 3; }); }, "compressed"},
        {"palette too big for the depth",
         [] { return withImage([](Image& im) { im.bitCount = 1; im.pixels.assign(4, 0); im.palette = {0, 0}; im.colorsUsed = 3; }); },
         "palette"},
        {"palette index out of range",
         [] { return withImage([](Image& im) { im.bitCount = 4; im.colorsUsed = 2; im.palette = {0, 0}; im.pixels = {0, 1, 5, 0}; }); },
         "palette index"},
        {"PNG image only",
         [] { return withIcon(ico({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}})); }, "PNG"},
    };
    // Each broken file must fail, and its error must carry the case's fragment.
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        const kv::AniResult r = kv::parseAni(c.make());
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

TEST(AniReader, RejectsEveryTruncation)
{
    const Bytes file = Ani{}.bytes();
    // Cut lengths go up in steps of three, from an empty file to one byte short of the whole.
    for (std::size_t cut = 0; cut < file.size(); cut += 3) {
        SCOPED_TRACE(cut);
        const Bytes part(file.begin(), file.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(kv::parseAni(part));
        // Also when the RIFF size is patched to the shorter length, so that the cut lands inside
        // the chunks themselves.
        if (cut >= 8) {
            Bytes patched = part;
            // With the outer size matching the cut, the truncation has to be caught by the inner
            // chunk and icon checks.
            setU32(patched, 4, std::uint32_t(cut - 8));
            EXPECT_FALSE(kv::parseAni(patched));
        }
    }
}

TEST(AniReader, MissingOrUnreadableFileIsAnError)
{
    // The home folder exists and holds no such file; the folder itself, read as a file, must fail
    // as well.
    const char* dir = std::getenv("HOME");
    ASSERT_NE(dir, nullptr);
    const kv::AniResult missing = kv::loadAni(std::filesystem::path(dir) / "no-such-file.ANI");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_FALSE(kv::loadAni(dir)); // a folder
}

TEST(AniReader, CopiesFramesInQImageLayout)
{
    Image im;
    im.width = 3;
    // A 3×2 image with one half-transparent pixel, to check that the alpha is carried through.
    im.pixels = {0xff102030, 0x80405060, 0xff708090, 0xffa0b0c0, 0xffd0e0f0, 0xff010203};
    Ani a;
    a.icons[0] = ico({dib(im)});
    const kv::AniResult r = kv::parseAni(a.bytes());
    ASSERT_TRUE(r) << r.error;
    const kv::AniImage& f = r.cursor->frames[0];

    QImage img(f.width, f.height, QImage::Format_ARGB32);
    img.fill(0);
    // QImage's Format_ARGB32 stores unpremultiplied 0xAARRGGBB, so its pixel() must equal the
    // frame's pixel at every point.
    ASSERT_TRUE(kv::copyToArgb32(f, {img.bits(), std::size_t(img.sizeInBytes())}, std::size_t(img.bytesPerLine())));
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            EXPECT_EQ(img.pixel(x, y), f.pixel(x, y)) << x << "," << y;

    // A buffer one byte too small for three rows... of two must be refused.
    std::vector<std::uint8_t> small(f.width * 4 * f.height - 1);
    EXPECT_FALSE(kv::copyToArgb32(f, small, std::size_t(f.width) * 4));
    std::vector<std::uint8_t> buffer(100);
    // A row stride shorter than one row of pixels is refused even when the buffer is large enough.
    EXPECT_FALSE(kv::copyToArgb32(f, buffer, std::size_t(f.width) * 4 - 1)); // rows overlap
}

// The book the exercise windows animate, as the build made it.
TEST(KnihaFile, IsABookOfElevenFramesThatTurnsItsPage)
{
    // The build folder comes from the environment; the test fails at once without it.
    const char* bin = std::getenv("KVADRIK_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const kv::AniResult r = kv::loadAni(std::filesystem::path(bin) / "kniha.ANI");
    ASSERT_TRUE(r) << r.error;
    const kv::AniCursor& c = *r.cursor;
    ASSERT_GE(c.frames.size(), 11u);
    ASSERT_GE(c.steps.size(), 11u);
    for (int k = 0; k < 11; ++k) {
        const kv::AniImage* f = c.step(k);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->width, 32);
        EXPECT_EQ(f->height, 32);
    }
    // Every frame is fully opaque over one and the same area, so drawing a frame over the last one
    // without clearing leaves nothing of the last behind.
    const kv::AniImage& first = *c.step(0);
    int opaque = 0;
    for (int k = 0; k < 11; ++k)
        for (int i = 0; i < 32 * 32; ++i) {
            const std::uint32_t alpha = c.step(k)->pixels[i] >> 24;
            // Each pixel is either fully transparent or fully opaque, and the same in every frame
            // as in the first.
            EXPECT_TRUE(alpha == 0 || alpha == 255);
            EXPECT_EQ(alpha, first.pixels[i] >> 24) << "frame " << k << " pixel " << i;
            // Counts the opaque pixels of the first frame only.
            opaque += k == 0 && alpha == 255;
        }
    EXPECT_GT(opaque, 32 * 32 / 2); // the book fills most of the box
    EXPECT_LT(opaque, 32 * 32);     // and has a shape of its own
    EXPECT_EQ(first.pixel(16, 16) >> 24, 255u);
    // The page moves: each frame differs from the one before it, around the loop.
    for (int k = 0; k < 11; ++k) {
        const auto& a = c.step(k)->pixels;
        // The modulo wraps frame 10 back to frame 0, closing the loop.
        const auto& b = c.step((k + 1) % 11)->pixels;
        int differ = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            differ += a[i] != b[i];
        EXPECT_GT(differ, 8) << "frames " << k << " and " << (k + 1) % 11;
    }
    // Some colour: not a grey drawing.
    std::set<std::uint32_t> colours(first.pixels.begin(), first.pixels.end());
    // More than ten distinct colours in the first frame.
    EXPECT_GT(colours.size(), 10u);
}

} // namespace
