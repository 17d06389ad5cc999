/*
 * Builds the handle from two shared-pack images, with the glow offset behind the star, and drives
 * the glow's alpha through one reusable tween. glowing restarts that tween toward 1 or 0; reaching
 * 1 calls startPulsating, which turns the same tween into a reversing loop.
 */
#include "gui/Hvezda.h"

#include "core/Assets.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "host/trace.h"

namespace gui {

Hvezda::Hvezda() {
    imgGlow = core::Assets::getImage("Univerzal/Gui/Hvezda2");
    imgStar = core::Assets::getImage("Univerzal/Gui/Hvezda1");
    if (imgGlow) {
        imgGlow->setX(-48);
        imgGlow->setY(-50);
        // The glow starts invisible, and only the tween raises it.
        imgGlow->setAlpha(0);
        addChild(imgGlow);
    }
    if (imgStar) {
        imgStar->setX(-41);
        imgStar->setY(-40);
        imgStar->setTouchable(true);
        imgStar->setCursor("button");
        imgStar->setName("Hvezda");
        addChild(imgStar);
    }
    if (!imgGlow || !imgStar) host::trace("[MENU] The star handle's pictures are missing");
    // The tween is made even when the glow is missing; both glow methods then return before using
    // it.
    mTweenGlow = lang::make<engine::animation::Tween>(imgGlow, 0.2, "easeOut");
}

Hvezda::~Hvezda() = default;

void Hvezda::glowing(bool state) {
    mIsGlowing = state;
    if (!imgGlow) return;
    engine::animation::Juggler* juggler = engine::core::Engine::currentJuggler();
    // Taking the tween off the juggler before reset keeps the juggler from advancing it while it
    // is being set up again.
    if (juggler) juggler->remove(mTweenGlow);
    mTweenGlow->reset(imgGlow, 0.2, "easeOut");
    if (state) {
        mTweenGlow->fadeTo(1.0);
        mTweenGlow->setOnComplete(lang::Function::bind(this, &Hvezda::startPulsating));
    } else {
        mTweenGlow->fadeTo(0.0);
    }
    if (juggler) juggler->add(mTweenGlow);
}

void Hvezda::startPulsating() {
    if (!imgGlow) return;
    engine::animation::Juggler* juggler = engine::core::Engine::currentJuggler();
    if (juggler) juggler->remove(mTweenGlow);
    mTweenGlow->reset(imgGlow, 1.0, "easeInOut");
    mTweenGlow->fadeTo(0.2);
    // A repeat count of 0 together with reverse gives the endless swing between 0.2 and full
    // alpha.
    mTweenGlow->setRepeatCount(0);
    mTweenGlow->setReverse(true);
    if (juggler) juggler->add(mTweenGlow);
}

}  // namespace gui
