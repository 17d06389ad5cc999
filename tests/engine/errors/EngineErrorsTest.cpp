/*
 * Tests of the engine's error classes. A template checks a default-built error of each class: its
 * message, an id of 0, its name, toString as "name: message", and the name read through a
 * lang::Error reference. A second test passes its own message and id and shows the error can be
 * caught as lang::Error.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/errors/AbstractClassError.h"
#include "engine/errors/AbstractMethodError.h"
#include "engine/errors/MissingContextError.h"

namespace {

using namespace engine::errors;

template <class E>
void expectDefaults(const char* name, const char* message) {
    E e;
    EXPECT_EQ(e.message(), message);
    EXPECT_EQ(e.errorID(), 0);
    EXPECT_STREQ(e.name(), name);
    EXPECT_EQ(e.toString(), std::string(name) + ": " + message);
    // Read through the base reference, name() still yields the subclass's name.
    const lang::Error& base = e;  // caught as the runtime's general error
    EXPECT_STREQ(base.name(), name);
}

TEST(EngineErrors, DefaultMessagesIdsAndNames) {
    expectDefaults<AbstractClassError>("AbstractClassError", "Cannot instantiate abstract class");
    expectDefaults<AbstractMethodError>("AbstractMethodError", "Method needs to be implemented in subclass");
    expectDefaults<MissingContextError>("MissingContextError", "Engine context is missing");
}

TEST(EngineErrors, MessageAndIdCanBeGiven) {
    MissingContextError e("no GPU", 7);
    EXPECT_EQ(e.message(), "no GPU");
    EXPECT_EQ(e.errorID(), 7);
    EXPECT_THROW(throw AbstractMethodError(), lang::Error);
}

}  // namespace
