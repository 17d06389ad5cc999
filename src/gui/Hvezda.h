#pragma once
// The star-shaped handle by which the player pulls the menu down. Its glow fades in when the
// menu is in use and then pulses (1 s each way between full and 0.2) until it is switched off,
// when it fades out. The star image is the only touchable piece, so a touch on the handle has
// the star as target and the handle as that target's parent.

#include "engine/animation/Tween.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"

namespace gui {

class Hvezda : public engine::display::Sprite {
public:
    Hvezda();
    ~Hvezda() override;

    // Glow on (fade in over 0.2 s, then pulse) or off (fade out over 0.2 s), from wherever the
    // glow stands now.
    virtual void glowing(bool state);
    // The endless pulse; the end of the fade-in starts it.
    virtual void startPulsating();

    bool isGlowing() const noexcept { return mIsGlowing; }

    // The glow and the star; null when the shared pack lacks their pictures.
    lang::Ref<engine::display::Image> imgGlow;
    lang::Ref<engine::display::Image> imgStar;
    bool mIsGlowing = false;
    // Made once, reset for every change, so the glow allocates no tweens.
    lang::Ref<engine::animation::Tween> mTweenGlow;
};

}  // namespace gui
