// kelpmoor2: the game's executable. The command line is read here; the level data is looked for
// under the data root; everything else is the application's (app::Application), which runs the
// game's document object (app::GameStart).
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/GameStart.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    app::CommandLine::Options options;
    std::string error;
    if (!app::CommandLine::parse(args, options, error)) {
        std::fprintf(stderr, "kelpmoor2: %s\n%s", error.c_str(), app::CommandLine::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(app::CommandLine::usage(), stdout);
        return 0;
    }
    const std::string missing = app::GameStart::missingLevelData(options.dataDirectory);
    if (!missing.empty()) {
        std::fprintf(stderr,
                     "kelpmoor2: no level data: %s does not exist\n"
                     "kelpmoor2: give the folder that holds Data/ with --data DIR\n",
                     missing.c_str());
        return 2;
    }

    // Declared first: it must outlive the start-up hook that fills it, and stop (its engine
    // disposed) before the application takes its runtime down.
    app::GameStart game;
    app::Application application(options);
    game.attach(application);
    const int code = application.run();
    game.stop();
    return code;
}
