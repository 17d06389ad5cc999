#pragma once
// What kelpmoor2 runs: the game's document object on the application's native stage, from the
// level data under the data root.
//
// The data root is --data, or the working directory; its Data/ folder must hold the packs of
// the shared level, which the game reads first. Without them the game cannot start: the start
// says which file it looked for, and the application ends with status 2 before anything opens.

#include <string>

#include "Main.h"
#include "app/Application.h"
#include "lang/Object.h"

namespace app {

class GameStart {
public:
    // The first pack the game reads, relative to the data root.
    static constexpr const char* kFirstPack = "Data/rgba/Univerzal_A.lvl";

    // The pack file that is missing under `dataRoot` ("" for the working directory), or "" when
    // the level data is there.
    static std::string missingLevelData(const std::string& dataRoot);

    // The start-up hook: the game's hooks and log, the data root as the application directory,
    // and Main added to the native stage (which starts it).
    void operator()(Application& application);
    // Disposes the engine Main made and lets go of the game (before the application takes its
    // runtime down).
    void stop();

    const lang::Ref<game::Main>& main() const noexcept { return main_; }

private:
    lang::Ref<game::Main> main_;
};

}  // namespace app
