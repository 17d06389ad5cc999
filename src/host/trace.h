#pragma once
// The runtime's trace output: one line per call, to stdout unless a sink has been set.
//
// trace("a", 1, true) joins its arguments' texts with one blank, as the runtime does. Tests
// capture the lines by setting a sink (the test harness has a capture that restores the old one).

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "lang/Number.h"
#include "lang/String.h"
#include "lang/Value.h"

namespace host {

using TraceSink = std::function<void(const std::string& line)>;

// Writes one line. Never throws: a sink that throws loses that line.
void trace(const std::string& line);

// Replaces the sink and returns the previous one; an empty sink means stdout.
TraceSink setTraceSink(TraceSink sink);

namespace detail {
inline std::string traceText(const lang::String& s) { return s.str(); }
inline std::string traceText(const lang::Value& v) { return v.toString(); }
inline std::string traceText(const char* s) { return lang::str(s); }
template <class T>
std::string traceText(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_arithmetic_v<T>) {
        return lang::str(v);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(v));
    } else if constexpr (requires { { v.toString() } -> std::convertible_to<std::string>; }) {
        return v.toString();
    } else if constexpr (requires { { v->toString() } -> std::convertible_to<std::string>; }) {
        return v ? std::string(v->toString()) : std::string("null");
    } else {
        static_assert(sizeof(T) == 0, "trace: no text form for this type");
    }
}
}  // namespace detail

// trace with several values: their texts joined by one blank.
template <class A, class B, class... Rest>
void trace(const A& a, const B& b, const Rest&... rest) {
    using detail::traceText;
    std::string line = traceText(a);
    line += ' ';
    line += traceText(b);
    ((line += ' ', line += traceText(rest)), ...);
    trace(line);
}

}  // namespace host
