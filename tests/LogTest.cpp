/*
 * Checks game::log on a headless runtime whose clock gives the millisecond prefix; the fixture
 * captures the trace, the on-screen text and the log file, so each test reads back what a call
 * wrote.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/HeadlessRuntime.h"
#include "log.h"
#include "support/LogCapture.h"
#include "support/TraceCapture.h"

namespace {

class Log : public ::testing::Test {
protected:
    host::headless::HeadlessRuntime runtime;
    km2test::TraceCapture trace;
    km2test::LogCapture logged;
    std::vector<std::string>& screen = logged.screen;
    std::string& file = logged.file;
};

TEST_F(Log, LineFormat) {
    struct Case {
        double clockMs;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {1234, "abc", "[LOG][1234] abc"},
        {1234, "[X] abc", "[LOG][1234][X] abc"},
        {5123.9, "Preload assets: Univerzal,Logo", "[LOG][5123] Preload assets: Univerzal,Logo"},
        {5123.9, "[ASSETS] unloadLevel(Poklop)", "[LOG][5123][ASSETS] unloadLevel(Poklop)"},
        {5123.9, " [not first", "[LOG][5123]  [not first"},
    };
    for (const Case& c : cases) {
        // Advancing by the difference sets the clock to exactly clockMs; the prefix drops the
        // fraction (5123.9 prints 5123), and a text starting with "[" joins it with no space.
        runtime.advance(c.clockMs - runtime.now());
        trace.clear();
        game::log(c.text);
        EXPECT_EQ(trace.lines(), (std::vector<std::string>{c.line})) << c.text;
    }
    EXPECT_EQ(screen.back(), " [not first");  // the on-screen text has no prefix
}

TEST_F(Log, EmptyOrNullTextOnlyClearsTheScreen) {
    game::log();
    game::log("");
    game::log(lang::String());
    EXPECT_TRUE(trace.lines().empty());
    EXPECT_EQ(screen, (std::vector<std::string>{"<clear>", "<clear>", "<clear>"}));
    EXPECT_EQ(file, "");
}

TEST_F(Log, FileGetsThePrefixedLineInLatin1) {
    runtime.advance(42);
    game::log("caf\xC3\xA9 \xE2\x82\xAC");  // é is in ISO-8859-1, the euro sign is not
    game::log("[MEM] x");
    // The file prefix omits "[LOG]", é becomes the single byte E9, the euro sign becomes "?", and
    // each line ends in CRLF.
    EXPECT_EQ(file, "[42] caf\xE9 ?\r\n[42][MEM] x\r\n");
}

TEST_F(Log, AFailingOutputDoesNotEscape) {
    // Only the first output is set, and it throws; the trace still gets the line.
    game::setLogOutputs({[](const std::string&) { throw std::runtime_error("no text field"); }, nullptr, nullptr});
    EXPECT_NO_THROW(game::log("still logged"));
    EXPECT_EQ(trace.lines().front(), "[LOG][0] still logged");
    EXPECT_NO_THROW(game::log(""));  // no clear output installed
}

}  // namespace
