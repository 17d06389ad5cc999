/*
 * Cross-fades the two children by running one reusable TweenFunction, 0.5 s easeOut, on the
 * current juggler.
 */
#include "gui/MenuBtn.h"

#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"

namespace gui {

MenuBtn::MenuBtn() = default;
MenuBtn::~MenuBtn() = default;

void MenuBtn::setActive(bool value) {
    engine::animation::Juggler* juggler = engine::core::Engine::currentJuggler();
    const lang::Function update = lang::Function::bind(this, &MenuBtn::updateGlow);
    if (mTween) {
        // Taken off the juggler first, since it is added again below.
        if (juggler) juggler->remove(mTween);
        mTween->reset(update, 0.5, "easeOut");
    } else {
        mTween = lang::make<engine::animation::TweenFunction>(update, 0.5, "easeOut");
    }
    mEnabled = value;
    // Starting from child 0's alpha lets a change mid-fade continue from there; with no children
    // it starts at 1.
    const double from = numChildren() > 0 ? getChildAt(0)->alpha() : 1.0;
    mTween->animate(from, value ? 0.0 : 1.0);
    if (juggler) juggler->add(mTween);
}

void MenuBtn::updateGlow(double value) {
    if (numChildren() > 0) getChildAt(0)->setAlpha(value);
    if (numChildren() > 1) getChildAt(1)->setAlpha(1.0 - value);
}

}  // namespace gui
