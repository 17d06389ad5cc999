// AtfData: old and new headers anywhere in an array, the format table, mip information, and
// damaged headers; TextureOptions and TextureSmoothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/textures/AtfData.h"
#include "engine/textures/TextureOptions.h"
#include "engine/textures/TextureSmoothing.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "lang/Gcc12Quirks.h"
#include "support/AtfBuilder.h"
#include "support/HeadlessEngine.h"

namespace {

using engine::textures::AtfData;
using engine::textures::TextureOptions;
using engine::textures::TextureSmoothing;
using host::utils::ByteArray;
using lang::Ref;

// Puts `position` filler bytes of 0xEE in front of the ATF bytes and leaves the read position on
// the first ATF byte, so the header is read from inside an array. bytesAt(40, atf) holds 40 +
// atf.size() bytes with position 40.
Ref<ByteArray> bytesAt(std::uint32_t position, const std::vector<std::uint8_t>& atf) {
    std::vector<std::uint8_t> all(position, 0xEE);
    // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
    KM2_GCC12_QUIET_VECTOR_INSERT_BEGIN
    all.insert(all.end(), atf.begin(), atf.end());
    KM2_GCC12_QUIET_END
    Ref<ByteArray> bytes = lang::make<ByteArray>(std::move(all));
    // AtfData starts reading here, and the tests check that the position is the same after the
    // constructor returns or throws.
    bytes->setPosition(position);
    return bytes;
}

TEST(AtfData, OldHeaderAtTheStart) {
    // Old header: format byte 2 and exponents 9 and 8 give 512 x 256, and the count byte gives 10
    // textures; levels 0 writes the header only.
    Ref<ByteArray> bytes = bytesAt(0, km2test::makeAtf(false, 2, 9, 8, 10, 0, 0));
    bytes->setAt(5, 0x01);  // mip information is read only from new headers
    const AtfData atf(bytes);
    EXPECT_EQ(atf.format(), "compressed");
    EXPECT_EQ(atf.width(), 512);
    EXPECT_EQ(atf.height(), 256);
    EXPECT_EQ(atf.numTextures(), 10);
    // Reading leaves the array's position where it was, and data() returns the array that was
    // passed in.
    EXPECT_EQ(bytes->position(), 0u);
    EXPECT_EQ(atf.data(), bytes);
}

TEST(AtfData, NewHeaderInsideAnArrayWithMipInformation) {
    struct Row {
        std::uint8_t mipInfo;
        int textures;
    };
    // The expected counts follow one rule: a set low bit gives 1, otherwise mipInfo >> 1 gives the
    // count (0x0A gives 5), and 0 falls back to the count byte 11.
    for (const Row row : {Row{0x00, 11}, Row{0x01, 1}, Row{0x0A, 5}, Row{0x03, 1}}) {
        // Format byte 5 and exponents 10 give compressedAlpha at 1024 x 1024, read 40 bytes into
        // the array.
        Ref<ByteArray> bytes = bytesAt(40, km2test::makeAtf(true, 5, 10, 10, 11, row.mipInfo, 0));
        const AtfData atf(bytes);
        EXPECT_EQ(atf.format(), "compressedAlpha");
        EXPECT_EQ(atf.width(), 1024);
        EXPECT_EQ(atf.height(), 1024);
        EXPECT_EQ(atf.numTextures(), row.textures) << int(row.mipInfo);
        EXPECT_EQ(bytes->position(), 40u);
    }
}

TEST(AtfData, FormatBytesMapToTextureFormats) {
    // Each of the 256 byte values goes through both header kinds; a null expected marks a byte
    // that must be refused.
    for (int format = 0; format < 256; ++format) {
        const char* expected = nullptr;
        if (format <= 1) expected = "bgra";
        else if (format == 2 || format == 3 || format == 12) expected = "compressed";
        else if (format == 4 || format == 5 || format == 13) expected = "compressedAlpha";
        for (bool newHeader : {false, true}) {
            if (format == 255) continue;  // 255 in byte 6 marks a new header
            Ref<ByteArray> bytes = bytesAt(3, km2test::makeAtf(newHeader, static_cast<std::uint8_t>(format), 2, 2, 1, 0, 0));
            if (expected) {
                EXPECT_EQ(AtfData(bytes).format(), expected) << format;
                continue;
            }
            try {
                AtfData atf(bytes);
                ADD_FAILURE() << "format byte " << format << " accepted";
            } catch (const lang::ArgumentError&) {
                ADD_FAILURE() << "format byte " << format << ": wrong error class";
            } catch (const lang::Error& e) {
                // The old header's format byte is at offset 6. The new header's is at offset 12,
                // behind 0xFF, 3 and four zero bytes. Starting from offset 3, the position
                // therefore ends at 10 or 16.
                EXPECT_EQ(e.message(), "Invalid ATF format");
                // Left after the format byte.
                EXPECT_EQ(bytes->position(), 3u + (newHeader ? 13u : 7u));
            }
        }
    }
}

TEST(AtfData, NotAtfDataIsRefusedWithThePositionKept) {
    // Each of these is refused: an empty array, one too short for the signature, one with a wrong
    // third letter, and a signature that cannot fit after offset 3.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'A', 'T'},
        {'A', 'T', 'G', 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 'A', 'T'},  // "ATF" would start in the last two bytes
    };
    for (const auto& data : cases) {
        Ref<ByteArray> bytes = lang::make<ByteArray>(data);
        // Only the five-byte case reads from offset 3, where just two bytes remain.
        if (data.size() == 5) bytes->setPosition(3);
        EXPECT_FALSE(AtfData::isAtfData(*bytes));
        try {
            AtfData atf(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const lang::ArgumentError& e) {
            EXPECT_EQ(e.message(), "Invalid ATF data");
        }
        // A refused array keeps its position, also when the data begins inside it.
        EXPECT_EQ(bytes->position(), data.size() == 5 ? 3u : 0u);
    }
    // A null array raises a different error class from data that is not ATF.
    EXPECT_THROW(AtfData(Ref<ByteArray>()), lang::TypeError);
}

TEST(AtfData, DamagedHeadersFromLevelFilesGiveClearErrors) {
    // Cut short: every length below a full header, old and new.
    for (bool newHeader : {false, true}) {
        // levels 0 leaves only the header in full: 10 bytes for the old kind, 16 for the new.
        const std::vector<std::uint8_t> full = km2test::makeAtf(newHeader, 0, 3, 3, 1, 0, 0);
        // Starting at 3 keeps the "ATF" signature whole, so each case is refused as cut short
        // rather than as not ATF. The old kind tries 3 to 9 bytes, the new kind 3 to 15.
        for (std::size_t length = 3; length < full.size(); ++length) {
            Ref<ByteArray> bytes = bytesAt(8, std::vector<std::uint8_t>(full.begin(), full.begin() + length));
            try {
                AtfData atf(bytes);
                ADD_FAILURE() << "a header of " << length << " bytes was read";
            } catch (const lang::ArgumentError& e) {
                EXPECT_NE(e.message().find("Invalid ATF data: the header is cut short"), std::string::npos)
                    << e.message();
            }
            EXPECT_EQ(bytes->position(), 8u);
        }
    }
    // Size exponents no int can hold.
    for (std::uint8_t exponent : {31, 32, 200, 255}) {
        // levels 0 stops makeAtf from shifting by these exponents, so only AtfData has to judge
        // them.
        Ref<ByteArray> bytes = bytesAt(0, km2test::makeAtf(true, 0, exponent, 1, 1, 0, 0));
        try {
            AtfData atf(bytes);
            ADD_FAILURE() << "exponent " << int(exponent) << " accepted";
        } catch (const lang::ArgumentError& e) {
            EXPECT_NE(e.message().find("too large"), std::string::npos) << e.message();
        }
        EXPECT_EQ(bytes->position(), 0u);
    }
    // Exponent 30 is still read, since 1 << 30 is the largest power of two a 32-bit int holds.
    EXPECT_EQ(AtfData(bytesAt(0, km2test::makeAtf(false, 0, 30, 0, 1, 0, 0))).width(), 1 << 30);
}

TEST(TextureOptions, DefaultsScaleRuleAndClone) {
    const TextureOptions defaults;
    EXPECT_EQ(defaults.scale(), 1.0);
    EXPECT_EQ(defaults.format(), "bgra");
    EXPECT_FALSE(defaults.mipMapping());
    EXPECT_FALSE(defaults.optimizeForRenderToTexture());
    EXPECT_FALSE(defaults.repeat());
    EXPECT_TRUE(defaults.onReady().isNull());

    TextureOptions options(-1, true, "compressed", true);
    EXPECT_EQ(options.scale(), -1);  // the constructor keeps it
    options.setScale(-1);
    EXPECT_EQ(options.scale(), 1.0);  // no engine: 1.0
    {
        Ref<engine::core::EngineContext> engine = lang::make<engine::core::EngineContext>();
        engine->setContentScaleFactor(2.5);
        engine::core::EngineContext::setCurrent(engine.get());
        // With a current engine whose content scale factor is 2.5, 0 and NaN are replaced by that
        // factor, while a positive 0.75 is kept.
        options.setScale(0);
        EXPECT_EQ(options.scale(), 2.5);
        options.setScale(__builtin_nan(""));
        EXPECT_EQ(options.scale(), 2.5);
        options.setScale(0.75);
        EXPECT_EQ(options.scale(), 0.75);
    }

    const lang::Function ready([] {});
    options.setOptimizeForRenderToTexture(true);
    options.setOnReady(ready);
    // The clone carries every option, including the onReady function, which compares equal to the
    // one set.
    Ref<TextureOptions> copy = options.clone();
    EXPECT_EQ(copy->scale(), 0.75);
    EXPECT_TRUE(copy->mipMapping());
    EXPECT_EQ(copy->format(), "compressed");
    EXPECT_TRUE(copy->repeat());
    EXPECT_TRUE(copy->optimizeForRenderToTexture());
    EXPECT_TRUE(copy->onReady() == ready);
}

TEST(TextureSmoothing, ValidNamesAndNoInstances) {
    EXPECT_TRUE(TextureSmoothing::isValid("none"));
    EXPECT_TRUE(TextureSmoothing::isValid("bilinear"));
    EXPECT_TRUE(TextureSmoothing::isValid("trilinear"));
    // Names are matched case-sensitively, and neither an empty nor a null string is valid.
    EXPECT_FALSE(TextureSmoothing::isValid("Bilinear"));
    EXPECT_FALSE(TextureSmoothing::isValid(""));
    EXPECT_FALSE(TextureSmoothing::isValid(lang::String()));
    // TextureSmoothing only offers static checks; constructing it throws.
    EXPECT_THROW(TextureSmoothing(), engine::errors::AbstractClassError);
}

}  // namespace
