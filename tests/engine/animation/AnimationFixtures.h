/*
 * A tween target whose state is plain public fields, exposed by name through a property table so
 * that tweens and the juggler can read and write them by string, plus an empty fixture class for
 * the animation tests.
 */
#pragma once
// Shared pieces of the animation tests: a tween target publishing its properties by name, and
// their fixture.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/animation/DelayedCall.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/animation/TweenSound.h"
#include "engine/events/Event.h"
#include "lang/Object.h"
#include "lang/Properties.h"

namespace animtest {

class Target : public lang::Object {
public:
    double x() const { return mX; }
    void setX(double v) { mX = v; }
    double y() const { return mY; }
    void setY(double v) { mY = v; }
    double alpha() const { return mAlpha; }
    void setAlpha(double v) { mAlpha = v; }
    double rotation() const { return mRotation; }
    void setRotation(double v) { mRotation = v; }
    double scaleX() const { return mScaleX; }
    void setScaleX(double v) { mScaleX = v; }
    double scaleY() const { return mScaleY; }
    void setScaleY(double v) { mScaleY = v; }
    double color() const { return static_cast<double>(mColor); }
    // The double is first cut to int64, which drops any fraction, and then wrapped into 32 bits:
    // 16711680.5 gives 0xFF0000, and -1 gives 0xFFFFFFFF.
    void setColor(double v) { mColor = static_cast<std::uint32_t>(static_cast<std::int64_t>(v)); }
    // Fixed and without a setter, so the table lists width with a getter only.
    double width() const { return 42.0; }
    double inPool() const { return mInPool ? 1.0 : 0.0; }

    const lang::PropertyTable* propertyTable() const override {
        // Built once on the first call and shared by every Target; "_inPool" also has only a
        // getter, which reports the flag as 1 or 0.
        static const lang::PropertyTable table(nullptr, {
            lang::property<&Target::x, &Target::setX>("x"),
            lang::property<&Target::y, &Target::setY>("y"),
            lang::property<&Target::alpha, &Target::setAlpha>("alpha"),
            lang::property<&Target::rotation, &Target::setRotation>("rotation"),
            lang::property<&Target::scaleX, &Target::setScaleX>("scaleX"),
            lang::property<&Target::scaleY, &Target::setScaleY>("scaleY"),
            lang::property<&Target::color, &Target::setColor>("color"),
            lang::property<&Target::width>("width"),
            lang::property<&Target::inPool>("_inPool"),
        });
        return &table;
    }

    // Public so that tests can check results without going through the table.
    double mX = 0, mY = 0, mAlpha = 1, mRotation = 0, mScaleX = 1, mScaleY = 1;
    std::uint32_t mColor = 0;
    bool mInPool = false;
};

// The fixture of the animation tests (pools and easings start clean through the harness).
class AnimationTest : public ::testing::Test {};

}  // namespace animtest
