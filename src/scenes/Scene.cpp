#include "scenes/Scene.h"

#include "core/Global.h"

namespace scenes {

Scene::Scene(std::string className) : className_(std::move(className)) {
    core::Global::isLoadingScene = false;
    core::Global::instance().zatmeni(false, 1.5);
}

Scene::~Scene() = default;

std::string Scene::toString() const {
    return "[object " + className_ + "]";
}

}  // namespace scenes
