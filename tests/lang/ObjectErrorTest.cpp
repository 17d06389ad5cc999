#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "lang/Error.h"
#include "lang/Object.h"

// Counts the symbolisations of captured stacks; this test program's own definition comes before
// the C library's, which it calls.
namespace {
int gSymbolisations = 0;
}  // namespace

char** backtrace_symbols(void* const* array, int size) __THROW {
    using Real = char** (*)(void* const*, int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "backtrace_symbols"));
    ++gSymbolisations;
    return real(array, size);
}

namespace {

struct Counted : lang::Object {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }
    int value = 7;
    int* alive_;
};

TEST(Ref, OwnershipFollowsTheLastReference) {
    int alive = 0;
    {
        lang::Ref<Counted> a = lang::make<Counted>(&alive);
        EXPECT_EQ(alive, 1);
        lang::Ref<lang::Object> b = a;
        EXPECT_EQ(a->refCount(), 2);
        a = nullptr;
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(lang::as<Counted>(b)->value, 7);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Ref, NullDereferenceThrowsTheNullReferenceError) {
    lang::Ref<Counted> empty;
    try {
        (void)empty->value;
        FAIL() << "no error";
    } catch (const lang::TypeError& e) {
        EXPECT_EQ(e.errorID(), lang::kNullReferenceErrorId);
        EXPECT_EQ(e.toString(), std::string("TypeError: ") + lang::kNullReferenceMessage);
    }
}

TEST(Error, CarriesNameMessageIdAndStack) {
    lang::RangeError e("Index out of range", 2006);
    EXPECT_EQ(e.toString(), "RangeError: Index out of range");
    EXPECT_EQ(e.errorID(), 2006);
    EXPECT_FALSE(e.stackFrames().empty());
    EXPECT_EQ(e.getStackTrace().rfind("RangeError: Index out of range\n\tat ", 0), 0u);
    EXPECT_EQ(lang::Error().toString(), "Error");
}

// A frame names its function where the platform's backtrace line has one (demangled when it is a
// C++ name); a line of offsets and addresses alone has none, and the named trace leaves it out.
TEST(Error, NamesFramesOnlyWhereThePlatformGivesAName) {
    struct Case {
        const char* line;
        const char* name;
    };
    for (const Case& c : {Case{"./build/release/kelpmoor2(+0x244bb) [0x5561f5f1d4bb]", ""},
                          Case{"./km2_tests_lang() [0x4a5b3c]", ""},
                          Case{"[0x7f0012345678]", ""},
                          Case{"/lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85) [0x7f8270765305]",
                               "__libc_start_main"},
                          Case{"./kelpmoor2(_ZN4core6Assets8failPackEv+0x1c) [0x55bbf5f8eee7]", "core::Assets::failPack()"},
                          Case{"./kelpmoor2(main) [0x55bbf5f58866]", "main"}})
        EXPECT_EQ(lang::Error::frameName(c.line), c.name) << c.line;

    const lang::RangeError e("Index out of range");
    std::istringstream lines(e.getNamedStackTrace());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "RangeError: Index out of range");
    std::size_t named = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("\tat ", 0), 0u) << line;
        EXPECT_GT(line.size(), 4u) << "a frame without a name";
        EXPECT_EQ(line.find("0x"), std::string::npos) << line;
        ++named;
    }
    EXPECT_LE(named, e.stackFrames().size());
}

// Symbolising a stack takes microseconds; errors thrown and caught without being shown must not pay
// for it. The text is made once, on the first read, and survives copying.
TEST(Error, SymbolisesItsStackOnlyWhenTheTextIsRead) {
    gSymbolisations = 0;
    lang::ArgumentError e("bad");
    try {
        throw lang::RangeError("thrown and caught");
    } catch (const lang::Error&) {
    }
    EXPECT_EQ(gSymbolisations, 0);
    const lang::ArgumentError copy = e;
    const std::string trace = copy.getStackTrace();
    EXPECT_EQ(gSymbolisations, 1);
    EXPECT_EQ(trace.rfind("ArgumentError: bad\n\tat ", 0), 0u) << trace;
    EXPECT_EQ(copy.getStackTrace(), trace);
    EXPECT_EQ(copy.stackFrames().size(), e.stackFrames().size());
    EXPECT_EQ(gSymbolisations, 2);  // the original made its own text
}

}  // namespace
