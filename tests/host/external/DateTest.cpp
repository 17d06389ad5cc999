// The runtime's Date as native code makes and fills it through the bridge.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "host/external/Date.h"
#include "host/external/NativeCallFrame.h"
#include "host/external/NativeInterface.h"
#include "host/external/ScriptObject.h"

namespace {

using host::external::CallFrame;
using host::external::Date;
using host::external::ScriptClasses;
using host::external::TypedVector;

// Wall-clock time in whole milliseconds since the epoch, used to bracket when a Date was made.
double nowMs() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

// Creating "Date" by name gives a Date whose time lies between two clock readings taken around the
// call. A typed list named "Vector.<Date>" accepts that Date as an element.
TEST(Date, IsAlwaysKnownAndMadeAtTheTimeOfItsMaking) {
    ScriptClasses::reset();  // forgets what scripts defined, never the runtime's own class
    EXPECT_TRUE(ScriptClasses::isDefined("Date"));
    const double before = nowMs();
    const auto date = lang::Value(ScriptClasses::create("Date")).as<Date>();
    const double after = nowMs();
    ASSERT_TRUE(date);
    EXPECT_EQ(date->className(), "Date");
    EXPECT_GE(date->time(), before);
    EXPECT_LE(date->time(), after);
    // The time equals its truncation, so it is held as whole milliseconds.
    EXPECT_EQ(date->time(), std::trunc(date->time()));
    const auto list = lang::Value(ScriptClasses::create("Vector.<Date>")).as<TypedVector>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->accepts(lang::Value(date)));
}

// Fractions are cut toward zero: 1.9 gives 1 and -1.9 gives -1. The limits of plus and minus
// 8.64e15 are kept exactly, while a value beyond them, infinity or NaN gives NaN.
TEST(Date, TimeIsWholeMillisecondsWithinTheRuntimesRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        double out;
    } cases[] = {
        {0.0, 0.0},       {1.9, 1.0},         {-1.9, -1.0},  {1797424496789.75, 1797424496789.0},
        {8.64e15, 8.64e15}, {-8.64e15, -8.64e15}, {8.64e15 + 2, nan}, {inf, nan}, {-inf, nan}, {nan, nan},
    };
    for (const auto& c : cases) {
        Date date;
        date.setTime(c.in);
        // NaN never compares equal to itself, so these cases are checked with isnan.
        if (std::isnan(c.out)) {
            EXPECT_TRUE(std::isnan(date.time())) << c.in;
        } else {
            EXPECT_EQ(date.time(), c.out) << c.in;
        }
    }
    Date date;
    date.setTime(-0.5);
    EXPECT_FALSE(std::signbit(date.time()));  // -0.5 cuts to +0, not -0
}

// Native code makes a Date by class name and sets "time" with a number: 1797424496789.4 is cut to
// 1797424496789. A string for "time" gives NX_TYPE_MISMATCH, and an unknown property gives
// NX_NO_SUCH_NAME.
TEST(Date, NativeCodeSetsItsTimeByProperty) {
    // Opens a frame for the object calls below, which are refused with NX_ILLEGAL_STATE outside a
    // native call.
    CallFrame frame;
    NXObject date = nullptr, time = nullptr, text = nullptr;
    ASSERT_EQ(NXNewObject("Date", 0, nullptr, &date, nullptr), NX_OK);
    NXNewObjectFromDouble(1797424496789.4, &time);
    NXNewObjectFromUTF8(3, reinterpret_cast<const uint8_t*>("123"), &text);
    EXPECT_EQ(NXSetObjectProperty(date, "time", time, nullptr), NX_OK);
    EXPECT_EQ(NXSetObjectProperty(date, "time", text, nullptr), NX_TYPE_MISMATCH);
    EXPECT_EQ(NXSetObjectProperty(date, "fullYear", time, nullptr), NX_NO_SUCH_NAME);
    // unwrap turns the native handle back into a script value, which lets the test read the Date
    // directly.
    const auto made = CallFrame::unwrap(date)->as<Date>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->time(), 1797424496789.0);
}

}  // namespace
