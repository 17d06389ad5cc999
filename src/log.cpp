/*
 * Implements game::log: it stamps the text with host::utils::getTimer(), sends it to the trace
 * output, then forwards it to the optional file and on-screen outputs held in one process-wide
 * LogOutputs. Every call into an installed output is wrapped so a thrown exception is traced
 * rather than escaping.
 */
#include "log.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "host/trace.h"
#include "host/utils/timers.h"

namespace game {

namespace {

LogOutputs& outputs() {
    static LogOutputs o;
    return o;
}

// UTF-8 to ISO-8859-1: characters beyond U+00FF (and broken sequences) become '?'.
std::string toLatin1(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length; a stray continuation byte (0x80 to 0xBF) gets n
        // = 1 and becomes '?'.
        std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        std::uint32_t cp = n == 4 ? (c & 0x07u) : n == 3 ? (c & 0x0Fu) : (c & 0x1Fu);
        bool ok = n > 1 && i + n <= utf8.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto cc = static_cast<unsigned char>(utf8[i + k]);
            ok = (cc & 0xC0u) == 0x80u;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // "é" (C3 A9) decodes to 0xE9 and is kept; "€" (E2 82 AC) decodes to 0x20AC and becomes
        // '?'.
        out += ok && cp <= 0xFF ? static_cast<char>(cp) : '?';
        // A broken sequence skips only its lead byte, so the following byte is examined again on
        // its own.
        i += ok ? n : 1;
    }
    return out;
}

template <class F>
void guardedOutput(F&& write) {
    try {
        write();
    } catch (const std::exception& e) {
        host::trace(std::string("[LOG] output failed: ") + e.what());
    } catch (...) {
        host::trace("[LOG] output failed");
    }
}

}  // namespace

void log(const lang::String& messages) {
    LogOutputs& out = outputs();
    if (messages.empty()) {
        if (out.screenClear) guardedOutput([&] { out.screenClear(); });
        return;
    }
    const std::string& text = messages.value();
    std::string prefix = "[";
    prefix += std::to_string(host::utils::getTimer());
    // text.front() cannot see an empty string here, since empty and null texts returned above.
    prefix += text.front() == '[' ? "]" : "] ";
    host::trace("[LOG]" + prefix + text);
    if (out.file) guardedOutput([&] { out.file(toLatin1(prefix + text + "\r\n")); });
    if (out.screenLine) guardedOutput([&] { out.screenLine(text); });
}

// The previous outputs are handed back so a caller can put them back later.
LogOutputs setLogOutputs(LogOutputs o) { return std::exchange(outputs(), std::move(o)); }

}  // namespace game
