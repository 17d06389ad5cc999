#include "com/pexwick/util/Base64.h"

#include <array>
#include <cstdint>

#include "lang/Error.h"

namespace com::pexwick::util {

namespace {

constexpr std::int32_t kPad = 64;

// Value of an ASCII byte in the alphabet, -1 when it is not in it.
constexpr std::array<std::int8_t, 128> makeDecodeTable(std::string_view chars) {
    std::array<std::int8_t, 128> table{};
    for (auto& v : table) v = -1;
    for (std::size_t i = 0; i < chars.size(); ++i) table[static_cast<unsigned char>(chars[i])] = static_cast<std::int8_t>(i);
    return table;
}

// Length of the well-formed UTF-8 sequence at text[i] and the number of UTF-16 code units it
// stands for; a byte that starts no well-formed sequence is one unit on its own.
struct Char {
    std::size_t bytes;
    int units;
};

Char nextChar(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {1, 1};
    }
    if (i + length > text.size()) return {1, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = at(i + k);
        if ((c & 0xC0) != 0x80) return {1, 1};
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return {1, 1};
    return {length, length == 4 ? 2 : 1};
}

}  // namespace

Base64::Base64() { throw lang::Error("Base64 class is static container only"); }

std::string Base64::encode(std::string_view data) {
    host::utils::ByteArray bytes;
    bytes.writeUTFBytes(data);
    return encodeByteArray(bytes);
}

std::string Base64::encodeByteArray(host::utils::ByteArray& data) {
    const std::uint8_t* bytes = data.data();
    const std::size_t n = data.size();
    std::string output;
    output.reserve((n + 2) / 3 * 4);
    for (std::size_t i = 0; i < n; i += 3) {
        const std::size_t count = n - i < 3 ? n - i : 3;
        const std::uint32_t b0 = bytes[i];
        const std::uint32_t b1 = count > 1 ? bytes[i + 1] : 0;
        const std::uint32_t b2 = count > 2 ? bytes[i + 2] : 0;
        output += BASE64_CHARS[b0 >> 2];
        output += BASE64_CHARS[((b0 & 0x03) << 4) | (b1 >> 4)];
        output += BASE64_CHARS[count > 1 ? ((b1 & 0x0F) << 2) | (b2 >> 6) : kPad];
        output += BASE64_CHARS[count > 2 ? b2 & 0x3F : kPad];
    }
    data.setPosition(static_cast<std::uint32_t>(n));
    return output;
}

std::string Base64::decode(std::string_view data) {
    // Every decoded byte is text: a zero byte is a character like any other, so decoding what
    // encode() made gives the string back.
    const lang::Ref<host::utils::ByteArray> bytes = decodeToByteArray(data);
    return host::utils::decodeUtf8(bytes->data(), bytes->size());
}

lang::Ref<host::utils::ByteArray> Base64::decodeToByteArray(std::string_view data) {
    static constexpr auto kTable = makeDecodeTable(BASE64_CHARS);
    auto output = lang::make<host::utils::ByteArray>();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(data.size() / 4 * 3 + 3);

    // Values of the current group; places the text does not reach stay the pad.
    std::int32_t c[4];
    int filled = 0;
    const auto flush = [&]() {
        for (int k = filled; k < 4; ++k) c[k] = kPad;
        // Unsigned arithmetic wraps where the runtime's int arithmetic would; the low 8 bits
        // agree, and -1 values stay defined.
        const auto u = [&](int k) { return static_cast<std::uint32_t>(c[k]); };
        const std::uint32_t b[3] = {
            (u(0) << 2) + ((u(1) & 0x30) >> 4),
            ((u(1) & 0x0F) << 4) + ((u(2) & 0x3C) >> 2),
            ((u(2) & 0x03) << 6) + u(3),
        };
        for (int k = 0; k < 3; ++k) {
            if (c[k + 1] == kPad) break;
            bytes.push_back(static_cast<std::uint8_t>(b[k]));
        }
        filled = 0;
    };

    for (std::size_t i = 0; i < data.size();) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        Char ch{1, 1};
        std::int32_t value = -1;
        if (byte < 0x80) {
            value = kTable[byte];
        } else {
            ch = nextChar(data, i);
        }
        i += ch.bytes;
        for (int unit = 0; unit < ch.units; ++unit) {
            c[filled++] = value;
            if (filled == 4) flush();
        }
    }
    if (filled > 0) flush();

    output->writeRawBytes(bytes.data(), bytes.size());
    output->setPosition(0);
    return output;
}

}  // namespace com::pexwick::util
