// The main of every test binary: GoogleTest with clean statics around each test. resetStatics
// comes from the Statics file of the binary's highest layer (StaticsLang.cpp ... StaticsGame.cpp);
// above lang (KM2_TEST_LAYER_HOST, _ENGINE, _EXTENSION, _GAME, _TOOLS) the process also gets a
// storage directory of its own.

#include <gtest/gtest.h>

#include "support/Statics.h"
#if defined(KM2_TEST_LAYER_HOST) || defined(KM2_TEST_LAYER_ENGINE) || defined(KM2_TEST_LAYER_EXTENSION) || \
    defined(KM2_TEST_LAYER_GAME) || defined(KM2_TEST_LAYER_TOOLS)
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "support/TemporaryDirectory.h"
#define KM2_TEST_PRIVATE_STORAGE 1
#endif

namespace km2test {

#if defined(KM2_TEST_PRIVATE_STORAGE)
namespace {
// The default storage directory ($XDG_DATA_HOME/kelpmoor2) of this process: a temporary one, so
// that nothing a test saves reaches the user's own files or another test.
std::unique_ptr<TemporaryDirectory>& privateDataHome() {
    static std::unique_ptr<TemporaryDirectory> dir;
    return dir;
}

void emptyPrivateDataHome() {
    if (!privateDataHome()) return;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(privateDataHome()->path(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}
}  // namespace
#endif

namespace {

// Runs around each test, outside its fixture's construction and destruction.
class CleanStatics : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
#if defined(KM2_TEST_PRIVATE_STORAGE)
        emptyPrivateDataHome();
#endif
        resetStatics();
    }
    void OnTestEnd(const testing::TestInfo&) override { resetStatics(); }
};

}  // namespace

}  // namespace km2test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#if defined(KM2_TEST_PRIVATE_STORAGE)
    km2test::privateDataHome() = std::make_unique<km2test::TemporaryDirectory>();
    setenv("XDG_DATA_HOME", km2test::privateDataHome()->path().c_str(), 1);
#endif
    testing::UnitTest::GetInstance()->listeners().Append(new km2test::CleanStatics);
    const int result = RUN_ALL_TESTS();
#if defined(KM2_TEST_PRIVATE_STORAGE)
    km2test::privateDataHome().reset();
#endif
    return result;
}
