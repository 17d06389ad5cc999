#pragma once
// The fifteen scenes at a glance: each scene's level slot, main timeline, the ambience loops its
// onInit starts, its star field, side bars, layer placement and opening fade. The scenes take
// their own values from here; registerSceneClasses makes the shell build the scene classes that
// exist (a level without one gets the shell's plain stand-in).

#include <cstdint>
#include <string>
#include <vector>

#include "scenes/Scene.h"

namespace scenes {

struct SceneInfo {
    struct Loop {
        const char* name;
        double volume;
        double fadeIn;
    };
    const char* name;
    // Place in the level table (Global::levelNames), 12 for the ending, -1 for none.
    std::int32_t slot;
    // The main timeline(s); the scene picks one where there are several.
    std::vector<const char*> mainTimelines;
    std::vector<Loop> ambience;
    bool starField;
    double starCenterX, starCenterY;
    bool sideBars;
    // Added and hidden at once (shown later by the scene, if at all).
    bool sideBarsHidden;
    // Snekoun places its layers itself; its entry holds the closest variant.
    Scene::Placement placement;
    // Seconds of the fade from black that onInit starts; 0 keeps the base constructor's 1.5 s.
    double fadeIn;
};

class SceneTable {
public:
    // The rows, in the order of the level table, Logo first and the ending last.
    static const std::vector<SceneInfo>& rows();
    // The row of a scene, or null.
    static const SceneInfo* find(const std::string& name);
};

// Registers every scene class of the game with the shell (Kelpmoor2::registerScene), leaving
// names that already have a factory alone.
void registerSceneClasses();

}  // namespace scenes
