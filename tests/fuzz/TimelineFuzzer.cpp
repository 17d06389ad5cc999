// Fuzz target: one timeline definition's byte code. The input becomes definition 100 of a pack
// that also holds a nested definition, a string pool and a sound group; the object is built and,
// when it is a movie, stepped, sought and jumped the way scenes do. Damage must end in a
// lang::Error; a failed step must leave an object that can still be taken out and released.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzWorld.h"
#include "core/Assets.h"
#include "display/TimelineMovie.h"
#include "engine/animation/Juggler.h"
#include "engine/display/Sprite.h"
#include "lang/Error.h"
#include "lang/Value.h"
#include "lvl/LevelWriter.h"
#include "lvl/TimelineWriter.h"

namespace {

template <typename Call>
void attempt(Call&& call) {
    try {
        call();
    } catch (const lang::Error&) {
    }
}

std::vector<std::uint8_t> pack(const std::uint8_t* data, std::size_t size) {
    lvl::TimelineBlock block;
    block.object(90, lvl::TimelineWriter().place(41, 0).showFrame().move(0, lvl::At(1, 1)).showFrame().end().bytes());
    block.object(100, std::vector<std::uint8_t>(data, data + size));
    block.name(90, "Fuzz/Nested").soundGroup(1, "Hlasy");
    lvl::LevelWriter w;
    w.useLevel("Fuzz").stringPool({{1, "start"}, {2, "mid"}, {4, "Hero"}, {5, "Test/Krok"}, {6, "Hlasy"}});
    w.timelineData(block).end();
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Its packs hold a few definitions: a small heap keeps the per-input reset cheap.
    static km2fuzz::FuzzWorld world(true, 256u << 10);
    if (!world.loadPack(pack(data, size))) {
        world.clear();
        return 0;
    }
    auto* stageRoot = dynamic_cast<engine::display::Sprite*>(world.engine->root());
    lang::Ref<engine::display::DisplayObject> object;
    attempt([&] { object = core::Assets::getTimelineObjectByID(100); });
    if (object && stageRoot) {
        stageRoot->addChild(object);
        if (auto movie = lang::as<display::TimelineMovie>(object)) {
            const std::uint8_t seed = size ? data[size - 1] : 0;
            for (int i = 0; i < 4; ++i) {
                attempt([&] { world.engine->juggler()->advanceTime(0.05 + 0.2 * i); });
                attempt([&] { movie->nextFrame(); });
                attempt([&] { movie->gotoAndPlay(lang::Value((seed + i) % 14 - 2)); });
                attempt([&] { movie->gotoAndStop(lang::Value(i % 2 ? "mid" : "nowhere")); });
                attempt([&] { movie->jumpToFrame((seed * 7 + i) % 14 - 2); });
                attempt([&] { movie->play(); });
            }
            attempt([&] { movie->stopAll(); });
        }
        object->removeFromParent(true);
    }
    world.clear();
    return 0;
}
