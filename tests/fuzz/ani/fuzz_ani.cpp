// libFuzzer entry for the animated-cursor reader: any bytes must give a cursor or an error, never
// a crash, and a cursor must be consistent with itself.
#include "platform/ani/ani.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kv::AniResult r = kv::parseAni({data, size});
    if (!r) {
        if (r.error.empty())
            __builtin_trap();
        return 0;
    }
    const kv::AniCursor& c = *r.cursor;
    if (c.frames.empty() || c.frames.size() > std::size_t(kv::kAniMaxFrames) || c.steps.empty())
        __builtin_trap();
    for (const kv::AniImage& f : c.frames)
        if (f.width < 1 || f.height < 1 || f.width > kv::kAniMaxImageSide || f.height > kv::kAniMaxImageSide
            || f.pixels.size() != std::size_t(f.width) * std::size_t(f.height))
            __builtin_trap();
    std::vector<std::uint8_t> buffer;
    for (int i = 0; i <= int(c.steps.size()); ++i) {
        const kv::AniImage* f = c.step(i);
        if ((f == nullptr) != (i == int(c.steps.size())))
            __builtin_trap();
        if (f) {
            buffer.assign(std::size_t(f->width) * std::size_t(f->height) * 4, 0);
            if (!kv::copyToArgb32(*f, buffer, std::size_t(f->width) * 4))
                __builtin_trap();
        }
    }
    return 0;
}
