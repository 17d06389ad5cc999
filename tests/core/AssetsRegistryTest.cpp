// The registry's getters: pooling per id, the fallbacks and the errors, with the timeline types
// and vector shapes themselves; the star field comes from a stand-in maker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/TimelineMovie.h"
#include "display/TimelineShape2.h"
#include "display/TimelineSprite.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/textures/Texture.h"
#include "lvl/LevelWriter.h"
#include "support/AssetsTestSupport.h"

namespace {

using core::Assets;
using display::TimelineMovie;
using display::TimelineShape2;
using display::TimelineSprite;
using engine::display::DisplayObject;
using engine::display::Sprite;
using lang::Ref;
using lvl::LevelWriter;
using lvl::TimelineBlock;

// Each test starts from one pack, "Defs", with three timeline objects (5, 6, 7), one vector shape
// (9) and one image id (40), loaded into the static Assets tables; the star field comes from a
// counting factory.
class AssetsRegistryTest : public km2test::AssetsTest {
protected:
    AssetsRegistryTest() {
        // Definitions with 1, 0 and 2 frames (each one empty frame); 5 and 6 are named.
        writePack("Defs", LevelWriter()
                              .useLevel("Les")
                              .timelineData(TimelineBlock()
                                                .object(5, {1, 0, 128, 0})
                                                .object(6, {0, 0, 128, 0})
                                                .object(7, {2, 0, 128, 128, 0})
                                                .shape2(9, 0, 3, 1)
                                                .name(5, "Les/Strom")
                                                .name(6, "Les/Vitr")
                                                .name(9, "Les/Kamen"))
                              .imageNames({{"Les/List", 40}})
                              .end());
        loadPacks({"Defs"});
        // Replacing the star-field factory lets tests count how often getHvezdy builds a new star
        // field; the lambda captures this, so it must not outlive the fixture.
        Assets::sDisplayFactories.starField = [this] {
            ++starFields;
            return lang::make<Sprite>();
        };
    }
    // The class pools are static and outlive each test, so they are emptied here; otherwise
    // instances pooled in one test would be handed out in the next.
    ~AssetsRegistryTest() override {
        TimelineMovie::resetPool();
        TimelineSprite::resetPool();
        TimelineShape2::resetPool();
    }

    int starFields = 0;
    // Adding an instance to this sprite marks it as in use, so the next request for the same id
    // has to make a new one instead of reusing it.
    Ref<Sprite> parent = lang::make<Sprite>();
};

TEST_F(AssetsRegistryTest, TimelineObjectsArePooledPerIdAndHandedOutAgainWhenFree) {
    // The second argument sets touchable; the later call without it gives a non-touchable
    // instance.
    const Ref<DisplayObject> a = Assets::getTimelineObjectByID(5, true);
    auto* sprite = dynamic_cast<TimelineSprite*>(a.get());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->mPointerHead, Assets::spriteDefinitions[5]->head());
    EXPECT_EQ(a->numId(), 5);
    EXPECT_EQ(a->name(), "Les/Strom");
    EXPECT_TRUE(a->touchable());

    // Not added anywhere: the same instance again, re-initialised (which clears its name, as
    // any reset display object), with the new touchable flag.
    a->setX(7);
    // The x of 7 is back to 0, which shows that the reused instance was re-initialised rather than
    // handed out as it was left.
    EXPECT_EQ(Assets::getTimelineObjectByID(5), a);
    EXPECT_EQ(a->x(), 0);
    EXPECT_FALSE(a->touchable());

    parent->addChild(a);
    const Ref<DisplayObject> b = Assets::getTimelineObject("Les/Strom");
    EXPECT_NE(b, a);
    // The pool keeps every instance made for the id, placed ones included; only the free ones are
    // handed out again.
    EXPECT_EQ(Assets::mPoolTimelineObjects[5].size(), 2u);
    // A removed instance is free again; the newest free one is taken first.
    parent->addChild(b);
    a->removeFromParent();
    EXPECT_EQ(Assets::getTimelineObjectByID(5), a);
    b->removeFromParent();
    EXPECT_EQ(Assets::getTimelineObjectByID(5), b);

    // Frame counts 0 and 2 give movies at 25 frames per second.
    for (std::uint32_t id : {6u, 7u}) {
        auto* movie = dynamic_cast<TimelineMovie*>(Assets::getTimelineObjectByID(id).get());
        ASSERT_TRUE(movie) << id;
        EXPECT_EQ(movie->fps(), 25);
        EXPECT_EQ(movie->mPointerHead, Assets::spriteDefinitions[id]->head());
    }
    EXPECT_TRUE(dynamic_cast<TimelineMovie*>(Assets::getTimelineObject("Les/Vitr").get()));
    // Id 7 has no entry in the name table, so its name stays null.
    EXPECT_TRUE(Assets::getTimelineObjectByID(7)->name().isNull());  // no name in the table
}

TEST_F(AssetsRegistryTest, UnknownTimelineObjectsShapesAndMoviesAreErrors) {
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // Each case must throw a lang::Error with exactly this message; a call that returns normally
    // is reported through ADD_FAILURE.
    for (const Case& c : std::vector<Case>{
             {"no definition", [] { Assets::getTimelineObjectByID(8); }, "Unknown TimelineObject: 8"},
             {"unknown name is id 0", [] { Assets::getTimelineObject("Nic"); }, "Unknown TimelineObject: 0"},
             {"no shape", [] { Assets::getTimelineShapeByID(10); }, "Unknown shape definition! 10"},
             {"no movie", [] { Assets::getFlashMovie("Intro"); }, "Unknown FlashMovie with name: Intro"},
             {"beyond the table", [] { Assets::getTimelineObjectByID(2968); },
              "Error #1125: The index 2968 is out of range 2968."}}) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const lang::Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // A failed lookup leaves the pool for id 8 empty.
    EXPECT_TRUE(Assets::mPoolTimelineObjects[8].empty());
}

TEST_F(AssetsRegistryTest, ShapesArePooledFromTheFrontWithTheirLevelsBuffers) {
    const Ref<DisplayObject> s = Assets::getTimelineShapeByID(9);
    auto* shape = dynamic_cast<TimelineShape2*>(s.get());
    ASSERT_TRUE(shape);
    // The shape holds its level's record, which owns the vertex buffers, so the shape's buffer
    // number indexes into that level.
    EXPECT_EQ(shape->mPerLevelData.get(), Assets::mLevels.at("Les").get());
    EXPECT_EQ(shape->bufferNumber(), 0);
    EXPECT_EQ(shape->firstIndex, 3u);
    EXPECT_EQ(shape->numTriangles, 1u);
    EXPECT_EQ(Assets::getTimelineShape("Les/Kamen"), s);
    parent->addChild(s);
    const Ref<DisplayObject> t = Assets::getTimelineShapeByID(9);
    EXPECT_NE(t, s);
    s->removeFromParent();
    // Shapes are taken from the front of their pool: once s is free it is chosen again, ahead of
    // the newer t.
    EXPECT_EQ(Assets::getTimelineShapeByID(9), s);  // the first free one
}

TEST_F(AssetsRegistryTest, OverrideReplacesTheWholePoolOfANamedDefinition) {
    const Ref<DisplayObject> a = Assets::getTimelineObjectByID(5);
    parent->addChild(a);
    const Ref<DisplayObject> b = Assets::getTimelineObjectByID(5);
    const Ref<DisplayObject> mine = lang::make<Sprite>();
    // An unknown name resolves to id 0 and nothing is overridden.
    EXPECT_FALSE(Assets::overrideTimelineObject("Nic", mine));  // id 0
    EXPECT_TRUE(Assets::overrideTimelineObject("Les/Strom", mine));
    // Both went back to the sprite class pool, the placed one out of its parent.
    EXPECT_EQ(TimelineSprite::poolSize(), 2);
    EXPECT_FALSE(a->parent());
    EXPECT_TRUE(a->_inPool && b->_inPool);
    EXPECT_EQ(Assets::getTimelineObjectByID(5), mine);

    // The movie is wrapped in a new sprite named after the definition; the flag makes the child
    // touchable, not the box.
    const Ref<Sprite> boxed = Assets::getTimelineObjectInSprite("Les/Vitr", true);
    EXPECT_EQ(boxed->name(), "Les/Vitr");
    ASSERT_EQ(boxed->numChildren(), 1);
    EXPECT_TRUE(dynamic_cast<TimelineMovie*>(boxed->getChildAt(0)));
    EXPECT_TRUE(boxed->getChildAt(0)->touchable());
}

TEST_F(AssetsRegistryTest, StringsNamesAndTheStarField) {
    EXPECT_TRUE(Assets::getString(0).isNull());
    EXPECT_TRUE(Assets::getString(255).isNull());
    EXPECT_FALSE(Assets::getTexture("Les_A"));
    const Ref<DisplayObject> stars = Assets::getHvezdy();
    // The second request returns the cached star field, so the factory ran only once.
    EXPECT_EQ(Assets::getHvezdy(), stars);
    EXPECT_EQ(starFields, 1);

    Assets::info();
    EXPECT_TRUE(logged("[Assets] DataBlocks: 3"));
    // Three name entries and one image name, as written into "Defs".
    EXPECT_TRUE(logged("[Assets] NamesByIDs: 3"));
    EXPECT_TRUE(logged("[Assets] ImageNameIDs: 1"));
}

class AssetsImageTest : public AssetsRegistryTest {
protected:
    // The image tests need a running engine for textures and for the stage that centres the star
    // field.
    AssetsImageTest() { startEngine(); }
};

TEST_F(AssetsImageTest, ImagesArePooledAndAMissingSubTextureIsAGreenQuad) {
    // No sub-texture: a new 10 x 10 green quad each time, never pooled.
    const Ref<DisplayObject> q = Assets::getTimelineImageByID(40, true);
    auto* quad = dynamic_cast<engine::display::Quad*>(q.get());
    ASSERT_TRUE(quad);
    EXPECT_FALSE(dynamic_cast<engine::display::Image*>(q.get()));
    EXPECT_EQ(quad->color(), 0x00FF00u);
    EXPECT_EQ(quad->width(), 10);
    EXPECT_NE(Assets::getTimelineImageByID(40), q);
    EXPECT_TRUE(Assets::mPoolImages[40].empty());
    EXPECT_FALSE(Assets::getImage("Les/List"));

    // An 8 x 8 texture in slot 40 makes the id resolve to a real Image from here on.
    Assets::mSubTextures[40] = engine::textures::Texture::empty(8, 8, true, true);
    const Ref<engine::display::Image> image = Assets::getImage("Les/List");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->texture(), Assets::mSubTextures[40].get());
    EXPECT_EQ(image->smoothing(), "bilinear");
    EXPECT_FALSE(image->touchable());
    // A reused image keeps its touchable flag and loses its cursor.
    image->setTouchable(true);
    image->setCursor("button");
    // Passing false still leaves touchable true, because a reused image keeps its own flag.
    EXPECT_EQ(Assets::getTimelineImageByID(40, false), image);
    EXPECT_TRUE(image->touchable());
    EXPECT_TRUE(image->cursor().isNull());
    parent->addChild(image);
    // With the pooled image placed, a second Image is made and pooled too, giving two.
    EXPECT_NE(Assets::getImageById(40), image);
    EXPECT_EQ(Assets::mPoolImages[40].size(), 2u);
}

TEST_F(AssetsImageTest, TheStarFieldIsCentredOnTheStageOnEveryRequest) {
    const Ref<DisplayObject> stars = Assets::getHvezdy();
    // Moving the star field by hand does not stick: the next getHvezdy call puts it back at the
    // stage centre.
    stars->setX(3);
    Assets::getHvezdy();
    EXPECT_EQ(stars->x(), engine->stage()->stageWidth() / 2.0);
    EXPECT_EQ(stars->y(), engine->stage()->stageHeight() / 2.0);
}

}  // namespace
