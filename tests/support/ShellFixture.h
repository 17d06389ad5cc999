#pragma once
// The game shell on the headless runtime: a temporary data directory for level packs written
// with tools/lvl, the game's hooks and log installed, stub scene classes that record their hooks,
// and the document object started on the native stage when a test asks for it. Everything the
// shell keeps in statics goes back to its start state afterwards.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Kelpmoor2.h"
#include "Main.h"
#include "host/headless/HeadlessRuntime.h"
#include "scenes/Scene.h"
#include "support/AppDirectories.h"
#include "support/TraceCapture.h"

namespace km2test {

// A scene that writes what happens to it into a shared record: "Logo()", "Logo.onInit",
// "Logo.label:onZatmeni", "Logo.musicEnded:Hudba/A", "Logo.dispose", ...
class RecordingScene : public scenes::Scene {
public:
    RecordingScene(std::string name, std::vector<std::string>& record);
    void onInit() override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void onResize() override;
    void onMusicEnded(const lang::String& name) override;
    void dispose() override;

private:
    std::vector<std::string>& record_;
};

// The four packs of `level`, empty apart from their level command, under `dataDir` ("Data").
void writeEmptyLevel(const std::filesystem::path& dataDir, const std::string& level);

// What a running game holds that a scene may leave behind: listeners anywhere (the engine
// stage's whole tree, the engine, the native stage and its document object), animatables on the
// engine's juggler (tweens, delayed calls, movies), pending runtime timers, registered sensors,
// free bytes of the engine heap, the bytes allocated (under AddressSanitizer; 0 elsewhere), and
// what a level may leave behind: the registry's base textures and the GPU resources (textures,
// buffers, programs) of the engine's context.
struct Footprint {
    std::size_t listeners = 0, animatables = 0, timers = 0, sensors = 0;
    std::uint64_t heapFreeBytes = 0, allocatedBytes = 0;
    std::size_t baseTextures = 0, gpuResources = 0;
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest();
    ~ShellTest() override;

    // The four packs of `level` (empty apart from their level command) in the data directory.
    void writeLevel(const std::string& level);
    // Registers recording scenes for every name of the scene table.
    void registerRecordingScenes();
    // Main on the native stage: preinit and init run at once.
    void startMain();
    // Main taken down as the executable does when it quits: touches cancelled, the engine
    // disposed, Main off the native stage and let go. The statics stay as they are.
    void stopMain();
    // Runs frames until `done` holds (at most `limit`); returns the frames run, or -1.
    int runUntil(const std::function<bool()>& done, int limit = 200);
    // Whether a log line ("[LOG]...") or any trace line contains `text`.
    bool logged(const std::string& text) const;
    bool traced(const std::string& text) const;
    // The text of the engine's fatal-error box, or "".
    std::string fatalText() const;
    game::Kelpmoor2* root() const;
    Footprint footprint() const;

    km2test::TraceCapture trace;
    host::headless::HeadlessRuntime runtime;
    AppDirectories dir;
    lang::Ref<game::Main> main;
    std::vector<std::string> record;
};

}  // namespace km2test
