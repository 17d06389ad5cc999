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
    void* addresses[48];
    int n = ::backtrace(addresses, 48);
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(addresses, n), std::free);
    if (!symbols) return;
    // Frame 0 is this constructor; keep the rest.
    for (int i = 1; i < n; ++i) frames_.push_back(describeFrame(symbols.get()[i]));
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
    for (const auto& f : frames_) {
        s += "\n\tat ";
        s += f;
    }
    return s;
}

void throwNullReference() { throw TypeError(kNullReferenceMessage, kNullReferenceErrorId); }

}  // namespace lang
