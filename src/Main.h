#pragma once
// The document object: what happens before the engine draws its first scene, and the native
// side of the whole run.
//
// Start-up, one native frame after the other: preinit sets up the native stage (60 fps, "TL",
// "noScale", audio "media") and the empty cover; init records this object in Global::main,
// keeps the device awake and listens for resizes; on the next frame the loader animation is
// built (a mushroom cycling through eight pictures and a progress fill revealed by a mask) and
// initEngine creates the engine with Kelpmoor2 as its root, a provisional 850 x 600 viewport
// replaced at once by the whole stage. The root queues the first packs; when a load completes,
// the level loader calls onEngineReady, which the first time fades the loader out over 200 ms;
// one frame after it is gone the root starts the game.
//
// For the rest of the run: resizes keep the viewport and the engine stage on the whole native
// stage (ahead of the engine's own resize handling) and rescale the game; "deactivate" mutes all
// sound and pauses the application, "activate" restores the master volume and resumes.

#include <cstdint>

#include "engine/core/Engine.h"
#include "host/display/Sprite.h"
#include "host/events/Event.h"
#include "lang/Function.h"
#include "lang/Object.h"

namespace host::display {
class Stage;
}

namespace game {

class Main : public host::display::Sprite {
public:
    // The loader pictures, child by child of the loader animation: picture name, position, and
    // the alpha it starts with. Child 2 is the mask of child 1 (the fill).
    struct LoaderPicture {
        const char* name;
        double x, y, alpha;
    };
    static const LoaderPicture kLoaderPictures[11];

    Main();
    ~Main() override;

    void onUpdateVerov(host::events::Event* e = nullptr);
    // The fraction of the pack now read: the fill shows it, a tenth ahead, complete from 0.9.
    void setCoverLogoProgress(double value);
    void onCoverLoaded(host::events::Event* e = nullptr);
    void onPreinitKey(host::events::Event* event);
    void preinit(host::events::Event* e = nullptr);
    void init(host::events::Event* e = nullptr);
    void initEngine(host::events::Event* e = nullptr);
    // After every completed load: the vector-shape programs again, and the first time the fade
    // of the loader.
    void onEngineReady();
    // The cover back under everything and the animation back (after a lost graphics context).
    void addLoadedLogo();
    void removeLoaderVerov();
    void onRemoveIntro(host::events::Event* e = nullptr);
    void onStartGame(host::events::Event* e = nullptr);
    void onRootCreated();
    void deactivate(host::events::Event* e = nullptr);
    void activate(host::events::Event* e = nullptr);
    void onResize(host::events::Event* e);
    // Off the native stage (the quit): the listeners this object left there go, since the stage
    // outlives it.
    void onRemovedFromStage(host::events::Event* e = nullptr);
    // The engine stage and viewport to `width` x `height` native pixels, then Global::onResize.
    void updateViewport(std::int32_t width, std::int32_t height);

    // The provisional viewport: the largest 850 x 600 box on the stage, times the scale factor.
    static host::geom::Rectangle provisionalViewPort(double stageWidth, double stageHeight, double scaleFactor);

    lang::Ref<host::display::Sprite> LoaderIntro;
    lang::Ref<host::display::Sprite> LoaderVerov;
    std::int32_t verovBmp = 1;
    std::int32_t verovTime = 0;
    lang::Ref<engine::core::Engine> mEngine;
    std::int32_t twTime = 0;
    std::int32_t twDuration = 0;
    bool bPaused = false;

    // The native stage's contentsScaleFactor at start-up.
    static inline double mScaleFactor = 1.0;
    static void logUDP(const std::string&) {}
    // Back to the start (tests).
    static void resetForTests() { mScaleFactor = 1.0; }

private:
    host::display::Stage& nativeStage() const;
    // The loader animation in the bottom-right corner, 60 picture pixels from the edges.
    void layoutVerov();
    // The cover rule for a 1920 x 1440 picture; `resize` also places the other axis.
    void layoutIntro(bool firstStep, bool resize);
    template <class M>
    lang::Function listener(M method) {
        return lang::Function::bind(this, method);
    }
};

}  // namespace game
