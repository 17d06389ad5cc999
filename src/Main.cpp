/*
 * Runs the application's start-up on the native stage and keeps the engine fitted to that stage
 * afterwards. Construction waits for ADDED_TO_STAGE. preinit then sets up the stage and the cover
 * and calls init, which installs the loader hooks in core::Assets and schedules initEngine for the
 * next frame. initEngine creates the engine with Kelpmoor2 as its root and wires up resize and
 * activation. The loader animation and the cover fade run from ENTER_FRAME listeners, and once the
 * cover is gone, onStartGame tells the root to start.
 */
#include "Main.h"

#include <algorithm>

#include "Kelpmoor2.h"
#include "States.h"
#include "core/AppPictures.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/TimelineShape2.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "host/desktop/NativeApplication.h"
#include "host/desktop/SystemIdleMode.h"
#include "host/display/Bitmap.h"
#include "host/display/Stage.h"
#include "host/media/SoundMixer.h"
#include "host/media/SoundTransform.h"
#include "host/system/System.h"
#include "host/trace.h"
#include "host/ui/Multitouch.h"
#include "host/utils/timers.h"
#include "lang/Number.h"
#include "log.h"
#include "scenes/Scene.h"

namespace game {

using core::Global;
using host::events::Event;

// The entries are in child order. Child 1 is masked by child 2, whose horizontal scale shows load
// progress, and children 3 to 10 are the frames that onUpdateVerov cycles, of which only child 3
// starts visible.
const Main::LoaderPicture Main::kLoaderPictures[11] = {
    {"0A_png", 133, 88, 1}, {"0B_png", 133, 88, 1}, {"0B_png", 133, 88, 1}, {"1_png", 38, 59, 1},
    {"2_png", 38, 51, 0},   {"3_png", 34, 44, 0},   {"4_png", 27, 51, 0},   {"5_png", 30, 50, 0},
    {"6_png", 36, 61, 0},   {"7_png", 38, 50, 0},   {"8_png", 34, 53, 0},
};

Main::Main() {
    // onUpdateVerov sets this to 3 when it builds the pictures.
    verovBmp = 1;
    addEventListener(Event::ADDED_TO_STAGE, listener(&Main::preinit));
}

Main::~Main() = default;

host::display::Stage& Main::nativeStage() const {
    host::display::Stage* s = stage();
    // Every start-up step that calls this assumes Main is on a stage, and each one throws
    // otherwise.
    if (!s) throw lang::IllegalOperationError("Main is not on the native stage");
    return *s;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void Main::preinit(Event*) {
    host::display::Stage& s = nativeStage();
    s.setFrameRate(60);
    // Because preinit removes itself, adding Main to a stage again does not restart the start-up.
    removeEventListener(Event::ADDED_TO_STAGE, listener(&Main::preinit));
    s.setAlign("TL");
    s.setScaleMode("noScale");
    // The game's stage is black: it shows around the artwork, between scenes and behind the
    // loader, as the side bars and the fades are.
    s.setColor(0x000000);
    // The start-up scale factor is kept; updateViewport later scales the engine stage by the ratio
    // of the current factor to this one.
    mScaleFactor = s.contentsScaleFactor();
    host::trace("contentsScaleFactor: " + lang::str(mScaleFactor));
    host::media::SoundMixer::setAudioPlaybackMode("media");
    // Called directly with no event, so the cover is set up in the same frame as preinit.
    onCoverLoaded(nullptr);
}

void Main::onCoverLoaded(Event*) {
    LoaderIntro = lang::make<host::display::Sprite>();
    // With both flags false, the cover is rescaled only when it is shorter than the stage, and it
    // is never moved vertically. It reaches the display list later, through addLoadedLogo.
    layoutIntro(false, false);
    // The animation is scheduled both here and in addLoadedLogo, and onUpdateVerov builds its
    // sprite only on the first frame it runs.
    if (!LoaderVerov) addEventListener(Event::ENTER_FRAME, listener(&Main::onUpdateVerov));
    init();
}

void Main::onPreinitKey(Event* event) {
    if (!event) return;
    event->preventDefault();
    event->stopImmediatePropagation();
}

void Main::init(Event*) {
    host::display::Stage& s = nativeStage();
    // A stage narrower than 1.6:1 turns sFullHD off; for example, 1024 x 768 is about 1.33.
    // Nothing here turns it back on.
    if (static_cast<double>(s.stageWidth()) / s.stageHeight() < 1.6) Global::sFullHD = false;
    addLoadedLogo();
    s.addEventListener(Event::RESIZE, listener(&Main::onResize));
    addEventListener(Event::REMOVED_FROM_STAGE, listener(&Main::onRemovedFromStage));
    // No game controllers on this host.
    log("[GameInput] supported: false devices: 0");
    host::desktop::NativeApplication::nativeApplication()->setSystemIdleMode(host::desktop::SystemIdleMode::KEEP_AWAKE);
    Global::main = lang::Ref<host::display::DisplayObject>(this);
    // The registry sets up its tables when first used, which also empties its queue and hooks:
    // that happens here, before the hooks go in and the root queues the first packs.
    core::Assets::instance();
    // The hooks capture a raw this, so they are valid only while Main exists.
    core::Assets::sLoaderHooks.setCoverLogoProgress = [this](double fraction) { setCoverLogoProgress(fraction); };
    core::Assets::sLoaderHooks.onEngineReady = [this] { onEngineReady(); };
    core::Assets::sLoaderHooks.addLoadedLogo = [this] { addLoadedLogo(); };
    core::Assets::sLoaderHooks.removeLoaderVerov = [this] { removeLoaderVerov(); };
    addEventListener(Event::ENTER_FRAME, listener(&Main::initEngine));
}

// The second constant is the reciprocal of the first, so both branches give the same shape. A 1920
// x 1080 stage has a ratio of about 1.78, which is over the limit, so the result is 1530 x 1080. A
// 1020 x 1020 stage takes the other branch and gives 1020 x 720. Both sizes are then multiplied by
// scaleFactor.
host::geom::Rectangle Main::provisionalViewPort(double stageWidth, double stageHeight, double scaleFactor) {
    double width, height;
    if (stageWidth / stageHeight > 1.4166666666666667) {
        height = stageHeight;
        width = lang::toInt32(stageHeight * 1.4166666666666667);
    } else {
        width = stageWidth;
        height = lang::toInt32(stageWidth * 0.7058823529411765);
    }
    return host::geom::Rectangle(0, 0, width * scaleFactor, height * scaleFactor);
}

void Main::initEngine(Event*) {
    using engine::core::Engine;
    // twTime 0 means no cover fade is running, and onEngineReady arms the fade only while it is 0.
    twTime = 0;
    removeEventListener(Event::ENTER_FRAME, listener(&Main::initEngine));
    host::display::Stage& s = nativeStage();
    host::ui::Multitouch::setInputMode(host::ui::Multitouch::TOUCH_POINT);
    Engine::setMultitouchEnabled(true);
    Engine::setHandleLostContext(true);
    // This viewport is only the initial one; updateViewport overwrites its width and height right
    // after start.
    const host::geom::Rectangle viewPort = provisionalViewPort(s.stageWidth(), s.stageHeight(), mScaleFactor);
    mEngine = lang::make<Engine>(Engine::RootClass::of<Kelpmoor2>("Kelpmoor2"), &s, &viewPort, nullptr, "auto",
                                 lang::Value("auto"));
    mEngine->setSupportHighResolutions(true);
    mEngine->setSimulateMultitouch(false);
    mEngine->setEnableErrorChecking(false);
    mEngine->addEventListener(engine::events::Event::ROOT_CREATED, listener(&Main::onRootCreated));
    mEngine->setAntiAliasing(0);
    mEngine->start();
    Global::sEngine = mEngine.get();
    updateViewport(s.stageWidth(), s.stageHeight());
    s.addEventListener(Event::DEACTIVATE, listener(&Main::deactivate));
    s.addEventListener(Event::ACTIVATE, listener(&Main::activate));
}

void Main::onRootCreated() {
    // Nothing happens when the engine has no root or the root is not a Kelpmoor2.
    if (auto* root = dynamic_cast<Kelpmoor2*>(mEngine ? mEngine->root() : nullptr)) root->onAddedToStage();
}

void Main::onEngineReady() {
    display::TimelineShape2::registerPrograms();
    // The fade is armed once, because twTime becomes non-zero here.
    if (LoaderIntro && twTime == 0) {
        twDuration = 200;
        twTime = host::utils::getTimer() + 200;
        addEventListener(Event::ENTER_FRAME, listener(&Main::onRemoveIntro));
    }
}

void Main::onRemoveIntro(Event*) {
    if (!LoaderIntro) return;
    // The alpha falls linearly to 0: 50 ms before the end it is 50/200 = 0.25, and once the end
    // has passed it is 0 or below, which removes the cover.
    const double a = static_cast<double>(twTime - host::utils::getTimer()) / twDuration;
    LoaderIntro->setAlpha(a);
    if (LoaderVerov) LoaderVerov->setAlpha(a);
    if (a <= 0) {
        twTime = 0;
        removeEventListener(Event::ENTER_FRAME, listener(&Main::onRemoveIntro));
        removeEventListener(Event::ENTER_FRAME, listener(&Main::onUpdateVerov));
        if (LoaderIntro->parent() == this) removeChild(LoaderIntro);
        if (LoaderVerov && LoaderVerov->parent() == this) removeChild(LoaderVerov);
        LoaderIntro = nullptr;
        LoaderVerov = nullptr;
        // The game starts one frame after the cover and the loader are gone.
        addEventListener(Event::ENTER_FRAME, listener(&Main::onStartGame));
    }
}

void Main::onStartGame(Event*) {
    host::trace("onStartGame");
    removeEventListener(Event::ENTER_FRAME, listener(&Main::onStartGame));
    if (Global::instance().kelpmoorRoot) Global::instance().kelpmoorRoot->startGame();
}

// ---------------------------------------------------------------------------------------------
// The loader

void Main::onUpdateVerov(Event*) {
    // The sprite is built on the first frame this listener runs, then placed by layoutVerov.
    if (!LoaderVerov) {
        LoaderVerov = lang::make<host::display::Sprite>();
        for (std::size_t i = 0; i < std::size(kLoaderPictures); ++i) {
            const LoaderPicture& p = kLoaderPictures[i];
            auto picture = core::AppPictures::bitmap(p.name, i != 2);
            picture->setX(p.x);
            picture->setY(p.y);
            picture->setAlpha(p.alpha);
            LoaderVerov->addChild(picture);
        }
        // The mask starts at zero width, and setCoverLogoProgress widens it as loading advances.
        LoaderVerov->getChildAt(1)->setMask(LoaderVerov->getChildAt(2));
        LoaderVerov->getChildAt(2)->setScaleX(0);
        verovBmp = 3;
        addChild(LoaderVerov);
        layoutVerov();
    }
    const std::int32_t now = host::utils::getTimer();
    // Every 50 ms the next frame picture is shown in place of the current one, cycling through
    // children 3 to 10, so the frame after 10 is 3.
    if (verovTime < now) {
        LoaderVerov->getChildAt(verovBmp)->setAlpha(0);
        if (++verovBmp > 10) verovBmp = 3;
        LoaderVerov->getChildAt(verovBmp)->setAlpha(1);
        verovTime = now + 50;
    }
}

void Main::layoutVerov() {
    if (!LoaderVerov || !stage()) return;
    const host::display::Stage& s = nativeStage();
    // The layout uses a 1920-wide design: on a 1280-wide stage the scale is about 0.667, and the
    // 60-pixel margin becomes 40 pixels.
    const double scale = s.stageWidth() / 1920.0;
    LoaderVerov->setScaleX(scale);
    LoaderVerov->setScaleY(scale);
    LoaderVerov->setY(s.stageHeight() - LoaderVerov->height() - 60 * scale);
    LoaderVerov->setX(s.stageWidth() - LoaderVerov->width() - 60 * scale);
}

void Main::layoutIntro(bool firstStep, bool resize) {
    if (!LoaderIntro || !stage()) return;
    const host::display::Stage& s = nativeStage();
    // firstStep fits the cover to the stage width. If it is then shorter than the stage, it is
    // refitted to the height (against a 1440 design height) and centred horizontally. With resize
    // set, the other axis is also reset to 0 or centred.
    if (firstStep) {
        LoaderIntro->setScaleX(s.stageWidth() / 1920.0);
        LoaderIntro->setScaleY(s.stageWidth() / 1920.0);
    }
    if (LoaderIntro->height() < s.stageHeight()) {
        LoaderIntro->setScaleX(s.stageHeight() / 1440.0);
        LoaderIntro->setScaleY(s.stageHeight() / 1440.0);
        LoaderIntro->setX((s.stageWidth() - LoaderIntro->width()) * 0.5);
        if (resize) LoaderIntro->setY(0);
    } else if (resize) {
        LoaderIntro->setX(0);
        LoaderIntro->setY((s.stageHeight() - LoaderIntro->height()) * 0.5);
    }
}

void Main::setCoverLogoProgress(double value) {
    // The bar never shows less than a tenth: progress 0 gives a scale of 0.1, and 0.9 or more
    // gives 1.
    if (LoaderVerov && LoaderVerov->numChildren() >= 3) LoaderVerov->getChildAt(2)->setScaleX(std::min(1.0, value + 0.1));
}

void Main::addLoadedLogo() {
    // The cover is added only when it has no parent, so repeated calls do not move it.
    if (LoaderIntro && !LoaderIntro->parent()) addChildAt(LoaderIntro, 0);
    if (!LoaderVerov) addEventListener(Event::ENTER_FRAME, listener(&Main::onUpdateVerov));
}

void Main::removeLoaderVerov() {
    if (!LoaderVerov) return;
    removeEventListener(Event::ENTER_FRAME, listener(&Main::onUpdateVerov));
    // The children are removed from the last one down before the sprite is released.
    if (LoaderVerov->parent() == this) removeChild(LoaderVerov);
    while (LoaderVerov->numChildren() > 0) LoaderVerov->removeChildAt(LoaderVerov->numChildren() - 1);
    LoaderVerov = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The rest of the run

void Main::deactivate(Event*) {
    // bPaused makes deactivate and activate alternate, so a second DEACTIVATE with no ACTIVATE in
    // between does nothing.
    if (bPaused) return;
    log("DEACTIVATE");
    host::desktop::NativeApplication::nativeApplication()->setSystemIdleMode(host::desktop::SystemIdleMode::NORMAL);
    // Without an engine, only the idle mode changes, with no autosave, mute or system pause.
    if (mEngine) {
        Global::autosave(false);
        host::media::SoundMixer::setSoundTransform(lang::make<host::media::SoundTransform>(0, 0));
        host::system::System::pause();
    }
    bPaused = true;
}

void Main::activate(Event*) {
    if (!bPaused) return;
    host::trace("ACTIVATE");
    // This restores the master volume that deactivate set to 0.
    host::media::SoundMixer::setSoundTransform(lang::make<host::media::SoundTransform>(States::masterVolume, 0));
    host::system::System::resume();
    host::desktop::NativeApplication::nativeApplication()->setSystemIdleMode(host::desktop::SystemIdleMode::KEEP_AWAKE);
    bPaused = false;
}

void Main::onResize(Event* e) {
    if (Global::currentScene) host::trace(lang::str(Global::currentScene->_focusZoom));
    if (mEngine) {
        updateViewport(nativeStage().stageWidth(), nativeStage().stageHeight());
        // The engine's own resize handling must not undo this.
        if (e) e->stopImmediatePropagation();
    }
    // The loader and cover are laid out on every resize; both methods return early once their
    // sprites are gone.
    layoutVerov();
    layoutIntro(true, true);
}

void Main::onRemovedFromStage(Event*) {
    removeEventListener(Event::REMOVED_FROM_STAGE, listener(&Main::onRemovedFromStage));
    host::display::Stage* s = stage();
    // Without a stage, only Main's own listener is removed.
    if (!s) return;
    s->removeEventListener(Event::RESIZE, listener(&Main::onResize));
    s->removeEventListener(Event::DEACTIVATE, listener(&Main::deactivate));
    s->removeEventListener(Event::ACTIVATE, listener(&Main::activate));
}

void Main::updateViewport(std::int32_t width, std::int32_t height) {
    if (!mEngine) return;
    // The engine stage takes the stage size scaled by how much the content scale changed since
    // start-up. For example, a 1600-wide stage whose factor is now 2, against 1 at start, gives an
    // engine stage 3200 wide. The viewport keeps the raw size.
    const double factor = nativeStage().contentsScaleFactor() / mScaleFactor;
    engine::display::Stage* engineStage = mEngine->stage();
    engineStage->setStageWidth(lang::toInt32(width * factor));
    engineStage->setStageHeight(lang::toInt32(height * factor));
    host::geom::Rectangle& viewPort = mEngine->viewPort();
    viewPort.width = width;
    viewPort.height = height;
    // This runs after both the engine stage and the viewport hold the new size.
    Global::onResize();
}

}  // namespace game
