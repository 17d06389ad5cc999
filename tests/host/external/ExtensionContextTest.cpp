// The extension bridge: contexts of compiled-in extensions, calls by name with values crossing
// the native interface, objects made by class name, and status events on later turns.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/events/StatusEvent.h"
#include "host/external/ExtensionContext.h"
#include "host/external/NativeInterface.h"
#include "host/external/ScriptObject.h"
#include "host/headless/HeadlessRuntime.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/TraceCapture.h"

namespace {

using host::external::ExtensionContext;
using host::external::ScriptClasses;
using host::external::ScriptObject;
using host::external::TypedVector;

// What the test extension saw and did.
struct Record {
    // Number of times the extension initializer ran, which counts loads of the extension.
    int initialized = 0;
    int finalized = 0;
    // The type string of each context made, in order, with "(null)" for a null type.
    std::vector<std::string> contextTypes;
    // The handle of each context finalized, in order, so that disposing twice can be seen as one
    // entry.
    std::vector<NXContext> finalizedContexts;
    // Read in order by each test, so every push in a native function corresponds to one expected
    // code.
    std::vector<NXResult> results;  // codes of interface calls made by "probe"
    NXContext lastContext = nullptr;
};
// Shared by the native callbacks and the tests, and reset by each fixture.
Record gRecord;

// A script class with two settable properties. The SetResult values reach native code as NX_OK,
// NX_TYPE_MISMATCH and NX_NO_SUCH_NAME, in the order the markers test expects them.
class Marker : public ScriptObject {
public:
    const std::string& className() const override {
        static const std::string name = "test.Marker";
        return name;
    }
    SetResult setProperty(std::string_view name, const lang::Value& value) override {
        if (name == "label") {
            // A label may be a string or null, and anything else is refused.
            if (!value.isString() && !value.isNull()) return SetResult::TypeMismatch;
            label = value.toStringValue();
            return SetResult::Ok;
        }
        if (name == "weight") {
            // A weight must be a number, so a string is refused.
            if (!value.isNumber()) return SetResult::TypeMismatch;
            weight = value.toNumber();
            return SetResult::Ok;
        }
        return SetResult::NoSuchName;
    }
    lang::String label;
    double weight = 0;
};

// Echoes its first argument through the typed getters, as a native side would.
NXObject echo(NXContext, void*, uint32_t argc, NXObject argv[]) {
    // With no argument the function returns a null object.
    if (argc < 1) return nullptr;
    NXObject out = nullptr;
    uint32_t length = 0;
    const uint8_t* bytes = nullptr;
    double d = 0;
    uint32_t b = 0;
    // The getters are tried in this order, and the first one that succeeds picks the output kind.
    // A value none of them takes, such as an array, leaves out null, and 7 comes back as the
    // number 7.0.
    if (NXGetObjectAsUTF8(argv[0], &length, &bytes) == NX_OK) {
        gRecord.results.push_back(bytes[length] == 0 ? NX_OK : NX_INVALID_ARGUMENT);  // zero after the text
        NXNewObjectFromUTF8(length, bytes, &out);
    } else if (NXGetObjectAsBool(argv[0], &b) == NX_OK) {
        NXNewObjectFromBool(b, &out);
    } else if (NXGetObjectAsDouble(argv[0], &d) == NX_OK) {
        NXNewObjectFromDouble(d, &out);
    }
    return out;
}

// Makes a string of the given bytes: argument 0 the text, argument 1 how many bytes to take.
NXObject bytes(NXContext, void*, uint32_t, NXObject argv[]) {
    uint32_t length = 0;
    const uint8_t* text = nullptr;
    int32_t take = 0;
    NXGetObjectAsUTF8(argv[0], &length, &text);
    NXGetObjectAsInt32(argv[1], &take);
    NXObject out = nullptr;
    // The creation code is recorded. When the bytes are refused, out stays null and the script
    // gets null.
    gRecord.results.push_back(NXNewObjectFromUTF8(static_cast<uint32_t>(take), text, &out));
    return out;
}

// Queues two status events and answers at once.
NXObject notify(NXContext ctx, void*, uint32_t, NXObject[]) {
    // The arguments are code and then level: the listener sees "First:1", with level "First" and
    // code "1".
    gRecord.results.push_back(NXDispatchStatusEventAsync(ctx, reinterpret_cast<const uint8_t*>("1"),
                                                         reinterpret_cast<const uint8_t*>("First")));
    gRecord.results.push_back(NXDispatchStatusEventAsync(ctx, reinterpret_cast<const uint8_t*>("2"),
                                                         reinterpret_cast<const uint8_t*>("Second")));
    NXObject out = nullptr;
    // Returns true at once: the queued events are delivered only later, by the runtime.
    NXNewObjectFromBool(1, &out);
    return out;
}

// Builds a typed list of markers: [marker(label, weight), null], trying the wrong things too.
NXObject markers(NXContext, void*, uint32_t, NXObject[]) {
    // One code is recorded per call, in the order that ObjectsByClassNameAndTypedLists lists them.
    auto& r = gRecord.results;
    NXObject list = nullptr, marker = nullptr, label = nullptr, weight = nullptr, missing = nullptr;
    r.push_back(NXNewObject("Vector.<test.Marker>", 0, nullptr, &list, nullptr));
    // An undefined class name gives NX_NO_SUCH_NAME, and `missing` is never used.
    r.push_back(NXNewObject("test.Unknown", 0, nullptr, &missing, nullptr));
    r.push_back(NXNewObject("test.Marker", 0, nullptr, &marker, nullptr));
    NXNewObjectFromUTF8(4, reinterpret_cast<const uint8_t*>("kelp"), &label);
    NXNewObjectFromDouble(2.5, &weight);
    r.push_back(NXSetObjectProperty(marker, "label", label, nullptr));
    r.push_back(NXSetObjectProperty(marker, "weight", weight, nullptr));
    r.push_back(NXSetObjectProperty(marker, "weight", label, nullptr));  // a string into a number
    r.push_back(NXSetObjectProperty(marker, "colour", label, nullptr));
    // The list is given length 2 before its elements are set. Element 1 stays null because the
    // string is refused.
    r.push_back(NXSetArrayLength(list, 2));
    r.push_back(NXSetArrayElementAt(list, 0, marker));
    r.push_back(NXSetArrayElementAt(list, 1, label));  // not a marker
    r.push_back(NXSetArrayElementAt(list, 5, marker));  // beyond the end of a typed list
    return list;
}

// The function table handed to every context: the script calls each function by its name, and the
// middle field is left null.
const NXNamedFunction kFunctions[] = {
    {"echo", nullptr, &echo},
    {"bytes", nullptr, &bytes},
    {"notify", nullptr, &notify},
    {"markers", nullptr, &markers},
};

// Runs for each context created. It checks that it receives the data pointer set by initializer,
// records the type, and gives the context the whole function table.
void contextInitializer(void* extData, const char* type, NXContext ctx, uint32_t* count, const NXNamedFunction** fns) {
    EXPECT_EQ(extData, &gRecord);
    gRecord.contextTypes.push_back(type ? type : "(null)");
    gRecord.lastContext = ctx;
    *count = sizeof kFunctions / sizeof kFunctions[0];
    *fns = kFunctions;
}

// Runs when a context is disposed and records which handle was disposed.
void contextFinalizer(NXContext ctx) {
    gRecord.finalizedContexts.push_back(ctx);
}

// Runs once when the extension is first used and hands back the data pointer and the two context
// callbacks.
void initializer(void** data, NXContextInitializer* ci, NXContextFinalizer* cf) {
    ++gRecord.initialized;
    *data = &gRecord;
    *ci = &contextInitializer;
    *cf = &contextFinalizer;
}

// Runs when the extension is unregistered.
void finalizer(void*) {
    ++gRecord.finalized;
}

// Extensions, script classes and the current runtime are global, so the constructor sets them up
// and the destructor undoes each of them, keeping tests independent.
class ExtensionContextTest : public ::testing::Test {
protected:
    ExtensionContextTest() {
        gRecord = Record{};
        host::Runtime::setCurrent(&rt);
        ExtensionContext::registerExtension("test.ext", &initializer, &finalizer);
        ScriptClasses::define("test.Marker", [] { return lang::Ref<ScriptObject>(lang::make<Marker>()); });
    }
    ~ExtensionContextTest() override {
        ExtensionContext::unregisterAll();
        ScriptClasses::reset();
        host::Runtime::setCurrent(nullptr);
    }

    // Declared before rt, so it exists for the runtime's whole lifetime.
    km2test::TraceCapture traced;
    host::headless::HeadlessRuntime rt;
};

// An unknown extension gives null. Two contexts share a single load, and each one has its own
// handle. Dispose runs once. A disposed context refuses calls and can no longer be found by its
// handle. unregisterAll disposes what is left and runs the extension finalizer once.
TEST_F(ExtensionContextTest, FindsRegisteredExtensionsAndLoadsEachOnce) {
    EXPECT_EQ(ExtensionContext::createExtensionContext("no.such.ext", "X"), nullptr);
    auto first = ExtensionContext::createExtensionContext("test.ext", "GameCenter");
    auto second = ExtensionContext::createExtensionContext("test.ext", nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(gRecord.initialized, 1);
    EXPECT_EQ(gRecord.contextTypes, (std::vector<std::string>{"GameCenter", "(null)"}));
    EXPECT_NE(first->handle(), second->handle());

    first->dispose();
    first->dispose();  // once only
    EXPECT_TRUE(first->isDisposed());
    EXPECT_EQ(gRecord.finalizedContexts, (std::vector<NXContext>{first->handle()}));
    EXPECT_THROW(first->call("echo", 1), lang::IllegalOperationError);
    EXPECT_EQ(ExtensionContext::fromHandle(first->handle()), nullptr);
    EXPECT_EQ(ExtensionContext::fromHandle(second->handle()), second.get());

    ExtensionContext::unregisterAll();
    EXPECT_TRUE(second->isDisposed());
    EXPECT_EQ(gRecord.finalized, 1);
    EXPECT_FALSE(ExtensionContext::createExtensionContext("test.ext", "T"));  // no longer registered
}

// Each value goes through echo and back. Type and string form must match: text, booleans and
// numbers survive, while an array comes back null.
TEST_F(ExtensionContextTest, ValuesCrossTheInterfaceByKind) {
    auto context = ExtensionContext::createExtensionContext("test.ext", "T");
    struct Case {
        lang::Value in;
        lang::Value out;
    };
    const Case cases[] = {
        {"text", "text"},
        {"", ""},
        {"h\xC3\xA4j", "h\xC3\xA4j"},
        {true, true},
        {false, false},
        {2.5, 2.5},
        {7, 7.0},  // ints are read as numbers and come back as numbers
        {nullptr, nullptr},
        {lang::Value::newArray({1}), nullptr},  // no getter takes an array: nothing comes back
    };
    for (const Case& c : cases) {
        const lang::Value out = context->call("echo", c.in);
        EXPECT_EQ(out.type(), c.out.type()) << c.in;
        EXPECT_EQ(out.toString(), c.out.toString()) << c.in;
    }
    // Every string that echo read had a zero after its bytes.
    for (NXResult r : gRecord.results) EXPECT_EQ(r, NX_OK) << "text handed out without a zero after it";
    // Calling a name missing from the function table throws ArgumentError.
    EXPECT_THROW(context->call("GC_showStandardAchievements"), lang::ArgumentError);
}

TEST_F(ExtensionContextTest, StringsAreExactlyTheirBytes) {
    auto context = ExtensionContext::createExtensionContext("test.ext", "T");
    // A length that counts a terminating zero would smuggle it into the script string.
    const lang::Value withZero = context->call("bytes", "abc=", 5);
    EXPECT_EQ(withZero.stringRef().size(), 5u);
    // Taking exactly 4 bytes gives the plain string.
    EXPECT_EQ(context->call("bytes", "abc=", 4), lang::Value("abc="));
    // Malformed UTF-8 is refused: a cut sequence, an overlong form.
    EXPECT_TRUE(context->call("bytes", "h\xC3\xA4", 2).isNull());
    EXPECT_TRUE(context->call("bytes", "\xC0\xAF", 2).isNull());
    // Two accepted strings, then the two malformed ones refused with NX_INVALID_ARGUMENT.
    EXPECT_EQ(gRecord.results, (std::vector<NXResult>{NX_OK, NX_OK, NX_INVALID_ARGUMENT, NX_INVALID_ARGUMENT}));
}

// The codes recorded by markers match its calls one for one. The list that comes back has element
// class test.Marker and two elements: the filled marker and a null.
TEST_F(ExtensionContextTest, ObjectsByClassNameAndTypedLists) {
    auto context = ExtensionContext::createExtensionContext("test.ext", "T");
    const lang::Value answer = context->call("markers");
    EXPECT_EQ(gRecord.results,
              (std::vector<NXResult>{NX_OK, NX_NO_SUCH_NAME, NX_OK, NX_OK, NX_OK, NX_TYPE_MISMATCH, NX_NO_SUCH_NAME,
                                     NX_OK, NX_OK, NX_TYPE_MISMATCH, NX_INVALID_ARGUMENT}));
    auto list = answer.as<TypedVector>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->elementClass(), "test.Marker");
    ASSERT_EQ(list->size(), 2u);
    auto marker = list->get(0).as<Marker>();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->label, "kelp");
    EXPECT_EQ(marker->weight, 2.5);
    EXPECT_TRUE(list->get(1).isNull());
}

// With no native call under way, each object call returns NX_ILLEGAL_STATE and leaves its output
// untouched. Handle 1 and context 999 are arbitrary values.
TEST_F(ExtensionContextTest, ObjectCallsOutsideANativeCallAreRefused) {
    NXObject out = nullptr;
    EXPECT_EQ(NXNewObjectFromBool(1, &out), NX_ILLEGAL_STATE);
    EXPECT_EQ(NXNewObject("test.Marker", 0, nullptr, &out, nullptr), NX_ILLEGAL_STATE);
    EXPECT_EQ(out, nullptr);
    uint32_t b = 0;
    EXPECT_EQ(NXGetObjectAsBool(reinterpret_cast<NXObject>(std::uintptr_t{1}), &b), NX_ILLEGAL_STATE);
    // Status events need a live context.
    EXPECT_EQ(NXDispatchStatusEventAsync(reinterpret_cast<NXContext>(std::uintptr_t{999}),
                                         reinterpret_cast<const uint8_t*>(""), reinterpret_cast<const uint8_t*>("L")),
              NX_ILLEGAL_STATE);
}

// The queued events arrive in order on the runtime's completion turn. The error thrown for "First"
// is reported, and "Second" is delivered anyway.
TEST_F(ExtensionContextTest, StatusEventsArriveLaterInOrder) {
    auto context = ExtensionContext::createExtensionContext("test.ext", "T");
    std::vector<std::string> seen;
    context->addEventListener(host::events::StatusEvent::STATUS,
                              lang::Function([&](host::events::StatusEvent* e) {
                                  seen.push_back(e->level() + ":" + e->code());
                                  if (e->level() == "First") throw lang::Error("listener failed");
                              }));
    EXPECT_EQ(context->call("notify"), lang::Value(true));
    EXPECT_TRUE(seen.empty()) << "never inside the call that queued them";
    rt.runCompletions();
    EXPECT_EQ(seen, (std::vector<std::string>{"First:1", "Second:2"}));
    EXPECT_EQ(rt.reportedErrors().size(), 1u) << "a listener's error is reported, the next event still comes";

    // Events of a context disposed before they come due are dropped.
    seen.clear();
    context->call("notify");
    context->dispose();
    // The context was disposed before this turn, so both queued events are dropped.
    rt.runCompletions();
    EXPECT_TRUE(seen.empty());
}

}  // namespace
