// Texture factories and ConcreteTexture: sizes and kinds of GPU textures, bitmap uploads with
// padding and mip levels, clears, ATF data (synchronous and in the background), and the data
// kinds of fromData and fromEmbeddedAsset.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureOptions.h"
#include "host/display/Bitmap.h"
#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/TextureBase.h"
#include "host/events/Event.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "support/AtfBuilder.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingDevice.h"

namespace {

using engine::textures::ConcreteTexture;
using engine::textures::SubTexture;
using engine::textures::Texture;
using engine::textures::TextureOptions;
using host::display::BitmapData;
using host::utils::ByteArray;
using km2test::HeadlessEngine;
using km2test::RecordingDevice;
using lang::Ref;

// Returns the ATF bytes after `position` zero bytes, with the read position left at that offset.
// Tests can then check that a reader starts from the position and not from byte 0. Position 0 adds
// no prefix.
Ref<ByteArray> atfAt(std::uint32_t position, const std::vector<std::uint8_t>& atf) {
    std::vector<std::uint8_t> all(position, 0);
    all.insert(all.end(), atf.begin(), atf.end());
    Ref<ByteArray> bytes = lang::make<ByteArray>(std::move(all));
    bytes->setPosition(position);
    return bytes;
}

// Each row asks Texture::empty for a size, format, profile and scale. It states the GPU object
// that should result and whether the factory returns a SubTexture over a larger root.
TEST(Texture, EmptyPicksTheGpuTextureKindAndSize) {
    struct Row {
        const char* what;
        double width, height;
        bool mipMapping;
        const char* format;
        const char* profile;
        // Rows with scale -1 or 0 take the content scale factor of 2 that is set below.
        double scale;
        bool rectangle;
        int gpuWidth, gpuHeight;
        // True when the returned texture is a SubTexture cropping a root that was padded or
        // rounded up.
        bool sub;
    };
    // For example, 100 x 100 with mipmaps pads to 128 x 128. 100.5 wide without mipmaps becomes a
    // 101-pixel rectangle. Scale -1 turns 50 x 20 into 100 x 40 pixels, padded to 128 x 64. 64 x
    // 32 at scale 0 is exactly 128 x 64, so no sub-texture is needed.
    const Row rows[] = {
        {"power of two, mipmapped", 128, 64, true, "bgra", "baseline", 1, false, 128, 64, false},
        {"padded to powers of two", 100, 100, true, "bgra", "baseline", 1, false, 128, 128, true},
        {"rectangle, fraction rounded up", 100.5, 10, false, "bgra", "baseline", 1, true, 101, 10, true},
        {"rectangle, tiny excess ignored", 100.0000000001, 10, false, "bgra", "baseline", 1, true, 100, 10, false},
        {"compressed never rectangle", 100, 60, false, "compressedAlpha", "baseline", 1, false, 128, 64, true},
        {"constrained profile", 100, 60, false, "bgra", "baselineConstrained", 1, false, 128, 64, true},
        {"content scale factor", 50, 20, true, "bgra", "baseline", -1, false, 128, 64, true},
        {"scale 0 takes it too", 64, 32, true, "bgra", "baseline", 0, false, 128, 64, false},
    };
    for (const Row& row : rows) {
        // Each row gets its own engine with the row's profile.
        HeadlessEngine gpu(row.profile);
        gpu.setContentScaleFactor(2);
        // The third argument is premultiplied alpha, checked true below. Mipmapping, scale and
        // format come from the row.
        Ref<Texture> texture = Texture::empty(row.width, row.height, true, row.mipMapping, false, row.scale, row.format);
        ConcreteTexture* root = texture->root();
        ASSERT_TRUE(root) << row.what;
        EXPECT_EQ(root->base()->isRectangle(), row.rectangle) << row.what;
        EXPECT_EQ(root->base()->width(), row.gpuWidth) << row.what;
        EXPECT_EQ(root->base()->height(), row.gpuHeight) << row.what;
        // The root's nativeWidth is the GPU width, while width() and height() below stay the
        // requested size in points.
        EXPECT_EQ(root->nativeWidth(), row.gpuWidth) << row.what;
        EXPECT_EQ(root->format(), row.format) << row.what;
        EXPECT_EQ(texture.get() != root, row.sub) << row.what;
        EXPECT_NEAR(texture->width(), row.width, 1e-6) << row.what;
        EXPECT_NEAR(texture->height(), row.height, 1e-6) << row.what;
        EXPECT_TRUE(texture->premultipliedAlpha());
        if (row.sub) {
            auto* sub = lang::as<SubTexture>(texture.get());
            ASSERT_TRUE(sub);
            // A sub-texture made by empty owns its padded root.
            EXPECT_TRUE(sub->ownsParent());
        }
        texture->dispose();
    }
}

// Without a HeadlessEngine there is no context, so these factories throw MissingContextError.
TEST(Texture, EmptyAndAtfNeedAContext) {
    EXPECT_THROW(Texture::empty(8, 8), engine::errors::MissingContextError);
    EXPECT_THROW(Texture::fromColor(8, 8), engine::errors::MissingContextError);
    EXPECT_THROW(Texture::fromAtfData(atfAt(0, km2test::makeAtf(false, 0, 2, 2, 1))),
                 engine::errors::MissingContextError);
}

// 0x80FF0000 has alpha 128 and red 255. Premultiplied, red becomes 255 × 128 / 255 = 128, so red
// and alpha both clear to 128/255 while green stays 0.
TEST(Texture, FromColorClearsPremultipliedWithTheColoursAlpha) {
    HeadlessEngine gpu;
    Ref<Texture> texture = Texture::fromColor(16, 16, 0x80FF0000);
    const RecordingDevice::Clear c = gpu.device().clears.back();
    EXPECT_EQ(c.target, texture->base()->handle());
    EXPECT_FLOAT_EQ(c.red, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.green, 0);
    EXPECT_FLOAT_EQ(c.alpha, 128 / 255.0f);
    EXPECT_EQ(gpu.device().renderTarget, 0u);  // back to the back buffer
    EXPECT_TRUE(texture->root()->dataUploaded());
    // fromColor makes no mip levels.
    EXPECT_FALSE(texture->mipMapping());
    texture->dispose();
}

// clear takes an RGB colour and a separate alpha. At alpha 0.5, red clears to 127/255 only on a
// premultiplied texture. Unpremultiplied, or at alpha 1, red stays 1, and alpha is passed through
// as given.
TEST(ConcreteTexture, ClearPremultipliesOnlyTranslucentColoursOfPremultipliedTextures) {
    HeadlessEngine gpu;
    struct Row {
        bool premultiplied;
        double alpha;
        float red;
    };
    for (const Row row : {Row{true, 0.5, 127 / 255.0f}, Row{false, 0.5, 1.0f}, Row{true, 1.0, 1.0f}}) {
        ConcreteTexture texture(gpu.context().createTexture(4, 4, "bgra", true), "bgra", 4, 4, false, row.premultiplied);
        // A new ConcreteTexture does not count as filled until clear runs.
        EXPECT_FALSE(texture.dataUploaded());
        texture.clear(0xFF0000, row.alpha);
        const RecordingDevice::Clear c = gpu.device().clears.back();
        EXPECT_FLOAT_EQ(c.red, row.red);
        EXPECT_FLOAT_EQ(c.alpha, static_cast<float>(row.alpha));
        EXPECT_TRUE(texture.dataUploaded());
        texture.dispose();
    }
}

// A 100 x 60 bitmap in a 128 x 64 texture goes up as one full-size level. The bitmap's pixels keep
// their place at the top left and every padding pixel is zero.
TEST(ConcreteTexture, BitmapsArePaddedNeverScaled) {
    HeadlessEngine gpu;
    Ref<BitmapData> bitmap = lang::make<BitmapData>(100, 60, true, 0xFF00FF00);
    ConcreteTexture texture(gpu.context().createTexture(128, 64, "bgra", false), "bgra", 128, 64, false, true);
    texture.uploadBitmapData(*bitmap);
    const auto uploads = gpu.device().uploadsOf(texture.base()->handle());
    ASSERT_EQ(uploads.size(), 1u);
    const RecordingDevice::Upload& level0 = *uploads[0];
    ASSERT_EQ(level0.width, 128);
    ASSERT_EQ(level0.height, 64);
    EXPECT_EQ(level0.pixels[0], 0xFF00FF00u);
    // The index is row × 128 + column. (99, 59) is the bitmap's last pixel and (100, 59) the first
    // padding to its right. Row 60 is the first padding below, and (127, 63) is the texture's last
    // pixel.
    EXPECT_EQ(level0.pixels[59 * 128 + 99], 0xFF00FF00u);
    EXPECT_EQ(level0.pixels[59 * 128 + 100], 0u);
    EXPECT_EQ(level0.pixels[60 * 128 + 0], 0u);
    EXPECT_EQ(level0.pixels[63 * 128 + 127], 0u);
    EXPECT_TRUE(texture.dataUploaded());
    texture.dispose();
}

// Each level halves both sides, never going below 1, until both reach 1. 256 x 64 gives nine
// levels ending 4 x 1, 2 x 1, 1 x 1, and 4 x 4 gives three.
TEST(ConcreteTexture, MipLevelsAreHalvedDownToOnePixel) {
    HeadlessEngine gpu;
    struct Row {
        int width, height;
        std::vector<std::pair<int, int>> levels;
    };
    const Row rows[] = {
        {256, 64, {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        {1, 64, {{1, 64}}},  // not wider than 1: no lower levels
        {4, 4, {{4, 4}, {2, 2}, {1, 1}}},
    };
    for (const Row& row : rows) {
        Ref<BitmapData> bitmap = lang::make<BitmapData>(row.width, row.height, true, 0xFF336699);
        // The fifth constructor argument asks for mipmaps, and a uniform bitmap keeps its colour
        // at every level.
        ConcreteTexture texture(gpu.context().createTexture(row.width, row.height, "bgra", false), "bgra", row.width,
                                row.height, true, true);
        texture.uploadBitmapData(*bitmap);
        const auto uploads = gpu.device().uploadsOf(texture.base()->handle());
        ASSERT_EQ(uploads.size(), row.levels.size()) << row.width << "x" << row.height;
        for (std::size_t i = 0; i < uploads.size(); ++i) {
            EXPECT_EQ(uploads[i]->level, static_cast<int>(i));
            EXPECT_EQ(uploads[i]->width, row.levels[i].first);
            EXPECT_EQ(uploads[i]->height, row.levels[i].second);
            EXPECT_EQ(uploads[i]->pixels[0], 0xFF336699u) << "level " << i;
        }
        texture.dispose();
    }
}

// The levels are 4 x 2, 2 x 1 and 1 x 1, and the half-transparent red of the top level must come
// out unchanged at all three.
TEST(ConcreteTexture, SmallestMipLevelsOfTranslucentBitmapsKeepTheirColour) {
    HeadlessEngine gpu;
    // 4 x 2: the last level is 1 x 1 while the halved height is already 0.
    Ref<BitmapData> bitmap = lang::make<BitmapData>(4, 2, true, 0x80FF0000);
    ConcreteTexture texture(gpu.context().createTexture(4, 2, "bgra", false), "bgra", 4, 2, true, true);
    texture.uploadBitmapData(*bitmap);
    const auto uploads = gpu.device().uploadsOf(texture.base()->handle());
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[1]->pixels[0], uploads[0]->pixels[0]);
    EXPECT_EQ(uploads[2]->pixels[0], uploads[0]->pixels[0]);  // not drawn over the level before
    texture.dispose();
}

// Scale 2 turns 100 x 60 pixels into 50 x 30 points. With mipmaps the root pads to 128 x 64, and
// its levels from 128 x 64 down to 1 x 1 make eight uploads.
TEST(Texture, FromBitmapDataShowsExactlyTheBitmapsArea) {
    HeadlessEngine gpu;
    Ref<BitmapData> bitmap = lang::make<BitmapData>(100, 60, true, 0xFFFFFFFF);
    Ref<Texture> mipmapped = Texture::fromBitmapData(bitmap, true, false, 2);
    EXPECT_EQ(mipmapped->width(), 50);
    EXPECT_EQ(mipmapped->height(), 30);
    EXPECT_EQ(mipmapped->root()->nativeWidth(), 128);
    EXPECT_TRUE(mipmapped->premultipliedAlpha());
    EXPECT_TRUE(mipmapped->mipMapping());
    EXPECT_EQ(gpu.device().uploadsOf(mipmapped->base()->handle()).size(), 8u);

    // Without mipmaps the texture is a rectangle of the bitmap's own size with a single upload.
    Ref<Texture> plain = Texture::fromBitmapData(bitmap, false);
    EXPECT_EQ(plain.get(), plain->root());  // a rectangle texture of the bitmap's size
    EXPECT_TRUE(plain->base()->isRectangle());
    EXPECT_EQ(plain->nativeWidth(), 100);
    EXPECT_EQ(gpu.device().uploadsOf(plain->base()->handle()).size(), 1u);
    mipmapped->dispose();
    plain->dispose();
}

// The ATF data sits at offset 100. Exponents 3 and 2 give an 8 x 4 compressedAlpha texture with
// four levels, and scale 2 makes it 4 points wide.
TEST(Texture, FromAtfDataReadsTheHeaderAndUploadsFromThePosition) {
    HeadlessEngine gpu;
    // The call log records context calls as text, so the upload's offset can be read back from it.
    gpu.context().setCallLogEnabled(true);
    Ref<ByteArray> bytes = atfAt(100, km2test::makeAtf(true, 13, 3, 2, 4));
    Ref<Texture> texture = Texture::fromAtfData(bytes, 2, true);
    EXPECT_EQ(texture->format(), "compressedAlpha");
    EXPECT_EQ(texture->nativeWidth(), 8);
    EXPECT_EQ(texture->nativeHeight(), 4);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_TRUE(texture->mipMapping());
    // ATF textures come out not premultiplied and not rectangle.
    EXPECT_FALSE(texture->premultipliedAlpha());
    EXPECT_FALSE(texture->base()->isRectangle());
    // The upload reads from offset 100, the position the bytes had.
    EXPECT_EQ(gpu.context().callLog().back(),
              texture->base()->logName() + ".uploadCompressedTextureFromByteArray(100, false)");
    EXPECT_EQ(gpu.device().compressedUploads.size(), 4u);
    // Reading the header leaves the position where it was.
    EXPECT_EQ(bytes->position(), 100u);

    // One texture in the data: no mip mapping, whatever was asked.
    Ref<Texture> single = Texture::fromAtfData(atfAt(0, km2test::makeAtf(false, 0, 2, 2, 1)), 0, true);
    EXPECT_FALSE(single->mipMapping());
    EXPECT_EQ(single->scale(), 1.0);  // scale 0 becomes 1, not the content scale factor
    EXPECT_EQ(single->format(), "bgra");
    texture->dispose();
    single->dispose();
}

// Each bad input must throw before any GPU texture is made. The message is checked as a prefix,
// since rfind from 0 matches only at the start.
TEST(Texture, FromAtfDataRefusesBadDataBeforeMakingAGpuTexture) {
    HeadlessEngine gpu;
    gpu.context().setCallLogEnabled(true);
    struct Row {
        const char* what;
        std::vector<std::uint8_t> data;
        const char* message;
    };
    // In the size rows, exponent 12 gives 4096 pixels, over the device's 2048. Exponent 40 gives a
    // size that no int holds.
    const Row rows[] = {
        {"not ATF", {'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0}, "Invalid ATF data"},
        {"unknown format", km2test::makeAtf(false, 7, 2, 2, 1), "Invalid ATF format"},
        {"header cut short", {'A', 'T', 'F', 0, 0, 0, 0xFF, 3, 0, 0}, "Invalid ATF data: the header is cut short"},
        {"size beyond the device", km2test::makeAtf(false, 0, 12, 2, 1, 0, 0),
         "ATF texture of 4096x4 pixels exceeds the device's limit of 2048"},
        {"size beyond any int", km2test::makeAtf(true, 0, 40, 2, 1, 0, 0), "Invalid ATF data: size exponents"},
    };
    for (const Row& row : rows) {
        try {
            Texture::fromAtfData(atfAt(0, row.data));
            ADD_FAILURE() << row.what;
        } catch (const lang::Error& e) {
            EXPECT_EQ(e.message().rfind(row.message, 0), 0u) << row.what << ": " << e.message();
        }
    }
    // No createTexture call reached the log for any of the rows above.
    for (const std::string& call : gpu.context().callLog()) {
        EXPECT_EQ(call.find("createTexture"), std::string::npos) << call;
    }

    // A body that does not hold its levels: the texture made for it is freed again.
    std::vector<std::uint8_t> cut = km2test::makeAtf(false, 0, 2, 2, 1);
    // With five bytes cut from the body the header still passes, so a texture is created. The
    // failing upload destroys it, which leaves one entry in destroyedTextures.
    cut.resize(cut.size() - 5);
    EXPECT_THROW(Texture::fromAtfData(atfAt(0, cut)), lang::Error);
    EXPECT_EQ(gpu.device().destroyedTextures.size(), 1u);
}

// A callback makes the upload run in the background, so nothing is uploaded until runCompletions,
// though the root counts as filled at once. A callback taking a Texture* receives the texture; one
// taking nothing is called with nothing.
TEST(Texture, FromAtfDataInTheBackgroundCallsBackWhenReady) {
    HeadlessEngine gpu;
    std::vector<Texture*> received;
    int plainCalls = 0;
    Ref<Texture> withTexture = Texture::fromAtfData(atfAt(0, km2test::makeAtf(false, 0, 2, 2, 3)), 1, true,
                                                    lang::Function([&](Texture* t) { received.push_back(t); }));
    Ref<Texture> withNothing = Texture::fromAtfData(atfAt(0, km2test::makeAtf(false, 0, 2, 2, 3)), 1, true,
                                                    lang::Function([&] { ++plainCalls; }));
    EXPECT_TRUE(withTexture->root()->dataUploaded());  // counts as filled at once
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(gpu.device().uploads.empty());

    gpu.runtime->runCompletions();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], withTexture.get());
    EXPECT_EQ(plainCalls, 1);
    // Three levels for each of the two textures. Both TEXTURE_READY listeners are removed once
    // they have fired.
    EXPECT_EQ(gpu.device().uploads.size(), 6u);
    EXPECT_FALSE(withTexture->base()->hasEventListener(host::events::Event::TEXTURE_READY));
    EXPECT_FALSE(withNothing->base()->hasEventListener(host::events::Event::TEXTURE_READY));

    // `true` alone: in the background, without a callback.
    ConcreteTexture& root = *withTexture->root();
    Ref<ByteArray> again = atfAt(0, km2test::makeAtf(false, 0, 2, 2, 3));
    // Passing true in place of a callback uploads in the background without adding a listener. The
    // three levels arrive on the next runCompletions, and the earlier callback is not called
    // again.
    root.uploadAtfData(*again, 0, true);
    EXPECT_FALSE(root.base()->hasEventListener(host::events::Event::TEXTURE_READY));
    gpu.runtime->runCompletions();
    EXPECT_EQ(gpu.device().uploads.size(), 9u);
    EXPECT_EQ(received.size(), 1u);
    withTexture->dispose();
    withNothing->dispose();
}

// The texture is disposed and released before the background upload completes, so its callback
// must not run.
TEST(Texture, ATextureDroppedDuringABackgroundUploadIsNotCalledBack) {
    HeadlessEngine gpu;
    int calls = 0;
    {
        Ref<Texture> texture = Texture::fromAtfData(atfAt(0, km2test::makeAtf(false, 0, 2, 2, 1)), 1, true,
                                                    lang::Function([&] { ++calls; }));
        texture->dispose();
    }
    gpu.runtime->runCompletions();
    EXPECT_EQ(calls, 0);
}

// A rectangle texture refuses ATF data with this message, and it neither adds a TEXTURE_READY
// listener nor marks itself filled.
TEST(ConcreteTexture, RectangleTexturesTakeNoAtfData) {
    HeadlessEngine gpu;
    ConcreteTexture texture(gpu.context().createRectangleTexture(4, 4, "bgra", false), "bgra", 4, 4, false, false);
    Ref<ByteArray> bytes = atfAt(0, km2test::makeAtf(false, 0, 2, 2, 1));
    int calls = 0;
    try {
        texture.uploadAtfData(*bytes, 0, lang::Function([&] { ++calls; }));
        ADD_FAILURE() << "uploaded";
    } catch (const lang::Error& e) {
        EXPECT_EQ(e.message(), "This texture type does not support ATF data");
    }
    EXPECT_FALSE(texture.base()->hasEventListener(host::events::Event::TEXTURE_READY));
    EXPECT_FALSE(texture.dataUploaded());
    texture.dispose();
}

// fromData picks a factory by the data's type: BitmapData, a ByteArray of ATF data, a Bitmap, or
// an asset factory. Any other type throws ArgumentError naming the type, and null throws
// TypeError.
TEST(Texture, FromDataAndEmbeddedAssetsByKind) {
    HeadlessEngine gpu;
    Ref<Texture> bitmap = Texture::fromData(Ref<lang::Object>(lang::make<BitmapData>(8, 8, true, 0)));
    EXPECT_TRUE(bitmap->base()->isRectangle());  // default options: no mipmaps, no repeat

    // Options with scale 2 and mipmapping. The onReady function makes the ATF upload run in the
    // background, finishing at runCompletions.
    TextureOptions options(2, true);
    int ready = 0;
    options.setOnReady(lang::Function([&] { ++ready; }));
    Ref<Texture> atf = Texture::fromData(Ref<lang::Object>(atfAt(0, km2test::makeAtf(false, 0, 2, 2, 3))), &options);
    EXPECT_EQ(atf->scale(), 2);
    EXPECT_TRUE(atf->mipMapping());
    gpu.runtime->runCompletions();
    EXPECT_EQ(ready, 1);

    try {
        Texture::fromData(Ref<lang::Object>(lang::make<TextureOptions>()));
        ADD_FAILURE();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Unsupported 'data' type: engine.textures::TextureOptions");
    }
    EXPECT_THROW(Texture::fromData(Ref<lang::Object>()), lang::TypeError);

    int made = 0;
    // fromData calls the asset factory once and uses its ATF result as the data.
    Texture::AssetFactory asset = [&] {
        ++made;
        return Ref<lang::Object>(atfAt(0, km2test::makeAtf(false, 0, 2, 2, 1)));
    };
    Ref<Texture> embedded = Texture::fromData(asset);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(embedded->format(), "bgra");
    Ref<Texture> shown = Texture::fromData(
        Ref<lang::Object>(lang::make<host::display::Bitmap>(lang::make<BitmapData>(6, 4, true, 0xFFFF0000))));
    // A Bitmap is read through its BitmapData: 6 pixels wide, with red as the first pixel.
    EXPECT_EQ(shown->nativeWidth(), 6);
    EXPECT_EQ(gpu.device().uploadsOf(shown->base()->handle())[0]->pixels[0], 0xFFFF0000u);
    Ref<Texture> fromBitmap =
        Texture::fromBitmap(lang::make<host::display::Bitmap>(lang::make<BitmapData>(8, 8, true, 0)), true, false, 2);
    EXPECT_EQ(fromBitmap->width(), 4);
    EXPECT_TRUE(fromBitmap->mipMapping());
    // A Bitmap made without BitmapData throws TypeError.
    EXPECT_THROW(Texture::fromBitmap(lang::make<host::display::Bitmap>()), lang::TypeError);
    try {
        // A bare BitmapData returned by an asset factory is refused, unlike a Bitmap or a
        // ByteArray.
        Texture::fromEmbeddedAsset([] { return Ref<lang::Object>(lang::make<BitmapData>(2, 2)); });
        ADD_FAILURE();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid asset type: host.display::BitmapData");
    }
    bitmap->dispose();
    atf->dispose();
    embedded->dispose();
    shown->dispose();
    fromBitmap->dispose();
}

// fromTexture gives a SubTexture over the parent's whole 64 x 32 area on the same GPU object. It
// does not own the parent, so disposing it leaves the parent's object alive.
TEST(Texture, FromTextureCoversTheWholeTextureWithoutOwningIt) {
    HeadlessEngine gpu;
    Ref<Texture> parent = Texture::empty(64, 32, true, false);
    Ref<Texture> sub = Texture::fromTexture(parent);
    auto* region = lang::as<SubTexture>(sub.get());
    ASSERT_TRUE(region);
    EXPECT_FALSE(region->ownsParent());
    EXPECT_TRUE(region->region().equals(host::geom::Rectangle(0, 0, 64, 32)));
    EXPECT_EQ(sub->base(), parent->base());
    sub->dispose();
    EXPECT_FALSE(parent->base()->isDisposed());
    parent->dispose();
}

}  // namespace
