#pragma once
// The shader programs of the host tests, assembled when the tests are built. The host test binary
// links no engine, so it cannot run the engine's assembler: km2_assemble_shaders
// (support/AssembleShaders.cpp) assembles every text of support/ShaderTexts.def with it and writes
// this table as a C++ source that the binary compiles in. support/Shaders.h looks programs up here.
//
// Spacing means nothing to the assembler, so a program is found by its text with the spacing
// evened out (key()): a test writes its shader as it reads best and the list need not copy the
// test's blanks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace km2test::shaders {

struct Assembled {
    const char* mode;       // "vertex" or "fragment"
    std::uint32_t version;  // AGAL version
    const char* key;        // key() of the text
    const std::uint8_t* bytes;
    std::size_t size;
};

// Every program of ShaderTexts.def, in its order (the generated source defines it).
std::span<const Assembled> table();

// The text with each line trimmed, every run of blanks inside a line made one space and empty
// lines dropped; lines joined by "\n".
inline std::string key(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line;
        bool blank = false;
        for (std::size_t i = start; i < end; ++i) {
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                blank = true;
                continue;
            }
            if (blank && !line.empty()) line += ' ';
            blank = false;
            line += c;
        }
        if (!line.empty()) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        start = end + 1;
    }
    return out;
}

// `text` as a C++ string literal, quotes included.
inline std::string literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += octal;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The line of ShaderTexts.def that lists a program.
inline std::string entry(std::string_view mode, std::uint32_t version, std::string_view text) {
    return "KM2_SHADER(\"" + std::string(mode) + "\", " + std::to_string(version) + ", " + literal(text) + ")";
}

}  // namespace km2test::shaders
