#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "com/pexwick/util/Base64.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace {

using com::pexwick::util::Base64;
using host::utils::ByteArray;

std::vector<std::uint8_t> decodedBytes(std::string_view text) {
    const auto bytes = Base64::decodeToByteArray(text);
    EXPECT_EQ(bytes->position(), 0u);
    return bytes->bytes();
}

TEST(Base64, EncodesAsTheStandardAlphabetWithPadding) {
    const struct {
        const char* plain;
        const char* text;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(c.plain), c.text) << c.plain;
        EXPECT_EQ(Base64::decode(c.text), c.plain) << c.text;
    }

    // Every byte value, in every position of a group (256 is not a multiple of 3).
    ByteArray all;
    for (int i = 0; i < 256; ++i) all.writeByte(i);
    const std::string allText =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZH"
        "SElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6P"
        "kJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX"
        "2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";
    EXPECT_EQ(Base64::encodeByteArray(all), allText);
    EXPECT_EQ(decodedBytes(allText), all.bytes());
}

TEST(Base64, ByteArraysRoundTripFromIndexZero) {
    std::mt19937 random(14);
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 64u, 1000u}) {
        ByteArray data;
        for (std::size_t i = 0; i < length; ++i) data.writeByte(static_cast<int>(random() & 0xFF));
        data.setPosition(static_cast<std::uint32_t>(length / 2));  // encoding ignores the position
        const std::string text = Base64::encodeByteArray(data);
        EXPECT_EQ(data.position(), length);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(decodedBytes(text), data.bytes()) << length;
    }

    // A position already at the end still encodes everything.
    ByteArray written;
    written.writeUTFBytes("Kelp");
    EXPECT_EQ(written.position(), 4u);
    EXPECT_EQ(Base64::encodeByteArray(written), "S2VscA==");
    EXPECT_EQ(written.position(), 4u);
}

TEST(Base64, StringsTravelAsUtf8) {
    for (const std::string text : {"Kelpmoor", "Žluťoučký kůň", "\xE2\x82\xAC 5", "\xF0\x9F\x90\x9A shell", "a\nb\tc"}) {
        EXPECT_EQ(Base64::decode(Base64::encode(text)), text);
    }
    EXPECT_EQ(Base64::encode("\xC3\xA9"), "w6k=");  // "é" is the two bytes C3 A9
}

TEST(Base64, DecodeReadsEveryByteAsText) {
    using namespace std::string_literals;
    // Zero bytes and a leading byte order mark are text like the rest.
    for (const std::string& text : {"a\0b"s, "\0"s, "\0\0\0\0"s, "Kelp\0moor\0"s, "\xEF\xBB\xBF" "BOM"s,
                                   "\xC5\xBD\0\xE2\x82\xAC"s}) {
        EXPECT_EQ(Base64::decode(Base64::encode(text)), text) << Base64::encode(text);
    }
    EXPECT_EQ(Base64::encode("a\0b"s), "YQBi");
    EXPECT_EQ(Base64::decode("YQBi"), "a\0b"s);

    // Bytes that form no UTF-8 become the Latin-1 characters of their value, also after a zero byte.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string text;
    } invalid[] = {
        {{0xFF}, "\xC3\xBF"},
        {{0x41, 0x00, 0xE9, 0x42}, "A\0\xC3\xA9" "B"s},
        {{0xC3, 0x00, 0xA9}, "\xC3\x83\0\xC2\xA9"s},
    };
    for (const auto& c : invalid) {
        ByteArray bytes;
        for (const std::uint8_t b : c.bytes) bytes.writeByte(b);
        EXPECT_EQ(Base64::decode(Base64::encodeByteArray(bytes)), c.text);
    }
}

TEST(Base64, ForeignCharactersCountAsMinusOneAndTakeAPlace) {
    const struct {
        std::string text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"!!!!", {0xFF, 0xFF, 0xBF}},
        // A line break takes a place: the second group is "\nRA=".
        {"QUJD\nRA==", {0x41, 0x42, 0x43, 0xFD, 0x10}},
        // One non-ASCII character is one place, however many UTF-8 bytes it has...
        {"Q\xC3\xA9==", {0x43}},
        // ...and a character beyond the basic plane two, as the runtime's strings count it.
        {"Q\xF0\x9F\x98\x80=", {0x43, 0xFF}},
        // A byte that starts no UTF-8 character is a place of its own.
        {"Q\xFF==", {0x43}},
        // "=" in the second place of a group ends it without a byte.
        {"Q===", {}},
        {"Q=QU", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodedBytes(c.text), c.bytes) << c.text;
}

TEST(Base64, ShortLastGroupEndsWithTheText) {
    const struct {
        const char* text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"", {}},
        {"Q", {}},
        {"QQ", {0x41}},
        {"QUI", {0x41, 0x42}},
        {"QUJDRA", {0x41, 0x42, 0x43, 0x44}},
        {"QUJDR", {0x41, 0x42, 0x43}},
    };
    for (const auto& c : cases) {
        // The text sits at the very end of its own heap block, so reading past it is caught.
        const std::size_t n = std::char_traits<char>::length(c.text);
        auto exact = std::make_unique<char[]>(n ? n : 1);
        std::char_traits<char>::copy(exact.get(), c.text, n);
        EXPECT_EQ(decodedBytes(std::string_view(exact.get(), n)), c.bytes) << c.text;
    }
}

TEST(Base64, IsAStaticContainer) {
    EXPECT_STREQ(Base64::version, "1.0.0");
    try {
        Base64 instance;
        FAIL() << "constructed";
    } catch (const lang::Error& e) {
        EXPECT_STREQ(e.name(), "Error");
        EXPECT_EQ(e.message(), "Base64 class is static container only");
    }
}

}  // namespace
