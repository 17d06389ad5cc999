// The main of every test binary: GoogleTest with clean statics around each test. It is compiled
// once per layer (KM2_TEST_LAYER_HOST, _ENGINE, _EXTENSION, _GAME, _TOOLS), so that resetStatics calls
// the resetForTests of exactly the layers the binary links, from lang up.

#include <gtest/gtest.h>

#include "lang/resetForTests.h"
#include "support/Statics.h"
#if defined(KM2_TEST_LAYER_HOST) || defined(KM2_TEST_LAYER_ENGINE) || defined(KM2_TEST_LAYER_EXTENSION) || \
    defined(KM2_TEST_LAYER_GAME) || defined(KM2_TEST_LAYER_TOOLS)
#include "host/resetForTests.h"
#endif
#if defined(KM2_TEST_LAYER_ENGINE) || defined(KM2_TEST_LAYER_GAME)
#include "engine/resetForTests.h"
#endif
#if defined(KM2_TEST_LAYER_EXTENSION) || defined(KM2_TEST_LAYER_GAME)
#include "net/zorovovirezud/ANETolvaneIOS/resetForTests.h"
#endif
#if defined(KM2_TEST_LAYER_GAME)
#include "resetForTests.h"
#endif

namespace km2test {

void resetStatics() {
    lang::resetForTests();
#if defined(KM2_TEST_LAYER_HOST) || defined(KM2_TEST_LAYER_ENGINE) || defined(KM2_TEST_LAYER_EXTENSION) || \
    defined(KM2_TEST_LAYER_GAME) || defined(KM2_TEST_LAYER_TOOLS)
    host::resetForTests();
#endif
#if defined(KM2_TEST_LAYER_ENGINE) || defined(KM2_TEST_LAYER_GAME)
    engine::resetForTests();
#endif
#if defined(KM2_TEST_LAYER_EXTENSION) || defined(KM2_TEST_LAYER_GAME)
    net::zorovovirezud::ANETolvaneIOS::resetForTests();
#endif
#if defined(KM2_TEST_LAYER_GAME)
    game::resetForTests();
#endif
}

namespace {

// Runs around each test, outside its fixture's construction and destruction.
class CleanStatics : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { resetStatics(); }
    void OnTestEnd(const testing::TestInfo&) override { resetStatics(); }
};

}  // namespace

}  // namespace km2test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new km2test::CleanStatics);
    return RUN_ALL_TESTS();
}
