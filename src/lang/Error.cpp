#include "lang/Error.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "lang/Object.h"

namespace lang {

const char* const kNullReferenceMessage =
    "Error #1009: Cannot access a property or method of a null object reference.";

namespace {

std::string demangle(const std::string& mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string();
}

// The symbol between "(" and "+" (or ")") of a backtrace_symbols line, as written; empty for none.
std::string rawName(const std::string& s) {
    const auto open = s.find('(');
    if (open == std::string::npos) return {};
    const auto close = s.find(')', open);
    if (close == std::string::npos) return {};
    auto end = s.find('+', open);
    if (end == std::string::npos || end > close) end = close;
    return s.substr(open + 1, end - open - 1);
}

// A line of backtrace_symbols, "binary(mangled+0x12) [0x...]", read once: the symbol as written
// (empty for none) and demangled (empty where it is no C++ name).
struct FrameSymbol {
    std::string raw, demangled;
    explicit FrameSymbol(const std::string& line)
        : raw(rawName(line)), demangled(raw.empty() ? std::string() : demangle(raw)) {}
    // The function's name, demangled where it can be.
    std::string name() const { return demangled.empty() ? raw : demangled; }
};

}  // namespace

Error::Error(std::string message, int id) : message_(std::move(message)), id_(id) {
    numAddresses_ = ::backtrace(addresses_.data(), kMaxFrames);
}

const std::vector<std::string>& Error::stackFrames() const {
    if (symbolised_) return frames_;
    symbolised_ = true;
    if (numAddresses_ <= 1) return frames_;
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(addresses_.data(), numAddresses_), std::free);
    if (!symbols) return frames_;
    // Frame 0 is the constructor; keep the rest.
    frames_.reserve(static_cast<std::size_t>(numAddresses_ - 1));
    frameNames_.reserve(static_cast<std::size_t>(numAddresses_ - 1));
    for (int i = 1; i < numAddresses_; ++i) {
        const std::string symbol = symbols.get()[i];
        const FrameSymbol frame(symbol);
        // A C++ name is shown demangled, anything else as the platform wrote it.
        frames_.push_back(frame.demangled.empty() ? symbol : frame.demangled);
        frameNames_.push_back(frame.name());
    }
    return frames_;
}

std::string Error::frameName(const std::string& symbol) { return FrameSymbol(symbol).name(); }

std::string Error::toString() const {
    std::string s = name();
    if (!message_.empty()) {
        s += ": ";
        s += message_;
    }
    return s;
}

std::string Error::getStackTrace() const {
    std::string s = toString();
    for (const auto& f : stackFrames()) {
        s += "\n\tat ";
        s += f;
    }
    return s;
}

std::string Error::getNamedStackTrace() const {
    stackFrames();
    std::string s = toString();
    for (const auto& name : frameNames_) {
        if (name.empty()) continue;
        s += "\n\tat ";
        s += name;
    }
    return s;
}

void throwNullReference() { throw TypeError(kNullReferenceMessage, kNullReferenceErrorId); }

}  // namespace lang
