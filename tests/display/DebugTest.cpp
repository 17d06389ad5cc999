// The debug log's on-screen text: made by the first clear, newest line on top, never trimmed.

#include <gtest/gtest.h>

#include "display/Debug.h"
#include "support/AssetsTestSupport.h"
#include "log.h"

namespace {

using display::Debug;

class DebugTest : public km2test::AssetsTest {
protected:
    DebugTest() { startEngine(); }
    ~DebugTest() override { Debug::resetForTests(); }
};

TEST_F(DebugTest, TheFirstClearMakesTheTextAndLaterMessagesGoOnTop) {
    game::log("before");
    EXPECT_FALSE(Debug::debugText);  // nothing reaches a text that does not exist yet
    EXPECT_TRUE(logged("before"));

    game::log("");
    ASSERT_TRUE(Debug::debugText);
    engine::text::TextField& text = *Debug::debugText;
    EXPECT_EQ(&Debug::getMainTextInstance(), &text);
    EXPECT_EQ(text.text(), "");
    EXPECT_EQ(text.fontName(), "mini");
    EXPECT_EQ(text.color(), 0xFF0000u);
    EXPECT_EQ(text.hAlign(), "left");
    EXPECT_EQ(text.vAlign(), "top");
    EXPECT_EQ(text.x(), 55);
    EXPECT_FALSE(text.touchable());
    EXPECT_FALSE(text.parent());  // nothing shows it

    trace.clear();
    game::log("one");
    game::log("[X] two");
    EXPECT_EQ(text.text(), "[X] two\none\n");  // the text alone, without the time prefix
    EXPECT_EQ(trace.lines().back(), "[LOG][" + std::to_string(runtime.getTimer()) + "][X] two");
    game::log();
    EXPECT_EQ(text.text(), "");
    EXPECT_EQ(Debug::debugText.get(), &text);
}

}  // namespace
