#pragma once
// Playthrough tests: the whole game on the headless runtime with the synthetic level set, driven
// by touches and time, observed through what the scenes ask of the shell.
//
//   class LogoPlay : public km2test::Playthrough {};
//   TEST_F(LogoPlay, FirstStart) {
//       boot("Logo");                               // the game starts as it does for a player
//       advance(1.7);                               // seconds of 60 fps frames
//       ASSERT_TRUE(until("Logo"));                 // runs until the scene gets the label
//       tap("Logo");                                // a finger on the sensor named "Logo"
//       ASSERT_TRUE(until("LogoPryc"));
//       EXPECT_TRUE(heard(R"(zatmeni(true, 0.9, "Intro", "Logo", false))"));
//       ASSERT_TRUE(untilScene("Intro"));           // the next scene has started
//   }
//
// Booting: boot(scene, arrival, progress) starts Main on the level set like the executable does
// (the packs "Univerzal" and "Logo" load, the logo scene starts). For any other scene the logo is
// a plain stand-in; the arrival position is set and the shell switches to the scene as a fade's
// end would. The progress record (resumeLevel, maxLevel) and the puzzle tables are set before.
//
// Records: every line the scenes' calls produce (see core::ShellProbe for the format), in order:
// zatmeni(...), loadScene("Les"), startScene("Les", "Nora"), label("movie", "Label"),
// addAchievement("Les"), playSound / playAtmoLoop / stopAtmoLoop / volumeAtmoLoop / the voice
// lines, focusTo / weekFocusTo / zoomEnabled / disableZoomImmediate, and play / stop /
// gotoAndPlay / gotoAndStop / nextFrame / stopAll of named movies. heard(line) looks for a whole
// line, calls(name) lists the lines of one call, and clearRecords() starts afresh.
//
// Touches go through the engine's touch processor at the stage point of the sensor (its centre,
// or a point in the sensor's own coordinates) and are checked against the real hit test first:
// a tap on a sensor that another object covers fails the test instead of touching something else.
//
// Random numbers come from a seeded source (seed()); the same seed replays the same run.
//
// The window: useWindow() before boot runs the game on the real window back end instead (an SDL
// window on the display server, OpenGL, the window's compositor) with its stepped clock: every
// frame is exactly 1/60 s of game time however long it took, so the same touches give the same
// run as on the headless runtime. Touches still go through the engine's touch processor.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Global.h"
#include "core/ShellProbe.h"
#include "display/ISensor.h"
#include "host/display/BitmapData.h"
#include "host/headless/CapturedFrame.h"
#include "host/geom/Point.h"
#include "scenes/Scene.h"
#include "support/ShellFixture.h"

namespace display {
class TimelineMovie;
}

namespace host::sdl {
class SdlRuntime;
}

namespace km2test {

struct Progress {
    std::int32_t resumeLevel = 0;
    std::int32_t maxLevel = -1;
};

class Playthrough : public ShellTest, public core::ShellProbe {
protected:
    Playthrough();
    ~Playthrough() override;

    // The level set the game plays: KM2_LEVELSET_DIR (its Data/ folder).
    static std::string levelSetRoot();

    // Starts the game at `scene` with the arrival position and progress record; returns when
    // the scene's onInit has run. Fails the test when it does not start within 10 s.
    void boot(const std::string& scene, const std::string& arrival = "", Progress progress = {});
    // A second start of the executable after it quit: the game taken down as the quitting
    // process takes it down (the running scene leaves, the engine goes, Main leaves the stage),
    // every static back to its start as in a new process, the storage directory and the save file
    // in it kept; then Main starts again on the level set with the real logo and reads the save.
    // The records and the captured trace start empty, the random numbers from seed 1 again.
    // Returns when the logo has started; fails the test when it does not start within 10 s.
    void restart();
    // Real pixels: from boot on the engine draws with OpenGL (EGL surfaceless). False, with the
    // reason in `why`, where there is none; call before boot.
    bool useGl(std::string* why = nullptr);
    // The real window: from boot on the game runs on an SDL window as large as the headless stage,
    // on a stepped clock (see above). False, with the reason in `why`, where no window with an
    // OpenGL context opens (no display server); call before boot, instead of useGl.
    bool useWindow(std::string* why = nullptr);
    // The last frame the engine presented, stage-sized (after useGl), or the window's picture as
    // it is composed now (after useWindow).
    lang::Ref<host::display::BitmapData> screenshot();
    // The stage drawn now, without time passing (after useGl): a second picture of the same
    // moment, say with a layer hidden.
    lang::Ref<host::display::BitmapData> drawnNow();

    // Runs frames of 1/60 s for `seconds` (at least one frame).
    void advance(double seconds);
    // Runs until the running scene gets `label` (from a timeline, or "onZatmeni" from a fade);
    // false after `limit` seconds.
    bool until(const std::string& label, double limit = 30);
    // Whether the running scene got `label` since the last clearRecords(), or gets it within
    // `limit` seconds (for labels that may come while the step still waits for another).
    bool reached(const std::string& label, double limit = 30);
    // Whether the running scene got `label` since it started, or gets it within `limit` seconds:
    // for the label a scene raises as it settles after its arrival, which a caller that ran frames
    // since the arrival (to let a fade-in end, say) may have let pass.
    bool settled(const std::string& label, double limit = 30);
    // The frame a scene's movie shows, or -1 when the scene has no such movie (any more).
    static std::int32_t frameOf(const lang::Ref<display::TimelineMovie>& movie);
    // Runs until the scene of that name has started (its onInit ran); false after `limit`.
    bool untilScene(const std::string& scene, double limit = 10);
    // Runs until the running fade has ended (the quad is opaque or gone, no fade tween left).
    void fadeEnd();

    // A touch that begins and ends (one frame apart) on the sensor, at its centre or at the
    // point (x, y) of the sensor's own rectangle. The sensor must be registered and the point
    // must hit it.
    void tap(const std::string& sensor);
    void tapAt(const std::string& sensor, double x, double y);
    // A finger down on `from` (centre), moved in `steps` frames to the centre of `to` (a sensor
    // name) and lifted there.
    void drag(const std::string& from, const std::string& to, int steps = 10);
    // Fingers that stay down: press puts one on the sensor (centre, or (x, y) of its rectangle;
    // the point must hit it) and returns its id; pressAll puts one on each sensor's centre in the
    // same frame; moveBy moves a finger by stage points in `steps` frames; release lifts it where
    // it is.
    std::int32_t press(const std::string& sensor);
    std::int32_t pressAt(const std::string& sensor, double x, double y);
    std::vector<std::int32_t> pressAll(const std::vector<std::string>& sensors);
    void moveBy(std::int32_t finger, double dx, double dy, int steps = 10);
    void release(std::int32_t finger);
    // The stage point of (x, y) in the sensor's rectangle; fails the test for an unknown sensor.
    host::geom::Point stagePoint(const std::string& sensor, double x, double y);
    host::geom::Point centreOf(const std::string& sensor);
    // The sensors that are enabled now, except "BG", in registration order.
    std::vector<std::string> enabledSensors() const;
    bool enabled(const std::string& sensor) const;
    // One finger at a time, for drags that stop half-way or overlap another touch: a finger down
    // on the sensor's centre (it must hit it) returns the finger's id; moveFinger and liftFinger
    // move it and lift it at stage points (one frame each).
    std::int32_t pressFinger(const std::string& sensor);
    void moveFinger(std::int32_t finger, const host::geom::Point& to);
    void liftFinger(std::int32_t finger, const host::geom::Point& at);
    // A finger down at a stage point, hit or not (a pan, a touch beside a sensor).
    std::int32_t pressFingerAt(const host::geom::Point& at);
    // A drag from the sensor's centre, lifted at the stage point `to` (a drop target's point, or a
    // miss; an item hangs above the finger: aim its picture).
    void dragTo(const std::string& from, const host::geom::Point& to, int steps = 10);

    // The running scene as its class, or null.
    template <class T>
    T* scene() const {
        return dynamic_cast<T*>(core::Global::currentScene.get());
    }

    // ---- records ----
    const std::vector<std::string>& records() const { return records_; }
    bool heard(const std::string& line) const;
    // The lines of one call ("playSound", "zatmeni", ...), in order.
    std::vector<std::string> calls(const std::string& name) const;
    // Index of the first line equal to `line` at or after `from`, or -1.
    int indexOf(const std::string& line, int from = 0) const;
    void clearRecords() { records_.clear(); }
    // Every line, one per row (for failure messages).
    std::string dump() const;

    void seed(std::uint64_t value);

    void record(const std::string& line) override;

private:
    // One frame of 1/60 s on the runtime the game runs on.
    void step();
    void touch(std::int32_t id, const char* phase, const host::geom::Point& at);
    std::vector<std::string> records_;
    std::map<std::int32_t, host::geom::Point> fingers_;
    std::int32_t nextTouchId_ = 1;
    std::shared_ptr<host::headless::CapturedFrame> frame_;
    std::unique_ptr<host::sdl::SdlRuntime> window_;
};

}  // namespace km2test
