/*
 * Converts between numbers and text with the point as the only decimal separator, whatever the
 * locale. plain() and Str() write numbers. Val() reads the leading number of a text, and
 * IsNumeric() checks a whole text against the same grammar. CInt(), CLng() and centre() round half
 * to even through roundEven() before narrowing.
 */
#include "numtext.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kv {

std::string plain(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (value == 0.0)
        return "0"; // no "-0"
    char buf[64];
    // Whole values below 1e15 print with no point or exponent; fractional or larger ones go on to
    // to_chars.
    if (std::floor(value) == value && std::fabs(value) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    // Up to 15 significant digits, as a double shows in text, without trailing zeros; always with
    // a point, whatever the desktop's locale says about decimals.
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    return std::string(buf, end);
}

std::string Str(double value)
{
    std::string text = plain(value);
    // NaN fails both tests, so it gets no blank: Str(1280) is " 1280", Str(-5) is "-5", Str(NaN)
    // is "NaN".
    return (value >= 0.0 || value == 0.0) ? " " + text : text;
}

double Val(std::string_view text)
{
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < text.size() && blank(text[i]))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            number += text[i++];
            digits = true;
        }
    }
    // A lone sign or point, as in "-" or ".x", reads as 0.
    if (!digits)
        return 0.0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        const std::size_t firstDigit = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            exponent += text[j++];
        // An exponent without digits leaves only the mantissa: Val("2E+x") is 2, while Val("
        // -2.5e1kg") is -25.
        if (j > firstDigit)
            number += exponent;
    }
    // from_chars reads the point whatever the locale (Qt sets the desktop's, where a Slovak one
    // would read "59.5" as 59); a number beyond a double's range reads as 0.
    const char* first = number.c_str();
    // from_chars takes a leading '-' but not a '+', so the '+' is stepped over.
    if (*first == '+')
        ++first;
    double v = 0.0;
    if (std::from_chars(first, number.c_str() + number.size(), v).ec != std::errc())
        return 0.0;
    return std::isfinite(v) ? v : 0.0;
}

// Trims blanks and tabs at both ends, where Val() also skips line ends but only at the start.
bool IsNumeric(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, n = text.size();
    while (i < n && blank(text[i]))
        ++i;
    while (n > i && blank(text[n - 1]))
        --n;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (i < n && digit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && digit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        bool expDigits = false;
        while (i < n && digit(text[i])) {
            ++i;
            expDigits = true;
        }
        // Unlike Val(), which reads "2e" as 2, an 'e' without digits makes the text not numeric.
        if (!expDigits)
            return false;
    }
    // Anything left after the number, as in "12abc" or "1,5", fails here.
    return i == n;
}

double roundEven(double value)
{
    // nearbyint() honours the rounding mode; the program never changes it from to-nearest-even.
    return std::nearbyint(value);
}

std::optional<std::int16_t> CInt(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = roundEven(value);
    // The range is checked after rounding: 32767.5 rounds to the even 32768 and gives nothing,
    // while -32768.5 rounds to -32768 and fits.
    if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::int32_t> CLng(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = roundEven(value);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::int32_t centre(double screen, double window)
{
    // A difference out of range gives 0, and the division truncates toward zero: centre(1280, 801)
    // is 479 / 2 = 239, and centre(800, 1025) is -225 / 2 = -112.
    return CLng(screen - window).value_or(0) / 2;
}

} // namespace kv
