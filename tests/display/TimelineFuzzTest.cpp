// Random and mutated definitions fed to the interpreters under the sanitizers: building, playing,
// seeking, stepping and jumping them either works or raises a clear error; nothing reads outside
// the heap, nothing hangs, and a failed step leaves a movie that can still be disposed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "TimelineTestSupport.h"
#include "core/Assets.h"
#include "lang/Error.h"

namespace {

using display::TimelineMovie;
using engine::display::DisplayObject;
using lang::Ref;
using lang::Value;
using lvl::At;
using lvl::TimelineWriter;

constexpr std::uint16_t kFirst = 100;
constexpr int kRandom = 400;
constexpr int kMutated = 400;

// A definition that uses every operation, the template of the mutations; it places the nested
// definitions 90 and 91 and the shape 5.
std::vector<std::uint8_t> richDefinition() {
    TimelineWriter t;
    t.labelCallback().fps(30).place(40, 0, At(1, 2).scale(2, 2).withAlpha(90)).placeNamed(4, 90, 1, {}, lvl::Kind::Timeline)
        .placeShape(5, 2, At(3, 3)).label(1).showFrame();
    t.move(0, At(5, 5).skew(0.1f, 0.2f)).move(1, At().withColor({1, 1, 1, 1, 0, 0, 0, 0})).startSound(3, 0, 1, 9, 9)
        .soundVariants(5, 2, 6).sound(5).hide().showFrame();
    t.remove(2).replace(91, 1, {}, lvl::Kind::Timeline).fpsRange(10, 5).slowFps(3).show().touchable().label(2).showFrame();
    t.stop().showFrame().end();
    return t.bytes();
}

class TimelineFuzzTest : public km2test::TimelineTest {
protected:
    TimelineFuzzTest() {
        strings({{1, "start"}, {2, "mid"}, {4, "Hero"}, {5, "Test/Krok"}, {6, "Hlasy"}});
        const auto square = shapes.rect(0, 0, 4, 4, 0xFF00FF);
        block.shape2(5, square.buffer, square.firstIndex, square.numTriangles).shape2(6, 3, 0, 9);
        define(90, TimelineWriter().place(41, 0).showFrame().move(0, At(1, 1)).showFrame().end());
        define(91, TimelineWriter().place(42, 0).placeShape(5, 1).showFrame().end());
    }

    // Everything a scene might do with the object; errors are the expected outcome of damage.
    void exercise(std::uint16_t id, std::mt19937& rng) {
        Ref<DisplayObject> object;
        if (!attempt([&] { object = core::Assets::getTimelineObjectByID(id); })) return;
        root->addChild(object);
        ++built;
        if (auto movie = lang::as<TimelineMovie>(object)) {
            std::uniform_int_distribution<int> frame(-2, 12);
            for (int i = 0; i < 6; ++i) {
                attempt([&] { tick(0.05 + 0.2 * i); });
                attempt([&] { movie->nextFrame(); });
                attempt([&] { movie->gotoAndPlay(Value(frame(rng))); });
                attempt([&] { movie->gotoAndStop(Value(i % 2 ? "mid" : "nowhere")); });
                attempt([&] { movie->jumpToFrame(frame(rng)); });
                attempt([&] { movie->play(); });
            }
            movie->stopAll();
            ++movies;
        }
        // Taken out of the tree again, so that the next request may reuse it.
        object->removeFromParent(true);
    }

    bool attempt(const std::function<void()>& call) {
        try {
            call();
            return true;
        } catch (const lang::Error&) {
            ++errors;
            return false;
        }
    }

    int errors = 0;
    int built = 0;
    int movies = 0;
};

TEST_F(TimelineFuzzTest, RandomAndMutatedDefinitionsFailCleanly) {
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> byte(0, 255);
    // Random byte code with a small frame count; opcodes drawn mostly from the table.
    const std::vector<std::uint8_t> ops = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 30, 31, 32, 33, 34, 35, 36, 37, 128, 128, 128};
    for (int i = 0; i < kRandom; ++i) {
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(byte(rng) % 5), 0};
        const int length = byte(rng) % 64;
        for (int k = 0; k < length; ++k)
            bytes.push_back(byte(rng) < 128 ? ops[byte(rng) % ops.size()] : static_cast<std::uint8_t>(byte(rng)));
        defineRaw(static_cast<std::uint16_t>(kFirst + i), bytes);
    }
    // Mutations of a good definition: flipped bytes, a cut, bytes left out or repeated.
    const std::vector<std::uint8_t> rich = richDefinition();
    for (int i = 0; i < kMutated; ++i) {
        std::vector<std::uint8_t> bytes = rich;
        switch (i % 4) {
            case 0:
                for (int k = 0; k < 3; ++k) bytes[2 + byte(rng) % (bytes.size() - 2)] = static_cast<std::uint8_t>(byte(rng));
                break;
            case 1: bytes.resize(2 + byte(rng) % (bytes.size() - 2)); break;
            case 2: bytes.erase(bytes.begin() + 2 + byte(rng) % (bytes.size() - 3)); break;
            default: {
                const std::size_t at = 2 + byte(rng) % (bytes.size() - 2);
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes[at]);
                break;
            }
        }
        defineRaw(static_cast<std::uint16_t>(kFirst + kRandom + i), bytes);
    }
    define(99, TimelineWriter().op(1));  // nothing but a cut operation
    defineRaw(98, rich);
    load();
    core::Assets::mSoundGroups["Hlasy"] = 1;
    core::Assets::mSoundGroupVolumes.assign({1.0, 0.5});

    exercise(99, rng);
    for (int i = 0; i < kRandom + kMutated; ++i) exercise(static_cast<std::uint16_t>(kFirst + i), rng);
    // Damage was found, much of it built and played all the same.
    EXPECT_GT(errors, 0);
    EXPECT_GT(built, (kRandom + kMutated) / 3);
    EXPECT_GT(movies, kRandom / 3);
    // The undamaged template plays through everything without an error.
    const int before = errors;
    exercise(98, rng);
    EXPECT_EQ(errors, before);
    std::printf("fuzz: %d built, %d movies played, %d errors\n", built, movies, errors);
}

}  // namespace
