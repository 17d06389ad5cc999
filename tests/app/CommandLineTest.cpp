/*
 * Checks CommandLine::parse against two tables. Accepted argument lists must yield the expected
 * Options field by field. Rejected ones must return false, put a readable reason in the error text
 * and leave the options as they were.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using app::CommandLine;

TEST(CommandLine, AcceptedForms) {
    // An argument list and the Options it must produce.
    struct Case {
        std::vector<std::string> args;
        CommandLine::Options expected;
    };
    // Starts from default Options and applies one lambda, so each case names only the fields that
    // differ from the defaults. Inside the lambdas the comma operator chains two assignments in
    // one statement.
    auto opts = [](auto&& set) {
        CommandLine::Options o;
        set(o);
        return o;
    };
    // Values can follow as a separate argument or after "=", the window size takes "x" or "X"
    // between its sides, and a repeated option keeps its last value.
    const std::vector<Case> cases = {
        {{}, CommandLine::Options{}},
        {{"--data", "/d", "--storage", "/s"}, opts([](auto& o) { o.dataDirectory = "/d", o.storageDirectory = "/s"; })},
        {{"--data=/d"}, opts([](auto& o) { o.dataDirectory = "/d"; })},
        {{"--window", "800x600"}, opts([](auto& o) { o.width = 800, o.height = 600; })},
        {{"--window=32X8192"}, opts([](auto& o) { o.width = 32, o.height = 8192; })},
        {{"--fullscreen"}, opts([](auto& o) { o.fullscreen = true; })},
        {{"--headless", "--frames", "3", "--screenshot", "out.png"},
         opts([](auto& o) { o.headless = true, o.frames = 3, o.screenshot = "out.png"; })},
        {{"--frames=1", "--frames", "7"}, opts([](auto& o) { o.frames = 7; })},  // the last one counts
        {{"--services", "none"}, opts([](auto& o) { o.services = "none"; })},
        {{"--services=local"}, opts([](auto& o) { o.services = "local"; })},
        {{"--lose-context-after", "120"}, opts([](auto& o) { o.loseContextAfter = 120; })},
        {{"--help"}, opts([](auto& o) { o.help = true; })},
        {{"-h"}, opts([](auto& o) { o.help = true; })},
    };
    // Each case starts from fresh default Options, and every field is compared on its own, so a
    // mismatch names the field.
    for (const Case& c : cases) {
        CommandLine::Options o;
        std::string error;
        // The first argument list that fails to parse stops the loop and prints the parser's
        // reason.
        ASSERT_TRUE(CommandLine::parse(c.args, o, error)) << error;
        const auto& e = c.expected;
        EXPECT_EQ(o.dataDirectory, e.dataDirectory);
        EXPECT_EQ(o.storageDirectory, e.storageDirectory);
        EXPECT_EQ(o.width, e.width);
        EXPECT_EQ(o.height, e.height);
        EXPECT_EQ(o.fullscreen, e.fullscreen);
        EXPECT_EQ(o.headless, e.headless);
        EXPECT_EQ(o.frames, e.frames);
        EXPECT_EQ(o.screenshot, e.screenshot);
        EXPECT_EQ(o.help, e.help);
        EXPECT_EQ(o.services, e.services);
        EXPECT_EQ(o.loseContextAfter, e.loseContextAfter);
    }
}

TEST(CommandLine, RejectedFormsSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Expected reasons are matched as substrings. For example, "not '31x600'" matches the tail of
    // the full --window message. The last two cases show control characters written as \xNN codes,
    // so a newline or escape sequence in an argument cannot break the one-line reason.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"level1"}, "unexpected argument 'level1'"},
        {{"--data"}, "--data needs a value"},
        {{"--screenshot="}, "--screenshot needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--window", "800"}, "--window expects WIDTHxHEIGHT with sides from 32 to 8192, not '800'"},
        {{"--window", "31x600"}, "not '31x600'"},
        {{"--window", "800x9000"}, "not '800x9000'"},
        {{"--window", "800x600x2"}, "not '800x600x2'"},
        {{"--window", "-800x600"}, "not '-800x600'"},
        {{"--frames", "0"}, "--frames expects a whole number of frames from 1, not '0'"},
        {{"--frames", "2.5"}, "not '2.5'"},
        {{"--frames", "ten"}, "not 'ten'"},
        {{"--services", "cloud"}, "--services expects local or none, not 'cloud'"},
        {{"--lose-context-after", "0"}, "--lose-context-after expects a whole number of frames from 1, not '0'"},
        {{"--lose-context-after=x"}, "not 'x'"},
        {{"--fullscreen", "--headless"}, "--fullscreen needs a window and cannot be used with --headless"},
        // The reason stays one plain line: an argument's control characters show as codes.
        {{"--data\nbuild"}, "unknown option '--data\\x0Abuild'"},
        {{"--window", "80\x1b[2J0x600"}, "not '80\\x1B[2J0x600'"},
    };
    for (const Case& c : cases) {
        CommandLine::Options o;
        // 1 is below the 32 minimum for a side, so no accepted --window could produce it; finding
        // it unchanged shows a failed parse wrote nothing into the options.
        o.width = 1;  // untouched on failure
        std::string error;
        // The first argument identifies the failing case in the message.
        EXPECT_FALSE(CommandLine::parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
        EXPECT_EQ(o.width, 1);
    }
}

}  // namespace
