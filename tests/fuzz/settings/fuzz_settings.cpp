// libFuzzer entry for stored settings values: whatever text the settings file holds, reading it as
// a number and converting it must not crash, and must keep the promises the readers rely on.
#include "platform/numtext.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double v = kv::Val(text);
    // The parse gives a finite number: 0 for text without a number or out of range.
    if (!std::isfinite(v))
        __builtin_trap();

    const double r = kv::roundEven(v);
    if (std::fabs(r - v) > 0.5)
        __builtin_trap();
    const auto i16 = kv::CInt(v);
    if (i16.has_value() != (r >= -32768.0 && r <= 32767.0) || (i16 && double(*i16) != r))
        __builtin_trap();
    const auto i32 = kv::CLng(v);
    if (i32.has_value() != (r >= -2147483648.0 && r <= 2147483647.0) || (i32 && double(*i32) != r))
        __builtin_trap();

    // Values are written with Str() and read back with Val(): whole numbers survive the trip.
    const std::string written = kv::Str(v);
    if (written.empty() || (v >= 0) != (written[0] == ' '))
        __builtin_trap();
    const double back = kv::Val(written);
    if (!std::isfinite(back) || (std::floor(v) == v && std::fabs(v) < 1e15 && back != v))
        __builtin_trap();
    return 0;
}
