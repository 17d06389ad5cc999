/*
 * Runs the whole game under test, on the headless runtime or, after useWindow, on an SDL window,
 * while this object is installed as the shell probe whose lines land in records_. boot prepares
 * the level set, starts the game, steps until a first scene exists and then loads the scene under
 * test; restart replays a process start. Every wait and gesture advances the game in whole 1/60 s
 * steps: a touch is enqueued on the engine's touch processor and followed by one step, and waits
 * scan records_ for label lines or poll the current scene. useWindow must come before boot, which
 * checks it to choose the stage the game joins.
 */
#include "support/Playthrough.h"

#include <cmath>
#include <sstream>
#include <string>

#include "Kelpmoor2.h"
#include "States.h"
#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "host/Runtime.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/filesystem/File.h"
#include "host/gl/EglPlatform.h"
#include "host/headless/CapturingGlPlatform.h"
#include "host/sdl/SdlRuntime.h"
#include "lang/Random.h"
#include "scenes/SceneTable.h"
#include "support/Statics.h"

namespace km2test {

using core::Global;

namespace {
// Seconds to steps: a limit of 2.0 s means lround(2.0 / kFrame) = 120 steps.
constexpr double kFrame = 1.0 / 60.0;

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
// Whether a record line is the label `label` of any movie (or of a fade).
bool isLabel(const std::string& line, const std::string& label) {
    // The suffix includes the opening quote and closing bracket, so label "Go" matches a line
    // ending , "Go") but not one ending , "XGo") or , "GoOn").
    return startsWith(line, "label(") && endsWith(line, ", \"" + label + "\")");
}
}  // namespace

Playthrough::Playthrough() {
    // Every playthrough starts with the same seed, 1, so random draws repeat from run to run.
    core::ShellProbe::install(this);
    seed(1);
}

Playthrough::~Playthrough() {
    // The running scene leaves as in the game, while the display tree is still whole.
    if (Global::currentScene) Global::instance().unloadScene();
    core::ShellProbe::install(nullptr);
    if (window_) {
        // The game goes as the fixture would take it down, but from the window's stage and while
        // the window and its context still live.
        stopMain();
        resetStatics();
        window_.reset();
        // useWindow made the window current; the headless runtime becomes current again once the
        // window is gone.
        host::Runtime::setCurrent(&runtime);
    }
}

std::string Playthrough::levelSetRoot() {
#ifdef KM2_LEVELSET_DIR
    // Set at build time; without it the result is empty and boot and restart fail their first
    // assertion.
    return KM2_LEVELSET_DIR;
#else
    return std::string();
#endif
}

void Playthrough::seed(std::uint64_t value) {
    lang::seedRandom(value);
    display::TimelineMovie::sRandom = &lang::random;
}

void Playthrough::record(const std::string& line) { records_.push_back(line); }

void Playthrough::boot(const std::string& sceneName, const std::string& arrival, Progress progress) {
    ASSERT_FALSE(levelSetRoot().empty()) << "no level set in this build";
    host::filesystem::File::setApplicationDirectory(levelSetRoot());
    if (sceneName != "Logo") {
        // The logo only stands in: the game goes on to the scene under test at once.
        game::Kelpmoor2::registerScene("Logo", [] { return lang::make<scenes::Scene>("Logo"); });
    }
    scenes::registerSceneClasses();
    // With a window, Main is made here and added to the window's stage; otherwise startMain is
    // used.
    if (window_) {
        main = lang::make<game::Main>();
        window_->stage().addChild(main);
    } else {
        startMain();
    }
    // Up to 600 steps, 10 s of game time, for any first scene to appear.
    for (int frame = 0; frame < 600 && !Global::currentScene; ++frame) step();
    ASSERT_TRUE(Global::currentScene) << "the game did not start";
    // The progress is written only once a scene exists, after the game's own start.
    game::States::resumeLevel = progress.resumeLevel;
    game::States::maxLevel = progress.maxLevel;
    if (sceneName == "Logo") return;
    // Cleared so records hold only what follows the load of the scene under test.
    clearRecords();
    // An empty arrival gives a default lang::String rather than one built from the text.
    Global::instance().lastScenePosition = arrival.empty() ? lang::String() : lang::String(arrival);
    Global::instance().loadScene(sceneName);
    ASSERT_TRUE(untilScene(sceneName)) << dump();
}

void Playthrough::restart() {
    ASSERT_FALSE(levelSetRoot().empty()) << "no level set in this build";
    // The quit: fingers still down go with the old engine; the scene leaves while the display
    // tree is whole.
    fingers_.clear();
    if (Global::currentScene) Global::instance().unloadScene();
    stopMain();
    // The new process: every static at its start, then what the fixture installs around the game.
    resetStatics();
    trace.clear();
    trace.attach();
    host::Runtime::setCurrent(&runtime);
    dir.install();
    host::filesystem::File::setApplicationDirectory(levelSetRoot());
    Global::installHooks();
    core::ShellProbe::install(this);
    seed(1);
    records_.clear();
    // The start: no stand-ins, the logo as the executable shows it.
    scenes::registerSceneClasses();
    startMain();
    // The failure message carries both the records and the captured trace.
    ASSERT_TRUE(untilScene("Logo")) << "the game did not start again\n" << dump() << trace.text();
}

bool Playthrough::useGl(std::string* why) {
    // Without EGL nothing changes and the reason goes to why.
    if (!host::gl::EglPlatform::available(why)) return false;
    frame_ = std::make_shared<host::headless::CapturedFrame>();
    runtime.stage().stage3Ds()[0]->setDeviceFactory(host::headless::CapturingGlPlatform::headlessFactory(frame_));
    return true;
}

bool Playthrough::useWindow(std::string* why) {
    host::sdl::SdlRuntime::Options options;
    options.width = runtime.stage().stageWidth();
    options.height = runtime.stage().stageHeight();
    options.title = "Kelpmoor 2 playthrough";
    options.steppedClock = true;
    std::string error;
    window_ = host::sdl::SdlRuntime::create(options, &error);
    if (!window_) {
        if (why) *why = error;
        return false;
    }
    // A window of another size is dropped, with why set to, for example, "the window came out 800
    // x 600 pixels, not 1024 x 768".
    if (window_->stage().stageWidth() != options.width || window_->stage().stageHeight() != options.height) {
        if (why) {
            *why = "the window came out " + std::to_string(window_->stage().stageWidth()) + " x " +
                   std::to_string(window_->stage().stageHeight()) + " pixels, not " + std::to_string(options.width) +
                   " x " + std::to_string(options.height);
        }
        window_.reset();
        return false;
    }
    // Made current only once the size matched; a failure leaves the headless runtime current.
    host::Runtime::setCurrent(window_.get());
    return true;
}

void Playthrough::step() {
    // Both take the frame period from the stage's frame rate (60), so both clocks read the same.
    if (window_) {
        window_->step();
    } else {
        runtime.runFrames(1);
    }
}

lang::Ref<host::display::BitmapData> Playthrough::screenshot() {
    // Without a window: a stage-sized bitmap filled with 0xFF000000u, painted from the captured GL
    // frame only after useGl succeeded, otherwise left as the fill.
    if (window_) return window_->screenshot();
    auto picture = lang::make<host::display::BitmapData>(static_cast<std::int32_t>(runtime.stage().stageWidth()),
                                                         static_cast<std::int32_t>(runtime.stage().stageHeight()),
                                                         false, 0xFF000000u);
    if (frame_) frame_->paint(*picture);
    return picture;
}

lang::Ref<host::display::BitmapData> Playthrough::drawnNow() {
    // Renders the engine now, so the picture need not wait for the next step.
    engine::core::Engine::current()->render();
    return screenshot();
}

void Playthrough::advance(double seconds) {
    // At least one step: advance(0) steps once, advance(0.02) gives lround(1.2) = 1, advance(0.5)
    // gives 30.
    const auto frames = std::max<long>(1, std::lround(seconds / kFrame));
    for (long i = 0; i < frames; ++i) step();
}

bool Playthrough::until(const std::string& label, double limit) {
    // Only records added after the call count, checked after each step; a label recorded earlier
    // is not found here (reached looks back as well).
    std::size_t seen = records_.size();
    const auto frames = std::lround(limit / kFrame);
    for (long i = 0; i < frames; ++i) {
        step();
        for (; seen < records_.size(); ++seen) {
            if (isLabel(records_[seen], label)) return true;
        }
    }
    return false;
}

bool Playthrough::reached(const std::string& label, double limit) {
    // The whole record first, so a label seen before the call returns at once without a step.
    for (const std::string& line : records_) {
        if (isLabel(line, label)) return true;
    }
    return until(label, limit);
}

bool Playthrough::settled(const std::string& label, double limit) {
    std::size_t from = records_.size();
    // Scans back for the latest startScene( line; with none, from stays at the end and only new
    // records count.
    for (std::size_t i = records_.size(); i-- > 0;) {
        if (startsWith(records_[i], "startScene(")) {
            from = i;
            break;
        }
    }
    for (std::size_t i = from; i < records_.size(); ++i) {
        if (isLabel(records_[i], label)) return true;
    }
    return until(label, limit);
}

std::int32_t Playthrough::frameOf(const lang::Ref<display::TimelineMovie>& movie) {
    return movie ? movie->currentFrame() : -1;
}

bool Playthrough::untilScene(const std::string& sceneName, double limit) {
    auto running = [&] {
        // Running means the named class is current and no scene load is in progress.
        return Global::currentScene && Global::currentScene->className() == sceneName && !Global::isLoadingScene;
    };
    const auto frames = std::lround(limit / kFrame);
    // Checked before each step, so a scene already running costs no step.
    for (long i = 0; i < frames && !running(); ++i) step();
    return running();
}

void Playthrough::fadeEnd() {
    auto* juggler = engine::core::Engine::currentJuggler();
    engine::display::Quad* quad = Global::instance().qZatmivacka.get();
    // Steps while the juggler still tweens the fade quad, at most 1800 steps (30 s), then once
    // more; with no juggler or quad only that final step is taken.
    for (int i = 0; i < 60 * 30 && juggler && quad && juggler->containsTweens(quad); ++i) step();
    step();
}

host::geom::Point Playthrough::stagePoint(const std::string& sensorName, double x, double y) {
    display::ISensor* sensor = Global::instance().getSensor(sensorName);
    // A missing sensor fails the test, but the default point is still returned so the caller goes
    // on.
    EXPECT_TRUE(sensor) << "no sensor " << sensorName;
    if (!sensor) return {};
    engine::display::DisplayObject& object = sensor->sensorObject();
    // The rectangle's own space: the sensor quad is sized by scale, so undo it for the point.
    host::geom::Point local(x / object.scaleX(), y / object.scaleY());
    host::geom::Point global;
    // With scaleX 2, an x of 10 becomes local 5, which localToGlobal scales back by 2 along with
    // any parent transforms.
    object.localToGlobal(local, global);
    return global;
}

host::geom::Point Playthrough::centreOf(const std::string& sensorName) {
    display::ISensor* sensor = Global::instance().getSensor(sensorName);
    EXPECT_TRUE(sensor) << "no sensor " << sensorName;
    if (!sensor) return {};
    return stagePoint(sensorName, sensor->sensorWidth() / 2, sensor->sensorHeight() / 2);
}

void Playthrough::touch(std::int32_t id, const char* phase, const host::geom::Point& at) {
    engine::core::Engine* engine = engine::core::Engine::current();
    // ASSERT_TRUE returns from touch without enqueuing or stepping when there is no engine or
    // processor.
    ASSERT_TRUE(engine && engine->touchProcessor());
    // Each touch is followed by one step, so the phases of one finger land on separate frames.
    engine->touchProcessor()->enqueue(id, phase, at.x, at.y);
    step();
}

namespace {
// The object the real hit test finds at a stage point, walked up to a sensor when it is part of
// one.
display::ISensor* sensorHitAt(const host::geom::Point& at) {
    engine::core::Engine* engine = engine::core::Engine::current();
    if (!engine) return nullptr;
    // hitTest is called with true; from the object hit, the walk climbs parents and returns the
    // first that is an ISensor, or null past the root.
    for (engine::display::DisplayObject* o = engine->stage()->hitTest(at, true); o; o = o->parent()) {
        if (auto* sensor = dynamic_cast<display::ISensor*>(o)) return sensor;
    }
    return nullptr;
}
}  // namespace

void Playthrough::tapAt(const std::string& sensorName, double x, double y) {
    const host::geom::Point at = stagePoint(sensorName, x, y);
    display::ISensor* hit = sensorHitAt(at);
    // Fails when another object covers the point, so a tap never reaches a sensor the player could
    // not touch.
    ASSERT_TRUE(hit && hit == Global::instance().getSensor(sensorName))
        << "a touch at (" << at.x << ", " << at.y << ") hits " << (hit ? hit->sensorName().str() : "no sensor")
        << ", not " << sensorName;
    // Every gesture takes a new id from nextTouchId_, and restart does not reset it, so ids are
    // not reused within one playthrough.
    const std::int32_t id = nextTouchId_++;
    touch(id, engine::events::TouchPhase::BEGAN, at);
    touch(id, engine::events::TouchPhase::ENDED, at);
}

void Playthrough::tap(const std::string& sensorName) {
    display::ISensor* sensor = Global::instance().getSensor(sensorName);
    ASSERT_TRUE(sensor) << "no sensor " << sensorName;
    tapAt(sensorName, sensor->sensorWidth() / 2, sensor->sensorHeight() / 2);
}

void Playthrough::drag(const std::string& from, const std::string& to, int steps) {
    // Only the start is hit-tested; the end point is the target sensor's centre, whatever covers
    // it.
    const host::geom::Point a = centreOf(from), b = centreOf(to);
    display::ISensor* hit = sensorHitAt(a);
    ASSERT_TRUE(hit && hit == Global::instance().getSensor(from)) << "the drag does not start on " << from;
    const std::int32_t id = nextTouchId_++;
    touch(id, engine::events::TouchPhase::BEGAN, a);
    // With steps 4 the moves go to 25, 50, 75 and 100 percent of the way; with steps 0 only begin
    // and end at b are sent.
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        touch(id, engine::events::TouchPhase::MOVED, host::geom::Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
    }
    touch(id, engine::events::TouchPhase::ENDED, b);
}

std::int32_t Playthrough::pressAt(const std::string& sensorName, double x, double y) {
    const host::geom::Point at = stagePoint(sensorName, x, y);
    display::ISensor* hit = sensorHitAt(at);
    // EXPECT rather than ASSERT: a press off target fails the test but still goes down.
    EXPECT_TRUE(hit && hit == Global::instance().getSensor(sensorName))
        << "a press at (" << at.x << ", " << at.y << ") hits " << (hit ? hit->sensorName().str() : "no sensor")
        << ", not " << sensorName;
    const std::int32_t id = nextTouchId_++;
    // Stored so moveBy and release find the finger and its last position.
    fingers_[id] = at;
    touch(id, engine::events::TouchPhase::BEGAN, at);
    return id;
}

std::int32_t Playthrough::press(const std::string& sensorName) {
    display::ISensor* sensor = Global::instance().getSensor(sensorName);
    EXPECT_TRUE(sensor) << "no sensor " << sensorName;
    if (!sensor) return -1;
    return pressAt(sensorName, sensor->sensorWidth() / 2, sensor->sensorHeight() / 2);
}

std::vector<std::int32_t> Playthrough::pressAll(const std::vector<std::string>& sensors) {
    std::vector<std::int32_t> ids;
    // All fingers begin in the same frame: each is enqueued without a step and one step follows
    // them all. None of them is hit-tested.
    engine::core::Engine* engine = engine::core::Engine::current();
    EXPECT_TRUE(engine && engine->touchProcessor());
    if (!engine || !engine->touchProcessor()) return ids;
    for (const std::string& name : sensors) {
        const host::geom::Point at = centreOf(name);
        const std::int32_t id = nextTouchId_++;
        fingers_[id] = at;
        engine->touchProcessor()->enqueue(id, engine::events::TouchPhase::BEGAN, at.x, at.y);
        ids.push_back(id);
    }
    step();
    return ids;
}

void Playthrough::moveBy(std::int32_t finger, double dx, double dy, int steps) {
    auto it = fingers_.find(finger);
    ASSERT_TRUE(it != fingers_.end()) << "no finger " << finger << " is down";
    // Moves are relative to the finger's last stored position, updated each step: from (100, 50)
    // with dx 30 and 3 steps it goes to x 110, 120, 130.
    const host::geom::Point from = it->second;
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        it->second = host::geom::Point(from.x + dx * t, from.y + dy * t);
        touch(finger, engine::events::TouchPhase::MOVED, it->second);
    }
}

void Playthrough::release(std::int32_t finger) {
    auto it = fingers_.find(finger);
    ASSERT_TRUE(it != fingers_.end()) << "no finger " << finger << " is down";
    const host::geom::Point at = it->second;
    // Erased before the end is sent; the end lands at the last stored position.
    fingers_.erase(it);
    touch(finger, engine::events::TouchPhase::ENDED, at);
}

std::vector<std::string> Playthrough::enabledSensors() const {
    std::vector<std::string> names;
    for (const auto& object : Global::mSensors) {
        auto* sensor = dynamic_cast<display::ISensor*>(object.get());
        // The sensor named BG is left out; the order follows Global::mSensors.
        if (sensor && sensor->enabled() && sensor->sensorName() != "BG") names.push_back(sensor->sensorName().str());
    }
    return names;
}

bool Playthrough::enabled(const std::string& sensorName) const {
    display::ISensor* sensor = Global::instance().getSensor(sensorName);
    return sensor && sensor->enabled();
}

bool Playthrough::heard(const std::string& line) const { return indexOf(line) >= 0; }

int Playthrough::indexOf(const std::string& line, int from) const {
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < records_.size(); ++i) {
        if (records_[i] == line) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> Playthrough::calls(const std::string& name) const {
    std::vector<std::string> lines;
    for (const std::string& line : records_) {
        // Matching name plus "(" keeps tap from matching lines of tapAt.
        if (startsWith(line, name + "(")) lines.push_back(line);
    }
    return lines;
}

std::string Playthrough::dump() const {
    std::ostringstream out;
    for (const std::string& line : records_) out << "  " << line << "\n";
    return out.str();
}

std::int32_t Playthrough::pressFinger(const std::string& sensorName) {
    const host::geom::Point at = centreOf(sensorName);
    display::ISensor* hit = sensorHitAt(at);
    EXPECT_TRUE(hit && hit == Global::instance().getSensor(sensorName)) << "the finger does not land on " << sensorName;
    // Fingers from pressFinger and pressFingerAt are not kept in fingers_, so moveBy and release
    // reject them; moveFinger and liftFinger take explicit points instead.
    const std::int32_t id = nextTouchId_++;
    touch(id, engine::events::TouchPhase::BEGAN, at);
    return id;
}

void Playthrough::moveFinger(std::int32_t finger, const host::geom::Point& to) {
    touch(finger, engine::events::TouchPhase::MOVED, to);
}

void Playthrough::liftFinger(std::int32_t finger, const host::geom::Point& at) {
    touch(finger, engine::events::TouchPhase::ENDED, at);
}

std::int32_t Playthrough::pressFingerAt(const host::geom::Point& at) {
    const std::int32_t id = nextTouchId_++;
    touch(id, engine::events::TouchPhase::BEGAN, at);
    return id;
}

void Playthrough::dragTo(const std::string& from, const host::geom::Point& to, int steps) {
    const host::geom::Point a = centreOf(from);
    // pressFinger finds the centre again and checks the hit; the last move already reaches to,
    // where the finger lifts.
    const std::int32_t id = pressFinger(from);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        moveFinger(id, host::geom::Point(a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t));
    }
    liftFinger(id, to);
}

}  // namespace km2test
