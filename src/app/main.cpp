// kelpmoor2: the game's executable. The command line is read here; everything else is the
// application's (app::Application).
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"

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
    app::Application application(options);
    return application.run();
}
