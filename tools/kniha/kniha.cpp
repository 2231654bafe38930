// Draws the exercise windows' animated book and writes it as an animated-cursor file:
// eleven 32 x 32 frames of an open book whose page turns from right to left.
//
// The window draws each frame through its mask over the previous one without clearing, so every
// frame is opaque over the same area (the union of all the book's pixels, white where a frame has
// no book); a frame that left a pixel transparent would let the previous frame show through.
//
// Usage: kniha <output file>
#include "platform/ani/ani.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;
constexpr int kFrames = 11;
constexpr int kSub = 4; // subsamples per pixel side, for smooth edges
constexpr std::uint32_t kRateJiffies = 9; // 150 ms, the pace the window draws at
constexpr double kPi = 3.14159265358979323846;

struct Pt {
    double x, y;
};
using Poly = std::vector<Pt>;

struct Rgb {
    double r, g, b;
};

Rgb shade(Rgb c, double f)
{
    return {c.r * f, c.g * f, c.b * f};
}

// Friendly colours: a blue cover, cream pages, a red ribbon.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kCover{58, 124, 210};
constexpr Rgb kCoverEdge{30, 72, 150};
constexpr Rgb kStack{238, 222, 182};
constexpr Rgb kPage{255, 251, 236};
constexpr Rgb kPageEdge{150, 126, 92};
constexpr Rgb kText{120, 146, 206};
constexpr Rgb kRibbon{232, 68, 72};

bool inside(const Poly& poly, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

class Canvas {
public:
    Canvas() : rgb_(kSize * kSize, kWhite), covered_(kSize * kSize, false) {}

    // Paints the union of the polygons in one colour, blending each pixel once by its coverage so
    // that pieces of one shape leave no seams between them.
    void fill(const std::vector<Poly>& shape, Rgb c)
    {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        const double px = x + (sx + 0.5) / kSub;
                        const double py = y + (sy + 0.5) / kSub;
                        for (const Poly& p : shape)
                            if (inside(p, px, py)) {
                                ++hits;
                                break;
                            }
                    }
                if (hits == 0)
                    continue;
                const double a = double(hits) / (kSub * kSub);
                Rgb& d = rgb_[y * kSize + x];
                d = {d.r + (c.r - d.r) * a, d.g + (c.g - d.g) * a, d.b + (c.b - d.b) * a};
                covered_[y * kSize + x] = true;
            }
    }

    const std::vector<Rgb>& rgb() const { return rgb_; }
    const std::vector<bool>& covered() const { return covered_; }

private:
    std::vector<Rgb> rgb_;
    std::vector<bool> covered_;
};

// A stroke from a to b as a thin quad.
Poly line(Pt a, Pt b, double width)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::max(1e-9, std::hypot(dx, dy));
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

std::vector<Poly> polyline(const std::vector<Pt>& pts, double width)
{
    std::vector<Poly> out;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        out.push_back(line(pts[i], pts[i + 1], width));
    return out;
}

// A page hinged at the spine. Angle 0 lies flat on the right, pi flat on the left; a page being
// turned bends, its outer half running ahead of the half at the spine.
struct Pose {
    double inner, outer;
};

constexpr double kSpineX = 16, kSpineTop = 10, kPageHeight = 17, kPageLength = 14;

// Point of the page at distance r from the spine and fraction t of its height from the top. Open
// pages curve up from the spine towards their outer edge; a lifted page rises by its foreshortened
// height.
Pt pagePoint(Pose p, double r, double t)
{
    const double half = kPageLength / 2;
    const double r1 = std::min(r, half), r2 = std::max(0.0, r - half);
    const double dx = r1 * std::cos(p.inner) + r2 * std::cos(p.outer);
    const double lift = r1 * std::sin(p.inner) + r2 * std::sin(p.outer);
    const double u = 1 - std::min(1.0, std::abs(dx) / kPageLength);
    const double curve = 3 * (1 - u * u);
    return {kSpineX + dx, kSpineTop + kPageHeight * t - curve - lift * 0.55};
}

std::vector<Poly> pageStrips(Pose p, double r0, double r1, double t0, double t1)
{
    std::vector<Poly> strips;
    const int n = std::max(1, int(std::ceil((r1 - r0) / 1.0)));
    for (int i = 0; i < n; ++i) {
        const double a = r0 + (r1 - r0) * i / n, b = r0 + (r1 - r0) * (i + 1) / n;
        strips.push_back({pagePoint(p, a, t0), pagePoint(p, b, t0), pagePoint(p, b, t1), pagePoint(p, a, t1)});
    }
    return strips;
}

void drawPage(Canvas& c, Pose p, Rgb paper)
{
    c.fill(pageStrips(p, 0, kPageLength, 0, 1), paper);
    // Lines of "text", of a few lengths so that the page reads as writing.
    static constexpr std::array<double, 5> ends{12.0, 11.0, 12.0, 10.0, 7.5};
    std::vector<Poly> text;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const double t = 0.2 + 0.14 * double(i);
        for (Poly& s : pageStrips(p, 2.5, ends[i], t, t + 0.055))
            text.push_back(std::move(s));
    }
    c.fill(text, kText);
    std::vector<Pt> top, bottom;
    for (int r = 0; r <= int(kPageLength); ++r) {
        top.push_back(pagePoint(p, r, 0));
        bottom.push_back(pagePoint(p, r, 1));
    }
    std::vector<Poly> edge = polyline(top, 0.8);
    for (Poly& s : polyline(bottom, 0.8))
        edge.push_back(std::move(s));
    edge.push_back(line(top.back(), bottom.back(), 0.8));
    c.fill(edge, kPageEdge);
}

// One side of the cover or of the page block under the open pages: a page-shaped quad pushed out
// and down by the given amounts.
Poly slab(double side, double out, double down)
{
    const Pose flat{side < 0 ? kPi : 0, side < 0 ? kPi : 0};
    Pt a = pagePoint(flat, 0, 0), b = pagePoint(flat, kPageLength, 0);
    Pt cpt = pagePoint(flat, kPageLength, 1), d = pagePoint(flat, 0, 1);
    b.x += side * out;
    cpt.x += side * out;
    a.y += down * 0.6;
    b.y += down * 0.6;
    cpt.y += down;
    d.y += down;
    return {a, b, cpt, d};
}

Canvas drawFrame(int k)
{
    Canvas c;
    c.fill({slab(-1, 1.5, 3), slab(1, 1.5, 3)}, kCoverEdge);
    c.fill({slab(-1, 1.0, 2.2), slab(1, 1.0, 2.2)}, kCover);
    c.fill({slab(-1, 0.5, 1.2), slab(1, 0.5, 1.2)}, kStack);
    drawPage(c, {kPi, kPi}, kPage);
    drawPage(c, {0, 0}, kPage);
    c.fill({line({kSpineX, kSpineTop}, {kSpineX, kSpineTop + kPageHeight}, 0.9)}, kPageEdge);
    c.fill({{{16.6, 27.5}, {18.8, 27.5}, {18.8, 31.8}, {17.7, 30.8}, {16.6, 31.8}}}, kRibbon);

    // Frame k shows the turning page at k/11 of its way over; the next cycle's first frame starts a
    // new page on the right, so the loop runs on without a jump.
    const double theta = kPi * k / kFrames;
    const double bend = 0.35 * std::sin(theta);
    const Rgb paper = shade(kPage, 0.84 + 0.16 * std::abs(std::cos(theta)));
    drawPage(c, {theta - bend, theta + bend}, paper);
    return c;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void putId(std::vector<std::uint8_t>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

void putChunk(std::vector<std::uint8_t>& out, const char* id, const std::vector<std::uint8_t>& data)
{
    putId(out, id);
    put32(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2)
        out.push_back(0);
}

// One frame as an icon file: a 32-bit image with its AND mask (1 = background shows through).
std::vector<std::uint8_t> iconFile(const Canvas& c, const std::vector<bool>& opaque)
{
    constexpr std::uint32_t colourBytes = kSize * kSize * 4;
    constexpr std::uint32_t maskBytes = kSize * 4; // 32 bits a row, already 4-byte aligned
    constexpr std::uint32_t imageBytes = 40 + colourBytes + maskBytes;
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1); // icon
    put16(out, 1); // one image
    out.push_back(kSize);
    out.push_back(kSize);
    out.push_back(0); // no palette
    out.push_back(0);
    put16(out, 1);  // planes
    put16(out, 32); // bits per pixel
    put32(out, imageBytes);
    put32(out, 6 + 16);
    put32(out, 40);
    put32(out, kSize);
    put32(out, kSize * 2); // colour image and mask
    put16(out, 1);
    put16(out, 32);
    put32(out, 0); // uncompressed
    put32(out, colourBytes + maskBytes);
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = 0; x < kSize; ++x) {
            const Rgb& p = c.rgb()[y * kSize + x];
            const bool on = opaque[y * kSize + x];
            out.push_back(on ? std::uint8_t(std::lround(p.b)) : 0);
            out.push_back(on ? std::uint8_t(std::lround(p.g)) : 0);
            out.push_back(on ? std::uint8_t(std::lround(p.r)) : 0);
            out.push_back(on ? 255 : 0);
        }
    for (int y = kSize - 1; y >= 0; --y) {
        std::uint32_t bits = 0;
        for (int x = 0; x < kSize; ++x)
            if (!opaque[y * kSize + x])
                bits |= 1u << (31 - x);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(std::uint8_t(bits >> shift));
    }
    return out;
}

std::vector<std::uint8_t> aniFile()
{
    std::vector<Canvas> frames;
    std::vector<bool> opaque(kSize * kSize, false);
    for (int k = 0; k < kFrames; ++k) {
        frames.push_back(drawFrame(k));
        for (std::size_t i = 0; i < opaque.size(); ++i)
            opaque[i] = opaque[i] || frames.back().covered()[i];
    }

    std::vector<std::uint8_t> info;
    putId(info, "INFO");
    putChunk(info, "INAM", {'K', 'n', 'i', 'h', 'a', 0});

    std::vector<std::uint8_t> header;
    put32(header, 36);
    put32(header, kFrames);
    put32(header, kFrames); // steps: the frames in order
    put32(header, kSize);
    put32(header, kSize);
    put32(header, 32);
    put32(header, 1);
    put32(header, kRateJiffies);
    put32(header, kv::kAniFlagIcon);

    std::vector<std::uint8_t> fram;
    putId(fram, "fram");
    for (const Canvas& f : frames)
        putChunk(fram, "icon", iconFile(f, opaque));

    std::vector<std::uint8_t> body;
    putId(body, "ACON");
    putChunk(body, "LIST", info);
    putChunk(body, "anih", header);
    putChunk(body, "LIST", fram);

    std::vector<std::uint8_t> file;
    putChunk(file, "RIFF", body);
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint8_t> file = aniFile();
    // The program reads this file with our own reader: make sure it accepts it before shipping it.
    const kv::AniResult check = kv::parseAni(file);
    if (!check || check.cursor->frames.size() != kFrames) {
        std::fprintf(stderr, "kniha: generated file rejected: %s\n", check.error.c_str());
        return 1;
    }
    // Written aside and renamed, so that a failed run never leaves half a file behind.
    const std::filesystem::path out = argv[1];
    const std::filesystem::path tmp = out.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        if (!f.flush()) {
            std::fprintf(stderr, "kniha: cannot write %s\n", tmp.string().c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "kniha: cannot write %s: %s\n", out.string().c_str(), ec.message().c_str());
        std::filesystem::remove(tmp, ec);
        return 1;
    }
    return 0;
}
