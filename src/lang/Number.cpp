#include "lang/Number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "lang/Error.h"

namespace lang {

std::string str(double x) {
    if (std::isnan(x)) return "NaN";
    if (x == 0) return "0";  // also -0
    if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";

    // Shortest round-trip digits in scientific form: "d[.ddd]e[+-]XX".
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    auto e = sci.find('e');
    std::string digits;
    digits.reserve(20);
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exp10 = 0;
    {
        const char* p = sci.data() + e + 1;
        if (*p == '+') ++p;
        std::from_chars(p, sci.data() + sci.size(), exp10);
    }
    const int k = static_cast<int>(digits.size());
    const int n = exp10 + 1;  // position of the decimal point relative to the digits

    std::string out;
    if (x < 0) out += '-';
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n), std::string::npos);
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += 'e';
        out += (n - 1 < 0) ? '-' : '+';
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

std::string str(float x) { return str(static_cast<double>(x)); }
std::string str(std::int32_t x) { return std::to_string(x); }
std::string str(std::uint32_t x) { return std::to_string(x); }
std::string str(std::int64_t x) { return str(static_cast<double>(x)); }
std::string str(std::uint64_t x) { return str(static_cast<double>(x)); }
std::string str(bool b) { return b ? "true" : "false"; }

namespace {

// Number of binary digits after the point in the exact value of a finite x (0 for integers).
int fractionalBits(double x) {
    int exp = 0;
    double m = std::frexp(x, &exp);  // x = m * 2^exp, 0.5 <= m < 1
    // m * 2^53 is an integer; strip its trailing zero bits.
    auto mant = static_cast<std::uint64_t>(std::ldexp(m, 53));
    int bits = 53 - exp;
    while (bits > 0 && mant != 0 && (mant & 1u) == 0) {
        mant >>= 1;
        --bits;
    }
    return bits < 0 ? 0 : bits;
}

}  // namespace

std::string toFixed(double x, int digits) {
    if (digits < 0 || digits > 20)
        throw RangeError("Error #1002: Number.toFixed has a range of 0 to 20. " + str(digits) +
                             " is out of range.",
                         1002);
    if (std::isnan(x)) return "NaN";
    if (std::fabs(x) >= 1e21) return str(x);
    std::string sign;
    if (x < 0) {
        sign = "-";
        x = -x;
    }
    if (x == 0) x = 0.0;  // drop the sign of -0

    char buf[128];
    // A tie needs the exact value to end at the digit after the last kept one, which in turn
    // needs at most digits + 1 fractional bits. Otherwise rounding to nearest is unambiguous
    // and the C library's correctly rounded conversion is the answer.
    const int bits = fractionalBits(x);
    if (bits > digits + 1) {
        std::snprintf(buf, sizeof buf, "%.*f", digits, x);
        return sign + buf;
    }
    // The exact expansion has `bits` (<= 21) fractional digits: print it whole and round half up.
    std::snprintf(buf, sizeof buf, "%.*f", bits, x);
    std::string s(buf);
    const auto dot = s.find('.');
    if (dot == std::string::npos || bits <= digits) {
        // Already exact within the requested digits: pad.
        if (digits > 0) {
            if (dot == std::string::npos) s += '.';
            const auto have = s.size() - s.find('.') - 1;
            s.append(static_cast<std::size_t>(digits) - have, '0');
        }
        return sign + s;
    }
    const std::size_t keep = dot + 1 + static_cast<std::size_t>(digits);  // index of first dropped
    const bool roundUp = s[keep] >= '5';
    s.resize(digits == 0 ? dot : keep);
    if (roundUp) {
        int i = static_cast<int>(s.size()) - 1;
        for (; i >= 0; --i) {
            if (s[static_cast<std::size_t>(i)] == '.') continue;
            if (s[static_cast<std::size_t>(i)] == '9') {
                s[static_cast<std::size_t>(i)] = '0';
            } else {
                ++s[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) s.insert(s.begin(), '1');
    }
    return sign + s;
}

std::int32_t toInt32(double x) noexcept { return static_cast<std::int32_t>(toUint32(x)); }

std::uint32_t toUint32(double x) noexcept {
    if (x >= 0 && x < 4294967296.0) return static_cast<std::uint32_t>(x);
    if (x > -2147483649.0 && x < 0) return static_cast<std::uint32_t>(static_cast<std::int32_t>(x));
    if (!std::isfinite(x)) return 0;
    double m = std::fmod(std::trunc(x), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::uint32_t>(m);
}

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

double parseNumber(std::string_view s) noexcept {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (s.empty()) return 0.0;

    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        double v = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            char c = s[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return nan;
            v = v * 16 + d;
        }
        return v;
    }

    bool negative = false;
    std::string_view body = s;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body == "Infinity") return negative ? -std::numeric_limits<double>::infinity()
                                            : std::numeric_limits<double>::infinity();
    // Validate the decimal literal shape: digits [. digits] [e [+-] digits], at least one digit.
    std::size_t i = 0, intDigits = 0, fracDigits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++intDigits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return nan;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return nan;
    }
    if (i != body.size()) return nan;
    // The shape is valid; strtod reads it, giving infinity on overflow and 0 or a subnormal on
    // underflow, as the language does.
    std::string copy(body);
    const double v = std::strtod(copy.c_str(), nullptr);
    return negative ? -v : v;
}

namespace {
bool isParseSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isParseDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// The language's parseFloat: the longest decimal number (or "Infinity") at the start of the
// text after white space; NaN when the text does not begin with one.
double parseFloat(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isParseSpace(text[i])) ++i;
    const std::size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (text.substr(i, 8) == "Infinity") {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    const std::size_t digitsStart = i;
    while (i < text.size() && isParseDigit(text[i])) ++i;
    bool anyDigit = i > digitsStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && isParseDigit(text[i])) ++i;
        anyDigit = anyDigit || i > fraction;
    }
    if (!anyDigit) return std::numeric_limits<double>::quiet_NaN();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponent = j;
        while (j < text.size() && isParseDigit(text[j])) ++j;
        if (j > exponent) i = j;
    }
    // Only a plain decimal number reaches strtod (no hexadecimal, "inf" or "nan" forms);
    // beyond the double range it gives an infinity or zero, as the language does.
    const std::string number(text.substr(start, i - start));
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace lang
