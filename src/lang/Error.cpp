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

// backtrace_symbols gives "binary(mangled+0x12) [0x...]"; demangle the middle where possible.
std::string describeFrame(const char* symbol) {
    std::string s(symbol);
    auto open = s.find('(');
    auto plus = s.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return s;
    std::string mangled = s.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !demangled) return s;
    return std::string(demangled.get());
}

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
    for (int i = 1; i < numAddresses_; ++i) frames_.push_back(describeFrame(symbols.get()[i]));
    return frames_;
}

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

void throwNullReference() { throw TypeError(kNullReferenceMessage, kNullReferenceErrorId); }

}  // namespace lang
