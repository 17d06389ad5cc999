/*
 * The constructor makes the fixture's headless runtime current and installs the game's hooks.
 * startMain and stopMain put Main on and take it off the native stage, and the destructor stops
 * Main before it resets the statics. Recording scenes append to the fixture's shared record
 * vector, which registerRecordingScenes wires into the scene table. The query helpers read the
 * captured trace, the engine's fatal-error overlay and a Footprint of what the running game holds.
 */
#include "support/ShellFixture.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The AddressSanitizer runtime's count of the bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "engine/utils/memory/Memory.h"

#include "core/Assets.h"
#include "core/Global.h"
#include "host/display3D/Context3D.h"
#include "engine/core/Engine.h"
#include "engine/events/TouchProcessor.h"
#include "host/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/text/TextField.h"
#include "lang/Gcc12Quirks.h"
#include "lvl/LevelWriter.h"
#include "support/Statics.h"

namespace km2test {

// The record is held by reference, so the vector must outlive every scene made from it;
// construction itself is logged as "()" after the class name.
RecordingScene::RecordingScene(std::string name, std::vector<std::string>& record)
    : scenes::Scene(std::move(name)), record_(record) {
    record_.push_back(className() + "()");
}

void RecordingScene::onInit() {
    record_.push_back(className() + ".onInit");
}

// With no movie the line ends at the label; with one, "@" and the movie's name follow.
void RecordingScene::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
    KM2_GCC12_QUIET_RESTRICT_BEGIN
    record_.push_back(className() + ".label:" + label.str() + (anim ? "@" + anim->name().str() : ""));
    KM2_GCC12_QUIET_END
}

void RecordingScene::onAddNamedObject(engine::display::DisplayObject* object) {
    record_.push_back(className() + ".named:" + (object ? object->name().str() : "null"));
}

void RecordingScene::onResize() {
    record_.push_back(className() + ".onResize");
}

void RecordingScene::onMusicEnded(const lang::String& name) {
    record_.push_back(className() + ".musicEnded:" + name.str());
}

// The line is written before the base dispose runs, so it precedes anything that base dispose
// records.
void RecordingScene::dispose() {
    record_.push_back(className() + ".dispose");
    scenes::Scene::dispose();
}

// The runtime is a member and is built before this body runs, so it can be made current here ahead
// of the hooks.
ShellTest::ShellTest() {
    host::Runtime::setCurrent(&runtime);
    core::Global::installHooks();
}

// Main goes first, so the engine is disposed before the statics it may touch are reset.
ShellTest::~ShellTest() {
    stopMain();
    // The shell's statics refer to the runtime: they go while it still lives.
    resetStatics();
}

// Returns at once when Main is not running, so a second call, or the destructor after an explicit
// stop, does nothing.
void ShellTest::stopMain() {
    if (!main) return;
    // Touches still known to the engine end while the display tree is whole, not from inside
    // its disposal.
    if (main->mEngine && main->mEngine->touchProcessor()) main->mEngine->touchProcessor()->cancelTouches();
    // mEngine is cleared after dispose, so fatalText and footprint see no engine afterwards.
    if (main->mEngine) main->mEngine->dispose();
    main->mEngine = nullptr;
    // Off whichever native stage it is on: the fixture's runtime or a window's.
    if (main->parent()) main->parent()->removeChild(main);
    main = nullptr;
}

void writeEmptyLevel(const std::filesystem::path& dataDir, const std::string& level) {
    // Four files per level, _A and _B, each at the data root and under rgba/; level "Les" gives
    // rgba/Les_A.lvl, rgba/Les_B.lvl, Les_A.lvl and Les_B.lvl.
    for (const std::string& pack : {"rgba/" + level + "_A", "rgba/" + level + "_B", level + "_A", level + "_B"}) {
        lvl::LevelWriter().useLevel(level).end().save(dataDir / (pack + ".lvl"));
    }
}

void ShellTest::writeLevel(const std::string& level) {
    writeEmptyLevel(dir.dataDir(), level);
}

void ShellTest::registerRecordingScenes() {
    for (const std::string& name : game::Kelpmoor2::sceneNames()) {
        // The factory keeps the fixture by this and the name by value, so it must not run after
        // the fixture is gone.
        game::Kelpmoor2::registerScene(name, [this, name] { return lang::make<RecordingScene>(name, record); });
    }
}

void ShellTest::startMain() {
    main = lang::make<game::Main>();
    runtime.stage().addChild(main);
}

// done is checked before each frame, so a condition already true returns 0, and a return of k
// means it held after k frames. When it never holds, limit + 1 frames run, the last one unchecked,
// and -1 comes back.
int ShellTest::runUntil(const std::function<bool()>& done, int limit) {
    for (int frames = 0; frames <= limit; ++frames) {
        if (done()) return frames;
        runtime.runFrames(1);
    }
    return -1;
}

// rfind at position 0 is a prefix test: only lines that start with "[LOG]" count.
bool ShellTest::logged(const std::string& text) const {
    for (const auto& line : trace.lines())
        if (line.rfind("[LOG]", 0) == 0 && line.find(text) != std::string::npos) return true;
    return false;
}

bool ShellTest::traced(const std::string& text) const {
    for (const auto& line : trace.lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::string ShellTest::fatalText() const {
    if (!main || !main->mEngine) return "";
    host::display::Sprite* overlay = main->mEngine->nativeOverlay();
    // The error box is taken to be the overlay's last child; an overlay off the stage or without
    // children gives "".
    if (!overlay || !overlay->parent() || overlay->numChildren() == 0) return "";
    auto* box = dynamic_cast<host::text::TextField*>(overlay->getChildAt(overlay->numChildren() - 1).get());
    return box ? box->text() : "";
}

namespace {

// Counts the listeners on the object and, recursively, on every descendant.
std::size_t treeListeners(engine::display::DisplayObject& object) {
    std::size_t n = object.numEventListeners();
    if (auto* container = dynamic_cast<engine::display::DisplayObjectContainer*>(&object))
        for (std::int32_t i = 0; i < container->numChildren(); ++i) n += treeListeners(*container->getChildAt(i));
    return n;
}

}  // namespace

// Each count gathers from several places: listeners sum the native stage, Main, the engine and the
// engine stage's whole tree. Engine-side counts are taken only while Main and its engine exist, so
// after stopMain only timers, sensors, textures and heap fields stay meaningful.
Footprint ShellTest::footprint() const {
    Footprint f;
    f.listeners = runtime.stage().numEventListeners();
    if (main) {
        f.listeners += main->numEventListeners();
        if (engine::core::Engine* engine = main->mEngine.get()) {
            f.listeners += engine->numEventListeners() + treeListeners(*engine->stage());
            // Juggler entries whose object is empty are skipped, so only live animatables count.
            for (const auto& entry : engine->juggler()->objects()) f.animatables += entry.object ? 1 : 0;
            if (engine->context()) f.gpuResources = engine->context()->liveResources();
        }
    }
    f.timers = runtime.pendingTimers();
    f.sensors = core::Global::mSensors.size();
    f.baseTextures = core::Assets::mBaseTextures.size();
    // The free bytes are the sum of the engine heap's free area lengths.
    for (std::uint32_t length : engine::utils::memory::Memory::freeAreaLengths()) f.heapFreeBytes += length;
#if defined(__SANITIZE_ADDRESS__)
    f.allocatedBytes = __sanitizer_get_current_allocated_bytes();
#endif
    return f;
}

game::Kelpmoor2* ShellTest::root() const {
    // Null until Global has an instance; otherwise the instance's kelpmoorRoot, which may itself
    // be null.
    return core::Global::hasInstance() ? core::Global::instance().kelpmoorRoot.get() : nullptr;
}

}  // namespace km2test
