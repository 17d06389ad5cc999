#pragma once
// Numbers as the original language treats them: Number is double, int/uint are int32_t/uint32_t
// with wrap-around, and numbers become text exactly as the language writes them.

#include <cstdint>
#include <string>
#include <string_view>

namespace lang {

// Shortest text that reads back as the same double, laid out as the language does:
// "NaN", "Infinity", "-Infinity", -0 as "0", integers without ".0", plain decimals for
// 1e-7 < |x| < 1e21, otherwise "1e-7", "1.23e-18", "1e+21".
std::string str(double x);
std::string str(float x);
std::string str(std::int32_t x);
std::string str(std::uint32_t x);
std::string str(std::int64_t x);
std::string str(std::uint64_t x);
// "true" / "false".
std::string str(bool b);
// Without these a string literal would pick str(bool).
inline std::string str(const char* s) { return s ? std::string(s) : std::string("null"); }
inline std::string str(const std::string& s) { return s; }

// Number.prototype.toFixed: `digits` (0..20) places after the point, ties rounded away from
// zero on the exact binary value (1.005 -> "1.00", 2.5 -> "3", -1.5 -> "-2"). NaN gives "NaN",
// |x| >= 1e21 gives str(x). Throws lang::RangeError for digits outside 0..20.
std::string toFixed(double x, int digits);

// ToInt32 / ToUint32: NaN and the infinities give 0; otherwise truncate toward zero and wrap
// modulo 2^32.
std::int32_t toInt32(double x) noexcept;
std::uint32_t toUint32(double x) noexcept;

// The language's conversion of a string to a number: surrounding white space ignored, the empty
// string is 0, "Infinity" with an optional sign, "0x" hexadecimal, decimal literals; anything
// else is NaN.
double parseNumber(std::string_view text) noexcept;

// The language's parseFloat: the longest decimal number (or "Infinity") at the start of the
// text after white space; NaN when the text does not begin with one.
double parseFloat(std::string_view text);

}  // namespace lang
