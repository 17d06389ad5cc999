#include "HeadlessGame.h"

#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "Kelpmoor2.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameHooks.h"
#include "host/display/Stage.h"
#include "host/filesystem/File.h"

namespace km2bench {

double RealClockRuntime::now() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

std::filesystem::path temporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "km2bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void tearDownGame(lang::Ref<game::Main>& main, host::headless::HeadlessRuntime& runtime) {
    if (main && main->mEngine) main->mEngine->dispose();
    if (main) runtime.stage().removeChild(main);
    main = nullptr;
    core::Assets::resetForTests();
    core::Global::reset();
    game::Kelpmoor2::resetForTests();
    engine::core::GameHooks::install(nullptr);
    engine::core::EngineContext::reset();
    host::Runtime::setCurrent(nullptr);
    host::filesystem::File::resetForTests();
}

}  // namespace km2bench
