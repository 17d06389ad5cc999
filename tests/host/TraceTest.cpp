/*
 * Checks host::trace. Each call joins its arguments with single blanks into one line: booleans
 * print as true or false, an empty lang::String and an empty lang::Value print as null, and an
 * empty std::string gives an empty line. setTraceSink returns the sink it replaces, and a
 * TraceCapture swaps itself in and restores the outer sink when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/trace.h"
#include "lang/String.h"
#include "lang/Value.h"
#include "support/TraceCapture.h"

namespace {

TEST(Trace, JoinsItsArgumentsWithBlanksAndCapturesNest) {
    std::vector<std::string> outer;
    auto previous = host::setTraceSink([&](const std::string& line) { outer.push_back(line); });
    host::trace("plain");
    {
        km2test::TraceCapture capture;
        host::trace("[Engine] Display Driver:", std::string("OpenGL"));
        host::trace("n", 1, 0.5, true, lang::String(), lang::Value(), lang::Value(-2.25));
        host::trace(std::string());
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[Engine] Display Driver: OpenGL",
                                                             "n 1 0.5 true null null -2.25", ""}));
        EXPECT_EQ(capture.text(), "[Engine] Display Driver: OpenGL\nn 1 0.5 true null null -2.25\n\n");
    }
    host::trace("after");  // the capture put the outer sink back
    EXPECT_EQ(outer, (std::vector<std::string>{"plain", "after"}));

    // A sink that throws loses the line, not the caller.
    host::setTraceSink([](const std::string&) { throw 1; });
    EXPECT_NO_THROW(host::trace("lost"));
    // Restores the sink that was in place before the test, so the throwing sink does not outlive
    // it.
    host::setTraceSink(std::move(previous));
}

}  // namespace
