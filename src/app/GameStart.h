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

    // Makes `application` run the game: this object as its start-up hook and the engine's
    // fatal-error box as its fatal-error check. This object must outlive the application's run.
    void attach(Application& application);

    // The start-up hook: the game's hooks and log, the data root as the application directory,
    // and Main added to the native stage (which starts it).
    void operator()(Application& application);
    // Whether the engine Main made shows its fatal-error box (a damaged pack, an error escaping a
    // frame, a refused device); false before the engine exists and after stop().
    bool fatalErrorShown() const;
    // Disposes the engine Main made and lets go of the game (before the application takes its
    // runtime down).
    void stop();

    const lang::Ref<game::Main>& main() const noexcept { return main_; }

private:
    lang::Ref<game::Main> main_;
};

}  // namespace app
