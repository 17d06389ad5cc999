#include <gtest/gtest.h>

#include "lang/Error.h"
#include "lang/Object.h"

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

}  // namespace
