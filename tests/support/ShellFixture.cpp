#include "support/ShellFixture.h"

#include "core/Global.h"
#include "host/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/text/TextField.h"
#include "lvl/LevelWriter.h"
#include "support/Statics.h"

namespace km2test {

RecordingScene::RecordingScene(std::string name, std::vector<std::string>& record)
    : scenes::Scene(std::move(name)), record_(record) {
    record_.push_back(className() + "()");
}

void RecordingScene::onInit() {
    record_.push_back(className() + ".onInit");
}

void RecordingScene::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    record_.push_back(className() + ".label:" + label.str() + (anim ? "@" + anim->name().str() : ""));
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

void RecordingScene::dispose() {
    record_.push_back(className() + ".dispose");
    scenes::Scene::dispose();
}

ShellTest::ShellTest() {
    host::Runtime::setCurrent(&runtime);
    core::Global::installHooks();
}

ShellTest::~ShellTest() {
    if (main) {
        if (main->mEngine) main->mEngine->dispose();
        main->mEngine = nullptr;
        if (main->parent()) runtime.stage().removeChild(main);
        main = nullptr;
    }
    // The shell's statics refer to the runtime: they go while it still lives.
    resetStatics();
}

void writeEmptyLevel(const std::filesystem::path& dataDir, const std::string& level) {
    for (const std::string& pack : {"rgba/" + level + "_A", "rgba/" + level + "_B", level + "_A", level + "_B"}) {
        lvl::LevelWriter().useLevel(level).end().save(dataDir / (pack + ".lvl"));
    }
}

void ShellTest::writeLevel(const std::string& level) {
    writeEmptyLevel(dir.dataDir(), level);
}

void ShellTest::registerRecordingScenes() {
    for (const std::string& name : game::Kelpmoor2::sceneNames()) {
        game::Kelpmoor2::registerScene(name, [this, name] { return lang::make<RecordingScene>(name, record); });
    }
}

void ShellTest::startMain() {
    main = lang::make<game::Main>();
    runtime.stage().addChild(main);
}

int ShellTest::runUntil(const std::function<bool()>& done, int limit) {
    for (int frames = 0; frames <= limit; ++frames) {
        if (done()) return frames;
        runtime.runFrames(1);
    }
    return -1;
}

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
    if (!overlay || !overlay->parent() || overlay->numChildren() == 0) return "";
    auto* box = dynamic_cast<host::text::TextField*>(overlay->getChildAt(overlay->numChildren() - 1).get());
    return box ? box->text() : "";
}

game::Kelpmoor2* ShellTest::root() const {
    return core::Global::hasInstance() ? core::Global::instance().kelpmoorRoot.get() : nullptr;
}

}  // namespace km2test
