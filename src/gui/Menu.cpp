/*
 * Runs the pull-down menu panel and the game's saved progress. The menu slides between y 0 when
 * closed and mMaxY when open. `container` holds the dark sheet, the credits and save-slot pages
 * and the info and close buttons, and slides on its own between minus the stage height and
 * ofsContainer; two reused tweens drive the two slides. addToTarget builds every piece once and
 * must run before onResize can lay them out. onTouch tracks one finger by id and settles open or
 * closed on release, while initSaves turns the save file and the cloud copy into unlocked slots
 * and enableSlot writes progress back through doSave.
 */
#include "gui/Menu.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "States.h"
#include "com/pexwick/util/Base64.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "engine/events/Touch.h"
#include "host/geom/Rectangle.h"
#include "host/utils/timers.h"
#include "display/Hvezdy.h"
#include "display/TimelineMovie.h"
#include "host/platform/StorageFile.h"
#include "host/trace.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "lang/Number.h"
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"
#include "scenes/Scene.h"

namespace gui {

namespace {

using net::zorovovirezud::ANETolvaneIOS::GameCenter;
using host::platform::StorageFile;

// Two big-endian 32-bit numbers: the furthest level first, then the level to resume.
constexpr std::size_t kSaveNumberSize = 4;
constexpr std::size_t kSaveFileSize = 2 * kSaveNumberSize;

// -1 means no level reached; anything past kFinished is cut down to it.
std::int32_t clampMaxLevel(std::int32_t value) {
    return std::clamp(value, -1, Menu::kFinished);
}

// The level to resume has no "none" value, so its floor is 0.
std::int32_t clampResumeLevel(std::int32_t value) {
    return std::clamp(value, 0, Menu::kFinished);
}

// Reads four bytes at `at` as a big-endian int, the order saveFileBytes writes; callers check the
// size first. Example: bytes 00 00 01 02 give 258.
std::int32_t bigEndianInt(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return static_cast<std::int32_t>(v);
}

// Only the 64 alphabet characters; the "=" padding is checked separately by cloudMaxLevel.
bool isBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string describe(const std::exception& e) {
    return e.what();
}

// A page of the shared pack, or null (traced) when the pack lacks it.
lang::Ref<engine::display::DisplayObjectContainer> timelineObject(const std::string& name) {
    lang::Ref<engine::display::DisplayObjectContainer> page;
    // The name is looked up first, so a missing page only traces; an exception while fetching the
    // page is traced and the page stays null.
    try {
        if (core::Assets::mIDsByNames.count(name))
            page = lang::as<engine::display::DisplayObjectContainer>(core::Assets::getTimelineObject(name));
    } catch (const std::exception& e) {
        host::trace("[MENU] " + name + ": " + describe(e));
    }
    if (!page) host::trace("[MENU] The page \"" + name + "\" is missing in the shared pack");
    return page;
}

// The slot of a button name "Slot0" to "Slot11", else -1.
std::int32_t slotOfButton(const std::string& name) {
    // Accepts "Slot" plus one or two digits. Example: "Slot7" gives 7, "Slot07" is refused by the
    // leading-zero check, and a number above kLastSlot gives -1.
    if (name.size() < 5 || name.size() > 6 || name.compare(0, 4, "Slot") != 0) return -1;
    std::int32_t slot = 0;
    for (std::size_t i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        slot = slot * 10 + (name[i] - '0');
    }
    if (name.size() == 6 && name[4] == '0') return -1;
    return slot <= Menu::kLastSlot ? slot : -1;
}

}  // namespace

Menu::Menu() = default;
Menu::~Menu() = default;

// ===================== the panel =====================

double Menu::stageWidth() const {
    engine::core::Engine* engine = engine::core::Engine::current();
    // Without a current engine the size is 0, and layout then works with a zero stage.
    return engine ? engine->stage()->stageWidth() : 0.0;
}

double Menu::stageHeight() const {
    engine::core::Engine* engine = engine::core::Engine::current();
    return engine ? engine->stage()->stageHeight() : 0.0;
}

double Menu::barHeight() const {
    // 85 design points, scaled by the menu scale and the DPI factor.
    return mScale * 85.0 * core::Global::scaleByDPI();
}

void Menu::slide(const lang::Ref<engine::animation::Tween>& tween, engine::display::DisplayObject* target, double y,
                 const lang::Function& onComplete) {
    // reset points the shared tween at a new target with the 0.2 s easeOut used for every menu
    // slide.
    tween->reset(lang::Ref<lang::Object>(target), 0.2, "easeOut");
    tween->animate("y", y);
    if (onComplete) tween->setOnComplete(onComplete);
    if (engine::animation::Juggler* juggler = engine::core::Engine::currentJuggler()) juggler->add(tween);
}

void Menu::stopSlides() {
    // Taking both tweens off the juggler freezes the panel where it is, so a new slide or a drag
    // starts from the current positions.
    if (engine::animation::Juggler* juggler = engine::core::Engine::currentJuggler()) {
        juggler->remove(mTweenMove1);
        juggler->remove(mTweenMove2);
    }
}

void Menu::addToTarget(engine::display::DisplayObjectContainer* target, double scale) {
    using core::Assets;
    const double W = stageWidth();
    const double H = stageHeight();
    host::trace("ADDED MENU!");
    // The menu joins the target first, and stage() is checked next, so the y is set only once the
    // target is on a stage.
    target->addChild(lang::Ref<engine::display::DisplayObject>(this));
    mScale = scale;
    // On the first call btnHvezda is still null, so only a repeated call rescales the star here.
    if (stage()) setY(scale * 85.0 - H);
    if (btnHvezda) btnHvezda->setScale(scale);

    // Pieces are built only on the first call; later calls rescale and lay out again.
    if (!imgBackground) {
        // Two points larger each way, with pivot 1, so the sheet overhangs the stage by one point
        // on every side.
        imgBackground = lang::make<engine::display::Quad>(W + 2, H + 2, 0x000000);
        btnHvezda = lang::make<Hvezda>();
        btnHvezda->setName("Hvezda");
        // The star fades in over a second when a juggler exists; otherwise it stays at alpha 0.
        btnHvezda->setAlpha(0);
        if (engine::animation::Juggler* juggler = engine::core::Engine::currentJuggler()) {
            auto fadeIn = lang::make<engine::animation::Tween>(btnHvezda, 1.0, "linear");
            fadeIn->fadeTo(1.0);
            juggler->add(fadeIn);
        }
        btnInfo = Assets::getImage("Univerzal/Gui/I");
        btnClose = Assets::getImage("Univerzal/Gui/X");
        btnExit = Assets::getImage("Univerzal/Gui/Exit");
        for (engine::display::Image* button : {btnInfo.get(), btnClose.get(), btnExit.get()}) {
            if (!button) continue;
            button->setCursor("button");
            button->setTouchable(true);
        }
        if (btnClose) btnClose->setName("BtnX");
        if (btnInfo) btnInfo->setName("BtnI");
        if (!btnInfo || !btnClose || !btnExit) host::trace("[MENU] Buttons missing in the shared pack");
        imgBackground->setPivotX(1);
        imgBackground->setPivotY(1);

        // The order of addChild sets the stacking: the sheet at the bottom, then the pages, then
        // the info and close buttons.
        container->addChild(imgBackground);
        menuCredits = timelineObject("Credits");
        menuSlots = timelineObject("SaveSlots");
        for (engine::display::DisplayObject* piece :
             {static_cast<engine::display::DisplayObject*>(menuCredits.get()),
              static_cast<engine::display::DisplayObject*>(menuSlots.get()),
              static_cast<engine::display::DisplayObject*>(btnInfo.get()),
              static_cast<engine::display::DisplayObject*>(btnClose.get())}) {
            if (piece) container->addChild(lang::Ref<engine::display::DisplayObject>(piece));
        }
        container->setTouchable(true);
        if (menuSlots) menuSlots->setTouchableRecursive(true);
        // Credits start hidden by alpha while the slots are shown; showSavesMenu swaps the two.
        if (menuCredits) menuCredits->setAlpha(0);
        if (btnClose) btnClose->setVisible(false);

        // initSaves needs menuSlots, since enabling a slot turns that page's child into a button.
        initSaves();

        container->setY(-H);
        // Closed, the panel is hidden, as every close leaves it: its sheet, a point larger than
        // the stage each way, would otherwise hang a point onto the stage and darken its top row.
        container->setVisible(false);
        addChild(container);
        addChild(btnHvezda);
        // open and close animate only once mTweenMove1 exists; otherwise they jump.
        mTweenMove1 = lang::make<engine::animation::Tween>(container, 0.2, "linear");
        mTweenMove2 = lang::make<engine::animation::Tween>(container, 0.2, "linear");
        imgBackground->setAlpha(0.88);
    }
    onResize();
    addEventListener(engine::events::TouchEvent::TOUCH, lang::Function::bind(this, &Menu::onTouch));
}

void Menu::onResize() {
    // onResize relies on every piece addToTarget builds, and imgBackground stands for all of them.
    if (!imgBackground) {
        host::trace("MENU WAS NOT INITIALIZED YET!");
        return;
    }
    const double W = stageWidth();
    const double H = stageHeight();
    const double D = core::Global::scaleByDPI();
    // Full HD forces the vertical layout, and this method never clears it.
    if (core::Global::sFullHD) sVerticalMenu = true;
    imgBackground->setWidth(W + 2);
    imgBackground->setHeight(H + 2);
    ofsContainer = -H;
    container->setY(-H);

    // The scale of a 1920 x 1080 design, at most 16:9 wide, rounded up to three decimals.
    mScale = std::ceil(std::max(H / 1080.0, std::min(H * 1.7777777777777777, W) / 1920.0) * 1000.0) / 1000.0;
    // Example: a 1280 x 720 stage gives max(0.6667, 1280 / 1920) × 1000 = 666.67, rounded up to
    // 0.667.
    const double S = mScale;
    const double B = barHeight();
    // The open menu's y is the stage height less the bar, floored to a whole point.
    mMaxY = std::floor(H - B);
    bool safeArea = false;
    // A failing safe-area query is traced and counts as no safe area.
    try {
        safeArea = GameCenter::hasSafeArea();
    } catch (const std::exception& e) {
        host::trace("[MENU] No safe-area answer: " + describe(e));
    }
    if (safeArea) {
        // With a safe area, the open menu stops 50 scaled points higher, and the bottom buttons
        // and the open container shift by the same amount.
        mMaxYOfs = S * 50.0;
        mMaxY -= mMaxYOfs;
    }

    // Buttons get 80% of the DPI-adjusted menu scale.
    const double b = D * S * 0.8;
    for (engine::display::DisplayObject* button :
         {static_cast<engine::display::DisplayObject*>(btnHvezda.get()),
          static_cast<engine::display::DisplayObject*>(btnExit.get()),
          static_cast<engine::display::DisplayObject*>(btnInfo.get()),
          static_cast<engine::display::DisplayObject*>(btnClose.get())}) {
        if (button) button->setScale(b);
    }

    // The star's bounds are measured after its rescale, so its place follows the new size;
    // btnHvezda must exist by now.
    const host::geom::Rectangle star = btnHvezda->getBounds(this);
    // Ultra-wide stages pull the star twice as far in from the right edge.
    const double k = core::Global::sUltraWide ? 2.0 : 1.0;
    btnHvezda->setX(W - k * star.width / 1.5);
    btnHvezda->setY((star.height - 15.0) / 1.6);

    if (btnClose) {
        // Both bottom buttons are centred by the close button's size, since they share one spot
        // and showSavesMenu shows only one of them.
        const host::geom::Rectangle bounds = btnClose->getBounds(this);
        for (engine::display::Image* button : {btnInfo.get(), btnClose.get()}) {
            if (!button) continue;
            button->setX((W - bounds.width) * 0.5);
            button->setY(H - bounds.height - 10.0 * S - mMaxYOfs);
        }
    }

    // The vertical layout centres the pages in the width left of the star.
    const double cx = sVerticalMenu ? W - 50.0 * btnHvezda->scaleX() : W;
    for (engine::display::DisplayObjectContainer* page : {menuCredits.get(), menuSlots.get()}) {
        if (!page) continue;
        page->setScale(S);
        page->setX(std::trunc(cx * 0.5));
        page->setY(std::trunc(H * 0.5));
    }

    // A resize re-applies the current state's positions at once, without sliding; any other state
    // keeps its y.
    if (mOpenState == kOpen) {
        setY(mMaxY);
        ofsContainer = mMaxYOfs + B - H;
        container->setY(ofsContainer);
    } else if (mOpenState == kClosed) {
        setY(0);
    }
}

void Menu::setMenuScale(double value) {
    mScale = value;
    if (stage()) setY(value * 85.0 - stageHeight());
    if (btnHvezda) btnHvezda->setScale(value);
}

bool Menu::open(bool animate, bool completely) {
    // Returns false and changes nothing unless the open is complete and no finger is dragging the
    // menu.
    if (!completely || mMenuTouchID >= 0) return false;
    stopSlides();
    // The container is shown before sliding, because every close leaves it hidden.
    container->setVisible(true);
    setVisible(true);
    if (btnHvezda) btnHvezda->glowing(true);
    // The container's open y is the bar height above the stage bottom, rounded up, plus one point.
    // Example: bar 85 and stage 768 give ceil(-683) + 1 = -682.
    ofsContainer = std::ceil(barHeight() - stageHeight()) + 1.0;
    mOpenState = kOpen;
    if (animate && mTweenMove1) {
        // The container slides only when it is not already in place; the menu always slides to
        // mMaxY.
        if (container->y() != ofsContainer) slide(mTweenMove1, container.get(), ofsContainer);
        slide(mTweenMove2, this, mMaxY);
    } else {
        container->setY(ofsContainer);
        setY(mMaxY);
    }
    core::Global::setGlobalVolume(sMenuVolume, 0.4);
    return true;
}

void Menu::close(bool animate) {
    // The slides are stopped before new ones start, so a running open or drag slide cannot finish
    // later and undo the close.
    if (btnHvezda) btnHvezda->glowing(false);
    ofsContainer = -stageHeight();
    stopSlides();
    if (animate && mTweenMove1) {
        // A panel that is already up ends no slide, so nothing restores the sound then.
        if (container->y() != ofsContainer)
            slide(mTweenMove1, container.get(), ofsContainer, lang::Function::bind(this, &Menu::onMenuClosed));
        slide(mTweenMove2, this, 0.0);
    } else {
        container->setY(ofsContainer);
        setY(0);
        // Without animation, onMenuClosed runs at once: it restores the volume, brings back the
        // slot page and hides the container.
        onMenuClosed();
    }
    // The state and the drag tracking are reset here, so a close during a drag also ends that
    // drag.
    mOpenState = kClosed;
    bWasMoved = false;
    mMenuTouchID = -1;
}

void Menu::onMenuClosed() {
    core::Global::setGlobalVolume(1.0, 0.3);
    // Closing on the credits page resets it to the slot page, so the next open shows the slots.
    showSavesMenu(true);
    container->setVisible(false);
}

void Menu::onMenuOpen() {
    core::Global::setGlobalVolume(sMenuVolume, 0.4);
}

void Menu::closeDelayed(double delay, bool animate) {
    // Only one delayed close is pending: the previous timer is cleared first.
    host::utils::clearTimeout(mCloseTimeout);
    // The closure captures a Ref to the menu rather than the raw this pointer.
    lang::Ref<Menu> self(this);
    mCloseTimeout = host::utils::setTimeout(lang::Function([self, animate] { self->close(animate); }), delay);
}

void Menu::onTouch(engine::events::TouchEvent* event) {
    const double D = core::Global::scaleByDPI();
    auto* target = dynamic_cast<engine::display::DisplayObject*>(event->target());

    // No finger is being tracked, so only a touch that begins on the menu starts one, and it
    // cancels any pending delayed close.
    if (mMenuTouchID < 0) {
        const lang::Ref<engine::events::Touch> touch = event->getTouch(this, "began");
        if (!touch) return;
        host::utils::clearTimeout(mCloseTimeout);
        mCloseTimeout = 0;
        const std::string name = target ? target->name().value() : std::string();
        // Menu buttons click on touch-down; the exit button also shrinks to 90% of the star's
        // scale.
        if (name == "BtnI" || name == "BtnX" || name == "BtnGP" || name == "BtnAchi" || name == "BtnExit") {
            core::Global::playSound("Univerzal/MenuKlik", core::Global::menuVolume());
            if (name == "BtnExit" && btnHvezda) target->setScale(btnHvezda->scaleX() * 0.9);
        }
        mMenuTouchID = touch->id();
        // mDragOffset is where the finger landed inside the menu; the menu's y is then the
        // finger's y in the parent less this offset.
        mDragOffset = touch->getLocation(this);
        mPoint = touch->getLocation(parent());
        setY(mPoint.y - mDragOffset.y);
        // mYBeforeMove is the reference for both the drag threshold and the distance measured on
        // release.
        mYBeforeMove = y();
        stopSlides();
        // A touch on the closed menu already lights the star and starts the container down, before
        // it is known whether this is a tap or a drag.
        if (mOpenState == kClosed) {
            if (btnHvezda) btnHvezda->glowing(true);
            container->setVisible(true);
            ofsContainer = barHeight() - stageHeight() + mMaxYOfs;
            if (mTweenMove1) slide(mTweenMove1, container.get(), ofsContainer);
        }
        return;
    }

    // Only moves of the tracked finger count; other fingers are ignored.
    if (const lang::Ref<engine::events::Touch> moved = event->getTouch(this, "moved", mMenuTouchID)) {
        mPoint = moved->getLocation(parent());
        // Once dragging, the menu follows the finger but never below mMaxY, and the volume falls
        // as it comes down. Example: at y + 85 × scale = mMaxY / 2 the position is 50, so the
        // volume is max(0.5, sMenuVolume).
        if (bWasMoved) {
            // mYDiff keeps the direction of the last move for the release.
            mYDiff = moved->globalY() - moved->previousGlobalY();
            setY(std::min(mPoint.y - mDragOffset.y, mMaxY));
            const double position = std::floor(100.0 * (y() + 85.0 * mScale) / mMaxY + 0.5);
            core::Global::setGlobalVolume(std::clamp(1.0 - position / 100.0, sMenuVolume, 1.0), 0.0);
        } else if (std::abs(mYBeforeMove - (mPoint.y - mDragOffset.y)) > 20.0 * D) {
            bWasMoved = true;
            mDragOffset.y = mPoint.y - mYBeforeMove;  // the drag starts where the menu is
        }
    }

    const lang::Ref<engine::events::Touch> ended = event->getTouch(this, "ended", mMenuTouchID);
    if (!ended) return;
    // How far the menu travelled during this touch.
    const double moved = std::abs(mYBeforeMove - y());

    std::string name;
    if (target) {
        name = target->name().value();
        // An unnamed target takes its parent's name, so a touch on an unnamed child of a named
        // button counts as that button.
        if (name.empty() && target->parent()) name = target->parent()->name().value();
    }
    if (const std::int32_t slot = slotOfButton(name); slot >= 0) {
        // With zatmeni true, this only starts the fade and records slotToLoad.
        loadFromSlot(slot, true);
    } else if (name == "BtnI") {
        showSavesMenu(false);
    } else if (name == "BtnX") {
        showSavesMenu(true);
    } else if (name == "BtnGP") {
        host::trace("GP");
    }

    std::int32_t state;
    // A move beyond 10 DPI-scaled points follows the last move (up closes, down opens, none keeps
    // the state). A drag that ended near its start opens, a tap on the star toggles, and any other
    // tap opens.
    if (moved > 10.0 * D) {
        state = mYDiff < 0 ? kClosed : mYDiff > 0 ? kOpen : mOpenState;
    } else if (bWasMoved) {
        state = kOpen;
    } else if (target && btnHvezda && target->parent() == btnHvezda.get()) {
        state = mOpenState == kOpen ? kClosed : kOpen;
    } else {
        state = kOpen;
    }
    mOpenState = state;
    // The close is done inline, with onMenuClosed on the end of the container slide; without the
    // tweens the state changes but nothing moves.
    if (state == kClosed) {
        if (btnHvezda) btnHvezda->glowing(false);
        ofsContainer = -stageHeight();
        stopSlides();
        if (mTweenMove1) {
            slide(mTweenMove1, container.get(), ofsContainer, lang::Function::bind(this, &Menu::onMenuClosed));
            slide(mTweenMove2, this, 0.0);
        }
    } else {
        if (mTweenMove2) slide(mTweenMove2, this, mMaxY);
        core::Global::setGlobalVolume(sMenuVolume, 0.4);
    }
    // The touch is finished, so the next began touch starts tracking afresh.
    bWasMoved = false;
    mMenuTouchID = -1;
}

// ===================== the save file and its cloud copy =====================

std::string Menu::saveFileBytes(std::int32_t maxLevel, std::int32_t resumeLevel) {
    // bigEndianInt reads these bytes back, so their order must stay big-endian.
    host::utils::ByteArray bytes;  // big endian
    bytes.writeInt(maxLevel);
    bytes.writeInt(resumeLevel);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.length());
}

std::string Menu::cloudText(std::int32_t maxLevel, std::int32_t resumeLevel) {
    host::utils::ByteArray bytes;
    // The cloud copy stores little-endian ints, unlike the file, and cloudMaxLevel reads them the
    // same way.
    bytes.setEndian("littleEndian");
    bytes.writeInt(maxLevel);
    bytes.writeInt(resumeLevel);
    bytes.setPosition(0);
    return com::pexwick::util::Base64::encodeByteArray(bytes);
}

std::int32_t Menu::cloudMaxLevel(const std::string& text) {
    // Eight bytes are exactly eleven characters and one "=", the last character carrying two
    // unused bits that must be zero. Checked before decoding, so no other text is ever decoded.
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() != 12) throw lang::Error("cloud value of " + std::to_string(text.size()) + " characters, not 12");
    for (std::size_t i = 0; i < 11; ++i)
        if (!isBase64Character(text[i])) throw lang::Error("cloud value is not Base64");
    // Example: a last data character of "A" (index 0) or "E" (index 4) passes, while "B" (index 1)
    // fails, since its two unused bits are not clear.
    if (text[11] != '=' || (kAlphabet.find(text[10]) & 3u) != 0)
        throw lang::Error("cloud value is not the Base64 of 8 bytes");
    const lang::Ref<host::utils::ByteArray> bytes = com::pexwick::util::Base64::decodeToByteArray(text);
    // The decoded length is checked again, so only exactly 8 bytes are read.
    if (bytes->length() != kSaveFileSize) throw lang::Error("cloud value is not the Base64 of 8 bytes");
    bytes->setEndian("littleEndian");
    bytes->setPosition(0);
    // Only the first int, the furthest level, is used; the cloud copy's level to resume is never
    // read.
    return clampMaxLevel(bytes->readInt());
}

lang::Ref<host::filesystem::File> Menu::saveFile() {
    try {
        // The storage directory is looked up once and kept in saveDirectory; a failure traces and
        // gives null, which callers treat as no save file.
        if (!saveDirectory) saveDirectory = host::filesystem::File::applicationStorageDirectory();
        return saveDirectory->resolvePath(core::Global::saveFileName);
    } catch (const std::exception& e) {
        host::trace("[SAVE] No storage directory for the save file: " + describe(e));
        return nullptr;
    }
}

bool Menu::writeSaveFile(std::int32_t maxLevel, std::int32_t resumeLevel) {
    const lang::Ref<host::filesystem::File> file = saveFile();
    if (!file) return false;
    std::string error;
    try {
        // Any failure only traces and returns false, so callers can ignore the result and go on.
        if (StorageFile::writeAtomically(file->nativePath(), saveFileBytes(maxLevel, resumeLevel), error)) return true;
    } catch (const std::exception& e) {
        error = describe(e);
    }
    host::trace("[SAVE] The save file was not written, the previous one is kept: " + error);
    return false;
}

void Menu::removeStaleTemporaries() {
    // Runs only after saveFile has set the directory.
    if (!saveDirectory) return;
    // A crash between writing and renaming leaves "k2save.bin.XXXXXX" behind; only those go.
    const std::string prefix = std::string(core::Global::saveFileName) + ".";
    std::error_code ec;
    // An error opening the directory sets ec and leaves the loop empty, and it is not reported.
    for (const auto& entry : std::filesystem::directory_iterator(saveDirectory->path(), ec)) {
        const std::string name = entry.path().filename().string();
        // Only the save name, a dot and six letters or digits match. Example: with the name
        // "s.bin", "s.bin.a1B2c3" is removed, while "s.bin.tmp" and "s.bin.a1B2c3x" stay.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        std::error_code ignored;
        // Only regular files are removed, and errors are ignored so start-up goes on.
        if (entry.is_regular_file(ignored)) std::filesystem::remove(entry.path(), ignored);
    }
}

void Menu::initSaves() {
    using game::States;
    // -1 means no level reached; it stays so unless the file or the cloud copy says otherwise.
    std::int32_t max = -1;

    // The file. Whatever goes wrong here is traced and counts as no progress: start-up goes on,
    // and a file that could not be read is left alone until there is progress to write.
    if (const lang::Ref<host::filesystem::File> file = saveFile()) {
        // Stale temporaries are removed before the read, once saveFile has set saveDirectory.
        removeStaleTemporaries();
        std::string bytes;
        std::string error;
        StorageFile::Read read = StorageFile::Read::Failed;
        try {
            read = StorageFile::read(file->nativePath(), bytes, error);
        } catch (const std::exception& e) {
            error = describe(e);
        }
        switch (read) {
            case StorageFile::Read::Ok:
                // The furthest level comes first, so a file cut short by an older writer still
                // holds it; the level to resume then stays where a new game starts. Bytes after
                // the two numbers are not ours and are dropped by the next save.
                if (bytes.size() >= kSaveNumberSize) {
                    // Example: bytes 00 00 00 05 00 00 00 03 give furthest level 5 and level to
                    // resume 3.
                    max = clampMaxLevel(bigEndianInt(bytes, 0));
                    if (bytes.size() >= kSaveFileSize) {
                        States::resumeLevel = clampResumeLevel(bigEndianInt(bytes, kSaveNumberSize));
                    } else {
                        host::trace("[SAVE] The save file holds " + std::to_string(bytes.size()) +
                                    " bytes: no level to resume in it, it stays " + lang::str(States::resumeLevel));
                    }
                    if (bytes.size() > kSaveFileSize) {
                        host::trace("[SAVE] The save file holds " + std::to_string(bytes.size()) +
                                    " bytes; only the first 8 are read");
                    }
                } else {
                    host::trace("[SAVE] The save file holds " + std::to_string(bytes.size()) +
                                " bytes, less than 4: no progress read, the file is kept until there is progress");
                }
                break;
            case StorageFile::Read::Missing:
                // A missing file is created at once from the current States values, which also
                // become the starting count.
                writeSaveFile(States::maxLevel, States::resumeLevel);
                max = States::maxLevel;
                break;
            case StorageFile::Read::Failed:
                host::trace("[SAVE] The save file cannot be read: " + error +
                            "; no progress read, the file is kept until there is progress");
                break;
        }
    }

    // The cloud copy. Only its slot count is used, and only to raise the file's.
    try {
        // Any exception, whether from the platform or from a malformed cloud value in
        // cloudMaxLevel, is traced and leaves max as the file gave it.
        if (GameCenter::isCloudSupported()) {
            const lang::String value = GameCenter::iCloudGetValue(core::Global::saveFileName);
            if (!value.value().empty()) {
                const std::int32_t cloud = cloudMaxLevel(value.value());
                host::trace("CLOUD SLOT LOADED:", cloud);
                if (cloud < max) {
                    host::trace("[SAVE] The cloud copy (" + std::to_string(cloud) + ") is behind the file (" +
                                std::to_string(max) + "); the file's progress is kept");
                }
                // The cloud copy can only raise the count, never lower it.
                max = std::max(max, cloud);
            }
        }
    } catch (const std::exception& e) {
        host::trace("Failed to read from cloud!");
        host::trace(describe(e));
    }

    // Called even when max is -1; enableSaveSlots still takes States::maxLevel into account.
    enableSaveSlots(max);
}

void Menu::doSave() {
    using game::States;
    // Writes the file first, then the cloud copy; a cloud failure only traces, and the file stays
    // written.
    host::trace("SAVING " + lang::str(States::maxLevel) + " " + lang::str(States::resumeLevel));
    writeSaveFile(States::maxLevel, States::resumeLevel);
    try {
        if (GameCenter::isCloudSupported()) {
            GameCenter::iCloudStore(core::Global::saveFileName, cloudText(States::maxLevel, States::resumeLevel));
            GameCenter::iCloudSync();
        }
    } catch (const std::exception& e) {
        host::trace("[SAVE] The cloud copy was not written: " + describe(e));
    }
}

// ===================== slots =====================

void Menu::enableSaveSlots(std::int32_t slots) {
    using game::States;
    host::trace("!!!!!! enableSaveSlots: " + lang::str(slots) + "max:" + lang::str(States::maxLevel) +
                " gameTime: " + lang::str(States::gameTime));
    // Bounded whatever the caller passes: slots above 11 have no button anyway.
    slots = std::min(std::max(slots, States::maxLevel), kFinished);
    if (slots < 0) return;
    // Only the top slot is enabled with save set. The lower slots sit below the raised maxLevel,
    // so they never save, and one call saves once.
    enableSlot(slots, true);
    for (std::int32_t k = slots - 1; k >= 0; --k) enableSlot(k, false);
}

void Menu::enableSlot(std::int32_t num, bool save) {
    using game::States;
    // A slot outside 0 to kLastSlot changes nothing, neither a button nor progress.
    if (num > kLastSlot || num < 0) return;
    host::trace("enableSlot: " + lang::str(num) + " max: " + lang::str(States::maxLevel));
    if (menuSlots && num < menuSlots->numChildren()) {
        // Slot num is child num of the slot page. Frame 2 shows it as available, and its name is
        // what slotOfButton parses on release.
        if (auto* button = dynamic_cast<display::TimelineMovie*>(menuSlots->getChildAt(num))) {
            button->gotoAndStop(lang::Value(2));
            button->setTouchable(true);
            button->setTouchableRecursive(true);
            button->setName("Slot" + lang::str(num));
            button->setCursor("button");
        }
    }
    // Reaching a new furthest slot always saves; otherwise the slot saves only when asked.
    if (States::maxLevel < num) {
        States::maxLevel = num;
        doSave();
    } else if (save) {
        doSave();
    }
}

bool Menu::loadFromSlot(std::int32_t num, bool zatmeni) {
    using core::Global;
    // Refused while a scene is loading, or for a slot without a level button.
    if (Global::isLoadingScene || num < 0 || num > kLastSlot) return false;
    // The screen fades and the music and ambient loops stop; the load itself waits for the fade,
    // which hands slotToLoad back here with zatmeni false.
    if (zatmeni) {
        Global::instance().zatmeni(true, 0.5, nullptr, "Load", false);
        Global::stopAllAtmoLoop(0.4);
        Global::stopMusic(0.4, false);
        slotToLoad = num;
        return true;
    }
    // The immediate path closes the menu and clears the last scene position and focus zoom before
    // loading.
    close(true);
    Global::instance().lastScenePosition = nullptr;
    if (Global::currentScene) Global::currentScene->_focusZoom = 0;
    // The shared star field starts over (made by the first scene that shows stars).
    if (auto* stars = dynamic_cast<display::Hvezdy*>(core::Assets::mHvezdy.get())) stars->reset();
    // `num` is the checked slot (the fade's end passes slotToLoad).
    Global::instance().loadScene(Global::levelNames[static_cast<std::size_t>(num)]);
    game::States::levelName = nullptr;
    return true;
}

// true shows the slot page and the info button, false shows the credits and the close button; slot
// buttons are touchable only while shown.
void Menu::showSavesMenu(bool state) {
    if (menuSlots) {
        menuSlots->setTouchableRecursive(state);
        menuSlots->setAlpha(state ? 1.0 : 0.0);
    }
    if (menuCredits) menuCredits->setAlpha(state ? 0.0 : 1.0);
    if (btnClose) btnClose->setVisible(!state);
    if (btnInfo) btnInfo->setVisible(state);
}

// Puts saveDirectory, the close timer, the vertical layout flag, both tweens and the menu volume
// back to their starting values between tests.
void Menu::resetForTests() {
    saveDirectory = nullptr;
    mCloseTimeout = 0;
    sVerticalMenu = false;
    mTweenMove1 = nullptr;
    mTweenMove2 = nullptr;
    sMenuVolume = 0.2;
}

}  // namespace gui
