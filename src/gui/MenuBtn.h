#pragma once
// A two-look button: child 0 is its normal look, child 1 its active look (added by whoever makes
// it). Setting `active` cross-fades between them over 0.5 s; a new setting takes over from where
// a running cross-fade stands.

#include "engine/animation/TweenFunction.h"
#include "engine/display/DisplayObjectContainer.h"

namespace gui {

class MenuBtn : public engine::display::DisplayObjectContainer {
public:
    MenuBtn();
    ~MenuBtn() override;

    virtual bool active() const { return mEnabled; }
    virtual void setActive(bool value);
    // Child 0 at `value`, child 1 at 1 - `value`.
    virtual void updateGlow(double value);

    bool mEnabled = false;
    lang::Ref<engine::animation::TweenFunction> mTween;
};

}  // namespace gui
