#include "gui/Menu.h"

#include "States.h"
#include "core/Global.h"
#include "host/trace.h"
#include "lang/Number.h"
#include "scenes/Scene.h"

namespace gui {

Menu::Menu() = default;
Menu::~Menu() = default;

void Menu::addToTarget(engine::display::DisplayObjectContainer* target, double scale) {
    setScaleX(scale);
    setScaleY(scale);
    target->addChild(lang::Ref<engine::display::DisplayObject>(this));
}

void Menu::open(bool, bool) {
    mOpenState = kOpen;
}

void Menu::close(bool) {
    mOpenState = kClosed;
}

void Menu::enableSlot(std::int32_t num, bool save) {
    if (num > 11 || num < 0) return;
    host::trace("enableSlot: " + lang::str(num) + " max: " + lang::str(game::States::maxLevel));
    if (game::States::maxLevel < num) {
        game::States::maxLevel = num;
        doSave();
    } else if (save) {
        doSave();
    }
}

bool Menu::loadFromSlot(std::int32_t num, bool zatmeni) {
    using core::Global;
    if (Global::isLoadingScene || num < 0 || num > 11) return false;
    if (zatmeni) {
        Global::instance().zatmeni(true, 0.5, nullptr, "Load", false);
        slotToLoad = num;
        return true;
    }
    close(true);
    Global::instance().lastScenePosition = nullptr;
    if (Global::currentScene) Global::currentScene->_focusZoom = 0;
    Global::instance().loadScene(Global::levelNames[static_cast<std::size_t>(slotToLoad)]);
    game::States::levelName = nullptr;
    return true;
}

}  // namespace gui
