// The star field: its mesh and texture from the "Univerzal" pack, drawn once on OpenGL against a
// reference image, its clock and placement, its rebuild after a new context, and the errors for
// missing or damaged data.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/Assets.h"
#include "display/Hvezdy.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/textures/ConcreteTexture.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "lang/Error.h"
#include "lvl/AtfWriter.h"
#include "lvl/AtlasWriter.h"
#include "lvl/LevelWriter.h"
#include "support/AssetsTestSupport.h"
#include "support/Golden.h"

namespace {

using core::Assets;
using display::Hvezdy;
using lang::Ref;

// One star quad in the field's own space (the field turns around (1500, 1500)): its left top
// corner, size, how far its path runs down, and where on the path it starts and how fast it runs.
struct Star {
    float x, y, size, travel, phase, rate;
};

struct Mesh {
    std::vector<std::uint8_t> vertices, indices;
};

// Texture coordinates address the red quadrant of the 32 x 32 atlas (the image "H0").
Mesh meshOf(const std::vector<Star>& stars) {
    Mesh mesh;
    auto putFloat = [&](float f) {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        mesh.vertices.insert(mesh.vertices.end(), b, b + 4);
    };
    auto putIndex = [&](std::uint16_t i) {
        mesh.indices.push_back(static_cast<std::uint8_t>(i & 0xFF));
        mesh.indices.push_back(static_cast<std::uint8_t>(i >> 8));
    };
    std::uint16_t first = 0;
    for (const Star& s : stars) {
        for (int corner = 0; corner < 4; ++corner) {
            const float dx = (corner & 1) ? s.size : 0, dy = (corner & 2) ? s.size : 0;
            for (float f : {s.x + dx, s.y + dy, (corner & 1) ? 0.5f : 0.0f, (corner & 2) ? 0.5f : 0.0f, s.y + dy,
                            s.y + dy + s.travel, s.phase, s.rate})
                putFloat(f);
        }
        for (std::uint16_t i : {0, 1, 2, 1, 3, 2}) putIndex(static_cast<std::uint16_t>(first + i));
        first = static_cast<std::uint16_t>(first + 4);
    }
    return mesh;
}

const std::vector<Star> kStars = {
    {1480, 1480, 12, 0, 0, 0},     // stands still
    {1505, 1475, 12, 40, 0, 1},    // runs: a quarter down its path once the clock is 1.25
    {1490, 1500, 20, 20, 0.5, 0},  // half-way down its path, standing
};

class HvezdyTest : public km2test::AssetsTest {
protected:
    // The "Univerzal" pack with the atlas, the image "Univerzal/Hvezdy/H0" (unless `withTexture`
    // is false) and the two mesh blocks (each only when given).
    void writeUniverzal(const std::vector<std::uint8_t>* vertices, const std::vector<std::uint8_t>* indices,
                        bool withTexture = true) {
        lvl::LevelWriter w;
        w.useLevel("Univerzal").textureData("Univerzal/atlas", 1, lvl::encodeAtfBgra(32, 32, km2test::quadrantAtlasPixels()));
        if (withTexture) {
            w.imageNames({{"Univerzal/Hvezdy/H0", 7}}).packedAssets("Univerzal/atlas", lvl::AtlasWriter().image(7, 0, 0, 16, 16).finish());
        }
        if (vertices) w.defineSoundRAW("HvezdyVB", *vertices);
        if (indices) w.defineSoundRAW("HvezdyIB", *indices);
        // As a texture pack of the level, which a new context reads again.
        writePack("rgba/Univerzal_A", w.end());
        writePack("rgba/Univerzal_B", lvl::LevelWriter().useLevel("Univerzal").end());
        loadPacks({"rgba/Univerzal_A", "rgba/Univerzal_B"});
    }
    void writeUniverzal(const Mesh& mesh) { writeUniverzal(&mesh.vertices, &mesh.indices); }
    Ref<Hvezdy> stars() { return lang::as<Hvezdy>(Assets::getHvezdy()); }
    void addToRoot(const Ref<Hvezdy>& field) {
        static_cast<engine::display::DisplayObjectContainer*>(engine->root())->addChildAt(field, 0);
    }
    void renderFrame() {
        runtime.advance(16);
        runtime.runFrame();
    }
};

TEST_F(HvezdyTest, DrawnOnceOnOpenGL) {
    std::string why;
    if (!startGlEngine(64, 64, &why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
    writeUniverzal(meshOf(kStars));
    Ref<Hvezdy> field = stars();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->x(), 32);
    EXPECT_EQ(field->y(), 32);
    EXPECT_EQ(field->numTriangles(), 6);
    addToRoot(field);
    Hvezdy::speed = 0.0125;  // the clock reaches 1.25 in the frame
    renderFrame();
    EXPECT_EQ(Hvezdy::clock(), 1.25);
    EXPECT_EQ(fatalText(), "");
    EXPECT_TRUE(km2test::matchesGolden(*glPicture(), "star_field_one_frame"));
}

TEST_F(HvezdyTest, ClockAdvancesPerRenderedFrameAndPlacementFollowsTheCamera) {
    startEngine();
    writeUniverzal(meshOf(kStars));
    Ref<Hvezdy> field = stars();
    EXPECT_EQ(field->baseScale, 1) << "no scene is running";
    EXPECT_EQ(Hvezdy::speed, Hvezdy::defaultSpeed());
    EXPECT_EQ(Hvezdy::rotSpeed, Hvezdy::defaultRotSpeed());
    EXPECT_EQ(field->centerX, 860);
    EXPECT_EQ(field->centerY, -800);
    EXPECT_EQ(field->pivotX(), 1500);
    EXPECT_TRUE(field->getBounds(field.get()).isEmpty());

    // Not on the stage: no clock.
    renderFrame();
    EXPECT_EQ(Hvezdy::clock(), 1);
    addToRoot(field);
    double expected = 1;
    for (int i = 0; i < 3; ++i) {
        renderFrame();
        expected += Hvezdy::defaultSpeed() * 20;
    }
    EXPECT_EQ(Hvezdy::clock(), expected);
    Hvezdy::speed = 0;
    renderFrame();
    EXPECT_EQ(Hvezdy::clock(), expected) << "speed 0: the stars stand";

    // update: turn, zoom by 5 per cent of the camera's, move with the artwork.
    field->baseScale = 0.5;
    field->center(1200, 740);
    field->update(0, 0.25, -0.5, 100, 40, 0.4);
    EXPECT_DOUBLE_EQ(field->rotation(), Hvezdy::defaultRotSpeed());
    EXPECT_DOUBLE_EQ(field->scaleX(), 0.52);
    EXPECT_DOUBLE_EQ(field->scaleY(), 0.52);
    EXPECT_DOUBLE_EQ(field->x(), (100 * 0.05 + 1.02 * 850 - 850) * 0.25 + 1200 * 0.52);
    EXPECT_DOUBLE_EQ(field->y(), (40 * 0.05 + 1.02 * 600 - 600) * -0.5 + 740 * 0.52);
    field->reset();
    EXPECT_EQ(Hvezdy::speed, Hvezdy::defaultSpeed());
    EXPECT_EQ(field->centerX, 860);
}

TEST_F(HvezdyTest, NewContextRebuildsBuffersAndProgram) {
    startEngine();
    writeUniverzal(meshOf(kStars));
    Ref<Hvezdy> field = stars();
    addToRoot(field);
    ASSERT_TRUE(engine->hasProgram("Hvezdy"));
    assets().fOnPreloaded = [] {};  // a load's completion is in place, as in the game
    runtime.stage().stage3Ds()[0]->restoreDevice();
    runtime.runCompletions();
    EXPECT_TRUE(engine->hasProgram("Hvezdy"));
    // The level's texture packs are read again, which refills the atlas; then the engine runs on.
    // Meanwhile the field is hidden, as the game hides its root.
    field->setVisible(false);
    for (int i = 0; i < 30 && !engine->isStarted(); ++i) renderFrame();
    ASSERT_TRUE(engine->isStarted());
    field->setVisible(true);
    renderFrame();
    EXPECT_EQ(fatalText(), "");
    EXPECT_TRUE(runtime.reportedErrors().empty()) << runtime.reportedErrors()[0];
    EXPECT_GT(Hvezdy::clock(), 1);
    // Disposed, it no longer answers to new contexts.
    field->dispose();
    field->removeFromParent();
    runtime.stage().stage3Ds()[0]->restoreDevice();
    runtime.runCompletions();
    EXPECT_FALSE(engine->hasProgram("Hvezdy"));
}

TEST_F(HvezdyTest, MissingOrDamagedDataIsAClearError) {
    const Mesh good = meshOf(kStars);
    Mesh outOfRange = good;
    outOfRange.indices[10] = 12;  // index 5 names vertex 12 of 12
    Mesh ragged = good;
    ragged.vertices.resize(ragged.vertices.size() - 4);
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* vertices;
        const std::vector<std::uint8_t>* indices;
        bool texture;
        const char* error;
    };
    startEngine();
    for (const Case& c : std::vector<Case>{
             {"no vertices", nullptr, &good.indices, true, "[Hvezdy] missing star mesh vertices \"Univerzal/HvezdyVB\""},
             {"no indices", &good.vertices, nullptr, true, "[Hvezdy] missing star mesh indices \"Univerzal/HvezdyIB\""},
             {"no texture", &good.vertices, &good.indices, false, "[Hvezdy] missing star texture \"Univerzal/Hvezdy/H0\""},
             {"index past the vertices", &outOfRange.vertices, &outOfRange.indices, true,
              "[Hvezdy] star mesh index 12 at 5 is past its 12 vertices"},
             {"vertices cut short", &ragged.vertices, &ragged.indices, true,
              "[Hvezdy] star mesh vertices of 380 bytes are not whole vertices of 32 bytes"},
         }) {
        SCOPED_TRACE(c.what);
        writeUniverzal(c.vertices, c.indices, c.texture);
        try {
            Assets::getHvezdy();
            ADD_FAILURE() << "no error";
        } catch (const lang::Error& e) {
            EXPECT_EQ(e.message(), c.error);
        }
        EXPECT_FALSE(Assets::mHvezdy);
        EXPECT_FALSE(engine->hasProgram("Hvezdy"));
        Assets::resetForTests();
        installHooks();
    }
}

}  // namespace
