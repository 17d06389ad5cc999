// The restore after a lost graphics context: the texture packs of every loaded level are read
// again into the existing textures and the shape buffers made anew, at several moments of the
// loader's work (idle, a pack being read, an ATF upload in flight, a scene switch), after which
// the textures draw as before (tests/golden/assets_atlas_regions.png, on OpenGL through EGL;
// skipped where there is none) and a load that the loss interrupted completes once.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Kelpmoor2.h"
#include "Main.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/TimelineShape2.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/textures/Texture.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/ui/Mouse.h"
#include "lvl/AtfWriter.h"
#include "lvl/AtlasWriter.h"
#include "lvl/ImageWriter.h"
#include "lvl/LevelWriter.h"
#include "support/AssetsTestSupport.h"
#include "support/Golden.h"
#include "support/ShellFixture.h"

namespace {

using core::Assets;
using core::Global;
using engine::textures::Texture;
using lang::Ref;
using lvl::AtlasWriter;
using lvl::LevelWriter;

// Bytes of the big sound: kept compressed in the heap until used.
constexpr std::size_t kBigSound = Assets::kMaxDecodedSoundBytes + 4096;

class AssetsRestore : public km2test::AssetsTest {
protected:
    void SetUp() override {
        std::string why;
        runtime.stage().setColor(0x203040);
        if (!startGlEngine(96, 96, &why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
        Assets::sSoundCodec = &codec;
        Assets::sLoaderHooks.addLoadedLogo = [this] { ++logoShown; };
        Assets::sLoaderHooks.removeLoaderVerov = [this] { ++logoRemoved; };
        Assets::sDisplayFactories.textureAnim = [this](const std::string&, const std::vector<Ref<Texture>>& textures,
                                                       double, const auto&) {
            movieFrames = textures;
            return lang::make<lang::Object>();
        };
        // The texture packs: an ATF atlas with an image and a trimmed movie frame, a second
        // ATF texture, a PNG atlas whose definitions wait for its decoding, one shape buffer.
        writePack("rgba/Gold_A", LevelWriter()
                                     .useLevel("Gold")
                                     .textureData("Gold/atf", 1, lvl::encodeAtfBgra(32, 32, km2test::quadrantAtlasPixels()))
                                     .packedAssets("Gold/atf", AtlasWriter()
                                                                   .image(1400, 0, 0, 16, 16)
                                                                   .startMovie("Trimmed")
                                                                   .frame(17, 17, 14, 14, -3, -3, 20, 20)
                                                                   .endMovie()
                                                                   .finish())
                                     .textureData("Gold/atf2", 1, lvl::encodeAtfBgra(32, 32, km2test::quadrantAtlasPixels()))
                                     .textureData("Gold/png", 0, lvl::encodePng(32, 32, km2test::quadrantAtlasPixels()))
                                     .packedAssets("Gold/png", AtlasWriter().image(1401, 16, 16, 16, 16).finish())
                                     .shapeBuffers({{{0, 0, 1, 0, 0, 1, 10, 0, 0, 1, 0, 1, 0, 10, 1, 0, 1, 1}, {0, 1, 2}}})
                                     .end());
        writePack("rgba/Gold_B", LevelWriter().useLevel("Gold").end());
        // The sound pack: a sound that takes 100 ms to decode (so that the slice ends after
        // it), a big one kept compressed, and another small one.
        writePack("Gold_A", LevelWriter()
                                .useLevel("Gold")
                                .defineSound("Slow1", 400, km2test::FakeSound::encode(50, 64))
                                .defineSound("Big", 401, km2test::FakeSound::encode(50, kBigSound))
                                .defineSound("Slow2", 402, km2test::FakeSound::encode(50, 64))
                                .end());
        writePack("Gold_B", LevelWriter().useLevel("Gold").end());
    }

    host::display::Stage3D& stage3D() { return *runtime.stage().stage3Ds()[0]; }

    // Queues the level's four packs and starts the load; its completion counts in `completions`.
    void startLevelLoad() {
        Assets::addAssetFileToPreload("Gold");
        assets().preloadFiles([this] { ++completions; });
    }
    // Frames until the engine runs again with the loader at rest (at most `limit`).
    bool runUntilRestored(int limit = 100) {
        for (int i = 0; i < limit; ++i) {
            runFrames(1);
            if (!runtime.reportedErrors().empty()) return false;
            if (engine->isStarted() && !assets().mReloadingTextures && !assets().mRestoring &&
                assets().isNotPreloading() && !assets().fs && !assets().bPreloadWaiting && !assets().tmProcess)
                return true;
        }
        return false;
    }
    // The three textured objects on the game's root (which the restore hides while the old
    // textures are gone), drawn, compared with the reference.
    void placeObjects() {
        if (!Global::instance().kelpmoorRoot) {
            Global::instance().kelpmoorRoot = lang::make<game::Kelpmoor2>();
            static_cast<engine::display::Sprite*>(engine->root())->addChild(Global::instance().kelpmoorRoot);
        }
        game::Kelpmoor2* root = Global::instance().kelpmoorRoot.get();
        root->removeChildren(0, -1, false);
        auto place = [&](const Ref<engine::display::DisplayObject>& object, double x, double y) {
            object->setX(x);
            object->setY(y);
            object->setScale(2);
            root->addChild(object);
        };
        ASSERT_FALSE(movieFrames.empty());
        place(Assets::getTimelineImageByID(1400), 4, 4);
        place(lang::make<engine::display::Image>(movieFrames[0]), 50, 4);
        place(Assets::getTimelineImageByID(1401), 4, 50);
    }
    testing::AssertionResult drawsAsBefore() {
        const auto before = glFrame->presents();
        runtime.advance(16);
        runtime.runFrame();
        if (glFrame->presents() == before) return testing::AssertionFailure() << "nothing was presented";
        return km2test::matchesGolden(*glPicture(), "assets_atlas_regions");
    }
    std::string state() {
        std::string t = "started " + std::to_string(engine->isStarted()) + " reloading " +
                        std::to_string(assets().mReloadingTextures) + " restoring " + std::to_string(assets().mRestoring) +
                        " canceled " + std::to_string(assets().mReloadingTexturesCanceled) + " uploads " +
                        std::to_string(assets().mNumATFUploads) + " loaders " + std::to_string(assets().loadersCounter) +
                        " queue " + std::to_string(Assets::sAssetsPacksToPreload.size()) + " file " +
                        Assets::currentFile.str() + "\n";
        for (const auto& e : runtime.reportedErrors()) t += e + "\n";
        for (const auto& l : trace.lines()) t += l + "\n";
        return t;
    }
    // Every queued pack name, in order, from the restore's trace line.
    bool restoreQueued(const std::string& packs) const { return traced("sAssetsPacksToPreload: " + packs); }

    km2test::FakeCodec codec{runtime, 100};
    std::vector<Ref<Texture>> movieFrames;
    int completions = 0;
    int logoShown = 0;
    int logoRemoved = 0;
};

TEST_F(AssetsRestore, IdleTexturesAndShapeBuffersComeBackAndDrawAsBefore) {
    startLevelLoad();
    ASSERT_TRUE(runUntilRestored());
    ASSERT_EQ(completions, 1);
    placeObjects();
    ASSERT_TRUE(drawsAsBefore());
    const Ref<core::AssetsPerLevel> record = Assets::mLevels.at("Gold");
    ASSERT_EQ(record->vertexBuffers.size(), 1u);
    const auto oldVertices = record->vertexBuffers[0];
    auto shape = display::TimelineShape2::fromPool(record.get(), 0, 0, 1);
    Assets::mPoolTimelineShapes[100].push_back(shape);
    const int readyBefore = engineReady;
    const std::uint64_t freeBefore = freeHeapBytes();
    host::ui::Mouse::setCursor("walk");

    stage3D().restoreDevice();
    runtime.runCompletions();
    // The new context is there: the engine stopped, the root hidden, the loader animation back,
    // the cursor plain.
    EXPECT_FALSE(engine->isStarted());
    EXPECT_FALSE(Global::instance().kelpmoorRoot->visible());
    EXPECT_EQ(logoShown, 1);
    EXPECT_EQ(host::ui::Mouse::cursor(), "auto");
    EXPECT_TRUE(traced("will restoreContext"));
    EXPECT_TRUE(restoreQueued("rgba/Gold_A,rgba/Gold_B"));
    EXPECT_TRUE(assets().mReloadingTextures);
    EXPECT_TRUE(record->vertexBuffers.empty());

    ASSERT_TRUE(runUntilRestored()) << state();
    EXPECT_EQ(logoRemoved, 1);
    EXPECT_EQ(engineReady, readyBefore + 1);
    EXPECT_EQ(completions, 1);  // a restore is no load of the game's
    ASSERT_EQ(record->vertexBuffers.size(), 1u);
    EXPECT_NE(record->vertexBuffers[0], oldVertices);
    EXPECT_EQ(record->vertexBuffers[0]->context(), engine->context().get());
    EXPECT_EQ(shape->mVertexBuffer, record->vertexBuffers[0]);
    EXPECT_EQ(freeHeapBytes(), freeBefore);
    placeObjects();
    EXPECT_TRUE(drawsAsBefore());
}

TEST_F(AssetsRestore, APackBeingReadIsClosedAndReadAgainFromItsStartOnce) {
    const std::uint64_t freeAtStart = freeHeapBytes();
    startLevelLoad();
    // Until the sound pack is open, its first sound read and the slice ended.
    for (int i = 0; i < 60 && !(Assets::currentFile == "Gold_A" && codec.decodings == 1); ++i) runFrames(1);
    ASSERT_EQ(Assets::currentFile, "Gold_A");
    ASSERT_TRUE(assets().fs);
    ASSERT_TRUE(assets().bProcessingCommands);

    stage3D().restoreDevice();
    runtime.runCompletions();
    EXPECT_FALSE(assets().fs);
    EXPECT_FALSE(assets().bProcessingCommands);
    // The open pack first, then the level's texture packs, then what the load still had queued.
    EXPECT_TRUE(restoreQueued("Gold_A,Gold_B,rgba/Gold_A,rgba/Gold_B"));

    ASSERT_TRUE(runUntilRestored());
    // Read again from its start once: one decoding before the loss, two after it.
    EXPECT_EQ(codec.decodings, 3);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(Assets::existsSoundByName("Gold/Slow2"));
    placeObjects();
    EXPECT_TRUE(drawsAsBefore());
    // The big sound's first block went back when the pack defined it again: once the level is
    // released, the heap is as free as before the load.
    Assets::unloadLevel("Gold");
    EXPECT_EQ(Assets::mSoundSources.count(401), 0u);
    EXPECT_EQ(freeHeapBytes(), freeAtStart);
}

TEST_F(AssetsRestore, AnUploadInFlightIsAwaitedBeforeThePacksAreReadAgain) {
    startLevelLoad();
    for (int i = 0; i < 60 && assets().mNumATFUploads == 0; ++i) runFrames(1);
    ASSERT_EQ(assets().mNumATFUploads, 1);
    ASSERT_EQ(Assets::currentFile, "rgba/Gold_A");
    // The first upload ends; the device goes; the reader goes on and starts the second upload on
    // the lost context, which ends only after the new context has arrived.
    runtime.runCompletions();
    stage3D().restoreDevice();
    runtime.advance(1);
    ASSERT_EQ(assets().mNumATFUploads, 1);
    runtime.runCompletions();
    EXPECT_TRUE(traced("??????????????? rgba/Gold_A"));
    EXPECT_TRUE(assets().mReloadingTexturesCanceled);
    EXPECT_FALSE(traced("will restoreContext"));

    ASSERT_TRUE(runUntilRestored());
    EXPECT_TRUE(traced("will restoreContext"));
    EXPECT_TRUE(restoreQueued("rgba/Gold_A,rgba/Gold_B,Gold_A,Gold_B"));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(codec.decodings, 2);
    placeObjects();
    EXPECT_TRUE(drawsAsBefore());
}

TEST_F(AssetsRestore, ADecodingThatEndsOnTheLostContextPutsTheRestOfTheLoadBack) {
    startLevelLoad();
    // Stepped finely: a decoding starts in a slice and ends on the next turn.
    for (int i = 0; i < 120 && assets().loadersCounter == 0; ++i) {
        runtime.advance(4);
        if (assets().loadersCounter) break;
        runtime.runFrame();
    }
    ASSERT_EQ(assets().loadersCounter, 1);  // the PNG is being decoded
    stage3D().loseDevice();
    // The decoding completes on the lost context: the queue is emptied and the restore is tried
    // until the new context comes.
    for (int i = 0; i < 10 && assets().loadersCounter > 0; ++i) runFrames(1);
    EXPECT_EQ(assets().loadersCounter, 0);
    runFrames(5);
    EXPECT_EQ(completions, 0);
    stage3D().restoreDevice();
    ASSERT_TRUE(runUntilRestored());
    // The packs the load had still queued were read after all, and the load completed once.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(Assets::existsSoundByName("Gold/Slow2"));
    placeObjects();
    EXPECT_TRUE(drawsAsBefore());
}

// ---- the game shell: a loss during a scene switch ----

class RestoreInTheShell : public km2test::ShellTest {
protected:
    void SetUp() override {
        writeLevel("Univerzal");
        writeLevel("Logo");
        writeLevel("Intro");
        registerRecordingScenes();
        startMain();
        ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }), 0);
        runtime.runFrames(100);
        record.clear();
    }
    host::display::Stage3D& stage3D() { return *runtime.stage().stage3Ds()[0]; }
    engine::core::Engine& engine() { return *engine::core::Engine::current(); }
};

TEST_F(RestoreInTheShell, TheSceneBeingLoadedAppearsOnceAfterTheRestore) {
    Global::instance().loadScene("Intro");
    runtime.advance(17);
    runtime.runFrames(2);  // the level's packs are queued and the first is open
    ASSERT_FALSE(Assets::instance().isNotPreloading());

    stage3D().restoreDevice();
    runtime.runCompletions();
    EXPECT_FALSE(engine().isStarted());
    EXPECT_FALSE(root()->visible());
    runtime.runFrames(1);
    EXPECT_TRUE(main->LoaderVerov);  // the loader animation is back

    ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }, 120), 0);
    EXPECT_EQ(record, (std::vector<std::string>{"Logo.dispose", "Intro()", "Intro.onInit"}))
        << ::testing::PrintToString(record);
    EXPECT_TRUE(engine().isStarted());
    EXPECT_TRUE(root()->visible());
    EXPECT_FALSE(main->LoaderVerov);
    EXPECT_TRUE(traced("sAssetsPacksToPreload: "));
    EXPECT_TRUE(traced("rgba/Univerzal_A"));
    runtime.runFrames(60);
    EXPECT_EQ(std::count(record.begin(), record.end(), "Intro()"), 1);
}

TEST_F(RestoreInTheShell, AnIdleGameStopsHidesItsRootAndRunsOnAfterwards) {
    stage3D().restoreDevice();
    runtime.runCompletions();
    EXPECT_FALSE(engine().isStarted());
    EXPECT_FALSE(root()->visible());
    ASSERT_GE(runUntil([&] { return engine().isStarted(); }, 60), 0);
    EXPECT_TRUE(root()->visible());
    EXPECT_EQ(Global::currentLevel, "Logo");
    EXPECT_TRUE(record.empty()) << ::testing::PrintToString(record);
}

// A game started again on the native stage of one that quit: the stage keeps the context the
// first engine disposed. The new engine asks for a context of its own, and its creation is the
// first of the new game, not a loss to restore from; a later one is.
class AssetsAfterAQuit : public km2test::ShellTest {};

TEST_F(AssetsAfterAQuit, TheFirstContextAfterADisposedOneIsNoLoss) {
    host::display::Stage3D& stage3D = *runtime.stage().stage3Ds()[0];
    stage3D.requestContext3D();
    runtime.runFrames(2);
    ASSERT_TRUE(stage3D.context3D());
    stage3D.context3D()->dispose(false);

    Assets::instance();
    stage3D.requestContext3D();
    runtime.runFrames(2);
    ASSERT_TRUE(stage3D.context3D() && !stage3D.context3D()->isDisposed());
    EXPECT_FALSE(traced("will restoreContext")) << trace.text();

    stage3D.restoreDevice();
    runtime.runFrames(2);
    EXPECT_TRUE(traced("will restoreContext")) << trace.text();
}

}  // namespace
