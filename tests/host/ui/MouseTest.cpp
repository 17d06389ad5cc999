/*
 * Covers cursor animation timing in MouseCursorData and the static Mouse registry, which passes
 * registrations, removals and shown cursor names on to the cursor host of a HeadlessRuntime. Each
 * test that inspects the host creates its own runtime first. The registry is reached through
 * static calls, so any name left registered carries over into later tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/ui/Mouse.h"
#include "host/ui/MouseCursorData.h"
#include "lang/Error.h"

namespace {

using host::ui::Mouse;
using host::ui::MouseCursorData;

// Builds a cursor with the given number of bitmaps, the i-th one 8+i pixels wide, plus a frame
// rate and a hot spot, which defaults to (1, 2).
lang::Ref<MouseCursorData> cursorOf(int pictures, double frameRate = 0, double hotX = 1, double hotY = 2) {
    auto cursor = lang::make<MouseCursorData>();
    for (int i = 0; i < pictures; ++i) cursor->data.push_back(lang::make<host::display::BitmapData>(8 + i, 8));
    cursor->frameRate = frameRate;
    cursor->hotSpot.setTo(hotX, hotY);
    return cursor;
}

TEST(MouseCursorData, AnimatedCursorsCycleThroughTheirPicturesAtTheirFrameRate) {
    // At 30 frames a second a frame lasts 33.3 ms: 33 ms is still frame 0, 33.4 is frame 1 and
    // 366.7 is frame 11, while 400 ms is frame 12, which wraps to 0 among 12 pictures. Negative,
    // NaN and infinite times all give frame 0.
    const auto walk = cursorOf(12, 30);
    struct Case {
        double ms;
        std::size_t frame;
    } cases[] = {{0, 0},   {33, 0},    {33.4, 1}, {100, 3},  {366.7, 11}, {400, 0},
                 {433.4, 1}, {-5, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 0}};
    for (const Case& c : cases) EXPECT_EQ(walk->frameAt(c.ms), c.frame) << c.ms;
    EXPECT_EQ(cursorOf(1, 30)->frameAt(500), 0u);  // one picture: still
    EXPECT_EQ(cursorOf(3, 0)->frameAt(500), 0u);   // no frame rate: the first picture
}

TEST(Mouse, RegisteredCursorsReachTheRuntimesCursorHost) {
    host::headless::HeadlessRuntime runtime;
    auto& host = runtime.cursors();
    const auto hand = cursorOf(1);
    Mouse::registerCursor("button", hand);
    EXPECT_EQ(Mouse::registeredCursor("button"), hand);
    EXPECT_EQ(host.registered().at("button"), hand);

    // Again under the same name: replaced.
    const auto other = cursorOf(1);
    Mouse::registerCursor("button", other);
    EXPECT_EQ(Mouse::registeredCursor("button"), other);
    // Both registrations reach the host, the replacing one included.
    EXPECT_EQ(host.registrations(), 2u);

    // Every setCursor reaches the host, repeats included; a name with no registered picture is
    // still shown and kept as the current cursor.
    Mouse::setCursor("button");
    Mouse::setCursor("button");
    Mouse::setCursor("nameWithoutPicture");
    EXPECT_EQ(Mouse::cursor(), "nameWithoutPicture");
    EXPECT_EQ(host.shown(), (std::vector<std::string>{"button", "button", "nameWithoutPicture"}));
    EXPECT_FALSE(host.pictureAt(0));  // the standard cursor shows

    Mouse::unregisterCursor("button");
    Mouse::unregisterCursor("button");  // unknown now: nothing happens
    EXPECT_FALSE(Mouse::registeredCursor("button"));
    EXPECT_EQ(host.registered().count("button"), 0u);
    // Only the first unregister reaches the host.
    EXPECT_EQ(host.removals(), 1u);
}

TEST(Mouse, ACursorWithoutPicturesIsRefused) {
    // A null cursor, an empty picture list and a list holding a null picture are each refused, and
    // none of them adds a name.
    EXPECT_THROW(Mouse::registerCursor("x", nullptr), lang::ArgumentError);
    EXPECT_THROW(Mouse::registerCursor("x", cursorOf(0)), lang::ArgumentError);
    auto holed = cursorOf(2);
    holed->data[1] = nullptr;
    EXPECT_THROW(Mouse::registerCursor("x", holed), lang::ArgumentError);
    EXPECT_TRUE(Mouse::registeredCursors().empty());
}

TEST(Mouse, TheRecorderShowsThePictureOfTheAnimationFrameDue) {
    host::headless::HeadlessRuntime runtime;
    const auto walk = cursorOf(4, 10);
    Mouse::registerCursor("walk", walk);
    Mouse::setCursor("walk");
    // With 4 pictures at 10 frames a second, each 100 ms moves one frame, so time i*100 shows
    // picture i mod 4, wrapping after 400 ms.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(runtime.cursors().pictureAt(i * 100.0), walk->data[i % 4]) << i;
}

}  // namespace
