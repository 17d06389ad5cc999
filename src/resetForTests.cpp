/*
 * Resets the game layer by calling each subsystem's own reset in turn: Main, Kelpmoor2, States,
 * global state, menu and scenes, pictures and assets, debug and Hvezdy displays, and the three
 * timeline pools. Installed probe and timeline shell are set back to null, and the log outputs are
 * emptied last.
 */
#include "resetForTests.h"

#include "Kelpmoor2.h"
#include "Main.h"
#include "States.h"
#include "core/AppPictures.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "core/ShellProbe.h"
#include "display/Debug.h"
#include "display/Hvezdy.h"
#include "display/ITimelineShell.h"
#include "display/TimelineMovie.h"
#include "display/TimelineShape2.h"
#include "display/TimelineSprite.h"
#include "gui/Menu.h"
#include "log.h"
#include "scenes/Scene.h"
#include "scenes/Snekoun.h"

namespace game {

void resetForTests() {
    Main::resetForTests();
    Kelpmoor2::resetForTests();
    States::resetForTests();
    core::Global::reset();
    core::ShellProbe::install(nullptr);
    gui::Menu::resetForTests();
    scenes::Scene::resetForTests();
    scenes::Snekoun::resetForTests();
    core::AppPictures::resetForTests();
    core::Assets::resetForTests();
    display::Debug::resetForTests();
    display::Hvezdy::resetForTests();
    display::ITimelineShell::install(nullptr);
    display::TimelineMovie::resetPool();
    display::TimelineSprite::resetPool();
    display::TimelineShape2::resetPool();
    setLogOutputs({});
}

}  // namespace game
