/*
 * Exercises per-class property tables. Each class returns a static table that binds names to its
 * getters and setters and points at its base class's table, and lookups by name follow that chain.
 */
#include <gtest/gtest.h>

#include "lang/Properties.h"

namespace {

double gVolume = 0.5;
double volume() { return gVolume; }
void setVolume(double v) { gVolume = v; }

struct Base : lang::Object {
    double x() const { return x_; }
    void setX(double v) { x_ = v; }
    int id() const { return 42; }
    // The table is built once, on the first call. The null parent ends the chain, and the id entry
    // has only a getter.
    static const lang::PropertyTable& classProperties() {
        static const lang::PropertyTable table(nullptr, {
            lang::property<&Base::x, &Base::setX>("x"),
            lang::property<&Base::id>("id"),
        });
        return table;
    }
    const lang::PropertyTable* propertyTable() const override { return &classProperties(); }
    double x_ = 1;
};

struct Derived : Base {
    double alpha() const { return alpha_; }
    void setAlpha(double v) { alpha_ = v; }
    // Chains to Base's table, so a Derived object also finds x and id. The volume entry is bound
    // to free functions and needs no object.
    const lang::PropertyTable* propertyTable() const override {
        static const lang::PropertyTable table(&Base::classProperties(), {
            lang::property<&Derived::alpha, &Derived::setAlpha>("alpha"),
            lang::staticProperty<&volume, &setVolume>("volume"),
        });
        return &table;
    }
    double alpha_ = 1;
};

// A setter reached through Derived's table changes a Base member, and a static property is set
// with a null object. Base's own table knows nothing of Derived's entries.
TEST(Properties, LookupWalksBaseTablesAndSetsThroughTheRightClass) {
    auto d = lang::make<Derived>();
    const lang::PropertyTable* t = d->propertyTable();
    t->require("x").set(d.get(), 5);
    t->require("alpha").set(d.get(), 0.25);
    EXPECT_EQ(d->x(), 5);
    EXPECT_EQ(t->require("alpha").get(d.get()), 0.25);
    EXPECT_EQ(t->require("id").get(d.get()), 42);
    EXPECT_EQ(t->require("id").set, nullptr);  // read-only
    t->require("volume").set(nullptr, 0.75);
    EXPECT_EQ(gVolume, 0.75);
    EXPECT_FALSE(Base::classProperties().has("alpha"));
}

// require throws an ArgumentError whose message names the missing property, rather than returning
// nothing.
TEST(Properties, UnknownNameIsTheInvalidPropertyError) {
    try {
        Base::classProperties().require("scaleZ");
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid property: scaleZ");
    }
}

}  // namespace
