// Textures after a lost GPU device: the runtime makes a new context, the engine announces it,
// and every texture with a restore function gets a new GPU object and refills it the way its
// factory made it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "host/display/Bitmap.h"
#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/TextureBase.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "support/AtfBuilder.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingDevice.h"

namespace {

using engine::core::EngineContext;
using engine::textures::ConcreteTexture;
using engine::textures::SubTexture;
using engine::textures::Texture;
using host::display::BitmapData;
using host::utils::ByteArray;
using km2test::HeadlessEngine;
using km2test::RecordingDevice;
using lang::Ref;

// Whether the texture's GPU object belongs to the present context.
bool onPresentContext(const HeadlessEngine& gpu, const Texture& texture) {
    // Checks base() first, so a texture with no GPU object reads as false; an object from an
    // earlier context, or one already disposed, also reads as false.
    return texture.base() && texture.base()->context() == &gpu.context() && !texture.base()->isDisposed();
}

// Looks through every clear the device recorded for one aimed at this texture's GPU handle with
// the given red and alpha. Green and blue are not compared, and the floats must match exactly,
// which is why callers pass only 0 and 1.
bool clearedTo(const RecordingDevice& device, const Texture& texture, float red, float alpha) {
    for (const RecordingDevice::Clear& c : device.clears) {
        if (c.target == texture.base()->handle() && c.red == red && c.alpha == alpha) return true;
    }
    return false;
}

// Builds one texture per factory, loses the device, and checks that each was refilled the way its
// factory filled it. empty and fromColor are cleared, the bitmap gets its mip levels and the ATF
// data its compressed levels.
TEST(TextureRestore, EveryFactoryRefillsItsTextureOnTheNewContext) {
    HeadlessEngine gpu;
    Ref<Texture> empty = Texture::empty(100, 100);  // a sub-texture of a 128 x 128 texture
    Ref<Texture> colour = Texture::fromColor(8, 8, 0xFFFF0000);
    Ref<BitmapData> pixels = lang::make<BitmapData>(16, 16, true, 0xFF0000FF);
    Ref<Texture> bitmap = Texture::fromBitmapData(pixels);
    // Puts 100 zero bytes before the ATF data and moves the position to 100, so the factory reads
    // its header from offset 100.
    std::vector<std::uint8_t> atfData(100, 0);
    const std::vector<std::uint8_t> atf = km2test::makeAtf(true, 2, 3, 3, 4);
    atfData.insert(atfData.end(), atf.begin(), atf.end());
    Ref<ByteArray> atfBytes = lang::make<ByteArray>(atfData);
    atfBytes->setPosition(100);
    Ref<Texture> compressed = Texture::fromAtfData(atfBytes);
    atfBytes->setPosition(0);  // the restore uploads from where the header was, whatever the position now

    gpu.loseAndRestoreDevice();
    // There are two recording devices, the first one and the one made after the loss. There are
    // two context announcements, the first creation and the restore.
    ASSERT_EQ(gpu.devices.size(), 2u);
    ASSERT_EQ(gpu.contextsAnnounced, 2);
    const RecordingDevice& device = gpu.device();

    for (Texture* t : {empty.get(), colour.get(), bitmap.get(), compressed.get()}) {
        EXPECT_TRUE(onPresentContext(gpu, *t));
    }
    // The 100 x 100 sub-texture shares its root's new object, and the root keeps its padded 128
    // width.
    EXPECT_EQ(empty->base(), empty->root()->base());
    EXPECT_EQ(empty->root()->nativeWidth(), 128);
    EXPECT_TRUE(clearedTo(device, *empty, 0, 0));
    EXPECT_TRUE(clearedTo(device, *colour, 1, 1));
    // Called with the bitmap alone, fromBitmapData mipmaps. A 16 x 16 bitmap halves to 8, 4, 2 and
    // 1, which is five uploads, and the first still holds the bitmap's blue.
    const auto bitmapUploads = device.uploadsOf(bitmap->base()->handle());
    ASSERT_EQ(bitmapUploads.size(), 5u);  // 16, 8, 4, 2, 1
    EXPECT_EQ(bitmapUploads[0]->pixels[0], 0xFF0000FFu);
    std::size_t compressedLevels = 0;
    // Adding the bool counts only the uploads aimed at the compressed texture's new handle. Four
    // matches the level count given to makeAtf.
    for (const auto& u : device.compressedUploads) compressedLevels += u.texture == compressed->base()->handle();
    EXPECT_EQ(compressedLevels, 4u);
    for (Texture* t : {empty.get(), colour.get(), bitmap.get(), compressed.get()}) {
        // Each restored root counts as filled again.
        EXPECT_TRUE(t->root()->dataUploaded());
        t->dispose();
    }
}

// The asset factory runs once when the texture is made and once more in the restore. The restore
// therefore rebuilds the Bitmap and the ATF bytes rather than reusing the first ones.
TEST(TextureRestore, EmbeddedAssetsAreMadeAnewForTheRestore) {
    HeadlessEngine gpu;
    int bitmaps = 0;
    int atfs = 0;
    Ref<Texture> picture = Texture::fromEmbeddedAsset([&] {
        ++bitmaps;
        return Ref<lang::Object>(lang::make<host::display::Bitmap>(lang::make<BitmapData>(4, 4, true, 0xFF00FF00)));
    });
    Ref<Texture> compressed = Texture::fromEmbeddedAsset([&] {
        ++atfs;
        return Ref<lang::Object>(lang::make<ByteArray>(km2test::makeAtf(false, 4, 2, 2, 3)));
    });
    EXPECT_EQ(bitmaps, 1);
    EXPECT_EQ(atfs, 1);

    gpu.loseAndRestoreDevice();
    EXPECT_EQ(bitmaps, 2);
    EXPECT_EQ(atfs, 2);
    // The picture's first upload after the restore carries the green of the freshly made bitmap.
    const auto uploads = gpu.device().uploadsOf(picture->base()->handle());
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(uploads[0]->pixels[0], 0xFF00FF00u);
    // Three compressed uploads, one per level of the ATF data the factory returns.
    EXPECT_EQ(gpu.device().compressedUploads.size(), 3u);
    EXPECT_TRUE(onPresentContext(gpu, *compressed));
    picture->dispose();
    compressed->dispose();
}

// A hand-made texture whose restore function only counts. The restore still gives it a new object
// on the present context, cleared to transparent black.
TEST(TextureRestore, ARestoreThatFillsNothingLeavesTransparentBlack) {
    HeadlessEngine gpu;
    Ref<ConcreteTexture> texture =
        lang::make<ConcreteTexture>(gpu.context().createTexture(4, 4, "bgra", false), "bgra", 4, 4, false, true);
    int restores = 0;
    texture->setOnRestore(lang::Function([&] { ++restores; }));
    gpu.loseAndRestoreDevice();
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(onPresentContext(gpu, *texture));
    EXPECT_TRUE(clearedTo(gpu.device(), *texture, 0, 0));
    texture->dispose();
}

// Removing the restore function or disposing takes a texture out of the restore. The old object
// stays in place, nothing is cleared, and no context3DCreate listener is left on the engine.
TEST(TextureRestore, TexturesWithoutARestoreFunctionOrDisposedAreLeftAlone) {
    HeadlessEngine gpu;
    Ref<Texture> unrestored = Texture::empty(8, 8);
    unrestored->root()->setOnRestore(nullptr);
    Ref<Texture> disposed = Texture::fromColor(8, 8);
    disposed->dispose();
    host::display3D::TextureBase* oldBase = unrestored->base();

    gpu.loseAndRestoreDevice();
    EXPECT_EQ(unrestored->base(), oldBase);
    EXPECT_FALSE(onPresentContext(gpu, *unrestored));
    EXPECT_FALSE(onPresentContext(gpu, *disposed));
    EXPECT_TRUE(gpu.device().clears.empty());
    EXPECT_FALSE(gpu.engine->hasEventListener("context3DCreate"));

    // Its owner makes and fills a new object itself.
    unrestored->root()->createBase();
    // createBase has just given a new object on the present context, but dataUploaded stays false
    // until something fills it.
    EXPECT_TRUE(onPresentContext(gpu, *unrestored));
    EXPECT_FALSE(unrestored->root()->dataUploaded());
    unrestored->dispose();
}

// Lost-context handling is switched off before the texture is made, so the factory sets no restore
// function and adds no listener.
TEST(TextureRestore, NothingIsKeptWhileLostContextsAreNotHandled) {
    HeadlessEngine gpu;
    EngineContext::setHandleLostContext(false);
    Ref<Texture> texture = Texture::empty(8, 8);
    EXPECT_TRUE(texture->root()->onRestore().isNull());
    EXPECT_FALSE(gpu.engine->hasEventListener("context3DCreate"));
    texture->dispose();
}

// The engine lives only inside the block. Once it is destroyed, setting a restore function throws
// TypeError, yet dispose still works and leaves the restore function null.
TEST(TextureRestore, SettingARestoreFunctionNeedsAnEngineDisposingDoesNot) {
    Ref<ConcreteTexture> texture;
    {
        HeadlessEngine gpu;
        texture = lang::make<ConcreteTexture>(gpu.context().createTexture(4, 4, "bgra", false), "bgra", 4, 4, false, true);
        texture->setOnRestore(lang::Function([] {}));
    }
    EXPECT_THROW(texture->setOnRestore(lang::Function([] {})), lang::TypeError);
    texture->dispose();  // the engine is gone: still fine
    EXPECT_TRUE(texture->onRestore().isNull());
}

TEST(TextureRestore, ATextureDroppedWithoutDisposeStopsListening) {
    HeadlessEngine gpu;
    Texture::empty(8, 8);  // dropped at once, its restore handler with it
    // The freed texture left no listener behind, so the restore that follows finds nothing to
    // clear.
    EXPECT_FALSE(gpu.engine->hasEventListener("context3DCreate"));
    gpu.loseAndRestoreDevice();  // would call into the freed texture otherwise
    EXPECT_TRUE(gpu.device().clears.empty());
}

}  // namespace
