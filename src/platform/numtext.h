#pragma once
// How numbers become text and text becomes numbers, the same way everywhere in the program.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Plain decimal text: "5", "-5", "2.5". Whole values have no decimal point.
std::string plain(double value);

// As plain(), with a leading blank for a non-negative value: " 1280", "-5".
std::string Str(double value);

// Leading-number parse: leading blanks skipped, the longest prefix that forms a decimal number
// (sign, digits, point, exponent) is taken; text without a number gives 0.
double Val(std::string_view text);

// True when the whole text is one decimal number, blanks around it allowed: an optional sign,
// digits with at most one decimal point '.', an optional exponent ("1e3"). Only the point counts as
// the decimal separator, because Val() reads only the point: a text that passes converts to the
// number it shows. "", ".", "12abc", "1,5" and "1 2" are not numbers.
bool IsNumeric(std::string_view text);

// Round to the nearest whole number, a half to the even neighbour (12.5 -> 12, 37.5 -> 38).
double roundEven(double value);

// roundEven() into a 16-bit integer; nothing when the result does not fit.
std::optional<std::int16_t> CInt(double value);

// roundEven() into a 32-bit integer; nothing when the result does not fit.
std::optional<std::int32_t> CLng(double value);

// (a - b) rounded half to even, then halved with truncation: centring a window in a screen.
std::int32_t centre(double screen, double window);

} // namespace kv
