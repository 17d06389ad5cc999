#pragma once
// A small overlay in the top layer of the engine stage: the frame rate and a draw-call figure,
// white "mini" text on a black 50 x 25 box, drawn without blending.
//
// It counts frames between an "addedToStage" and a "removedFromStage" event dispatched to it
// (the engine instance sends both when it shows and hides the display): on "addedToStage" it
// shows "FPS: 0.0" at once, then refreshes after every interval of more than 2 seconds of
// enter-frame time ("FPS: " with one decimal below 100, none from 100; "DRW: " the draw figure
// less the display's own 2 draws once time has passed).

#include <cstdint>

#include "engine/display/Sprite.h"
#include "lang/Function.h"
#include "lang/Object.h"

namespace engine::events {
class EnterFrameEvent;
}
namespace engine::display {
class Quad;
}
namespace engine::text {
class TextField;
}

namespace engine::core {

class StatsDisplay : public display::Sprite {
public:
    static constexpr double UPDATE_INTERVAL = 2.0;

    StatsDisplay();
    ~StatsDisplay() override;

    // Recomputes the frame rate and rewrites the text.
    void update();
    // Never joins the batch of what lies beneath.
    void render(RenderSupport& support, double parentAlpha) override;

    std::int32_t drawCount() const noexcept { return mDrawCount; }
    void setDrawCount(std::int32_t value) noexcept { mDrawCount = value; }
    double fps() const noexcept { return mFps; }
    void setFps(double value) noexcept { mFps = value; }
    double memory() const noexcept { return mMemory; }
    void setMemory(double value) noexcept { mMemory = value; }

    // The text field (tests).
    text::TextField* textField() const noexcept { return mTextField.get(); }

private:
    void onAddedToStage();
    void onRemovedFromStage();
    void onEnterFrame(events::EnterFrameEvent* event);

    lang::Ref<display::Quad> mBackground;
    lang::Ref<text::TextField> mTextField;
    std::int32_t mFrameCount = 0;
    double mTotalTime = 0.0;
    double mFps = 0.0;
    double mMemory = 0.0;
    std::int32_t mDrawCount = 0;
    lang::Function mEnterFrameListener;
};

}  // namespace engine::core
