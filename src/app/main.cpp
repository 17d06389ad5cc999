// kelpmoor2: the game's executable. The command line is read here; everything else is the
// application's (app::Application). Until the game shell exists, the start-up creates the engine
// on the application's native stage and Stage3D with an empty root and starts it.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/EmptyRoot.h"
#include "engine/core/Engine.h"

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

    // Declared first: it must outlive the start-up hook that fills it, and go (disposed) before
    // the application takes its runtime down.
    lang::Ref<engine::core::Engine> engine;
    app::Application application(options);
    application.setStart([&engine](app::Application& app) {
        using engine::core::Engine;
        engine = lang::make<Engine>(Engine::RootClass::of<app::EmptyRoot>("EmptyRoot"), &app.nativeStage(), nullptr,
                                    app.stage3D().get());
        engine->start();
    });
    const int code = application.run();
    if (engine) engine->dispose();
    engine = nullptr;
    return code;
}
