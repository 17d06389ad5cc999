/*
 * Builds the overlay from a black quad and a text field aligned to the left and top, and counts
 * frames only while the display is on the stage. The added and removed handlers attach and detach
 * one enter-frame listener, which is bound once in the constructor. Every enter-frame event adds
 * the passed time to a running total. update turns the frame count and total time into the text,
 * and the handlers reset both after each refresh.
 */
#include "engine/core/StatsDisplay.h"

#include "engine/core/RenderSupport.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Quad.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/VAlign.h"
#include "lang/Number.h"

namespace engine::core {

StatsDisplay::StatsDisplay() {
    mBackground = lang::make<display::Quad>(50, 25, 0x000000, true);
    mTextField = lang::make<text::TextField>(48, 25, "", text::BitmapFont::MINI, text::BitmapFont::NATIVE_SIZE,
                                             0xFFFFFF, false);
    mTextField->setX(2);
    mTextField->setHAlign(utils::HAlign::LEFT);
    mTextField->setVAlign(utils::VAlign::TOP);
    addChild(mBackground);
    addChild(mTextField);
    setBlendMode(display::BlendMode::NONE);

    // Bound once and kept in a member, so that onRemovedFromStage passes the same Function object
    // that onAddedToStage added.
    mEnterFrameListener = lang::Function::bind(this, &StatsDisplay::onEnterFrame);
    addEventListener(events::Event::ADDED_TO_STAGE, lang::Function::bind(this, &StatsDisplay::onAddedToStage));
    addEventListener(events::Event::REMOVED_FROM_STAGE, lang::Function::bind(this, &StatsDisplay::onRemovedFromStage));
}

StatsDisplay::~StatsDisplay() = default;

void StatsDisplay::onAddedToStage() {
    addEventListener(events::Event::ENTER_FRAME, mEnterFrameListener);
    // The counters are zeroed before update, so the first text reads "FPS: 0.0" with the draw
    // figure unadjusted.
    mTotalTime = 0.0;
    mFrameCount = 0;
    update();
}

void StatsDisplay::onRemovedFromStage() { removeEventListener(events::Event::ENTER_FRAME, mEnterFrameListener); }

void StatsDisplay::onEnterFrame(events::EnterFrameEvent* event) {
    mTotalTime += event->passedTime();
    mFrameCount += 1;
    // With 60 frames a second, the 121st frame brings the total to about 2.017 s, which is past
    // the interval; the rate is then 121 / 2.017, about 60.0.
    if (mTotalTime > UPDATE_INTERVAL) {
        update();
        mFrameCount = 0;
        mTotalTime = 0.0;
    }
}

void StatsDisplay::update() {
    mFps = mTotalTime > 0 ? mFrameCount / mTotalTime : 0.0;
    // The display's own two draws are left out only after time has passed. On the zero-time call
    // made from onAddedToStage, mDrawCount is shown as it stands.
    const std::int32_t drawFigure = mTotalTime > 0 ? mDrawCount - 2 : mDrawCount;
    mTextField->setText("FPS: " + lang::toFixed(mFps, mFps < 100 ? 1 : 0) + "\nDRW: " + lang::str(drawFigure));
}

void StatsDisplay::render(RenderSupport& support, double parentAlpha) {
    support.finishQuadBatch();
    display::Sprite::render(support, parentAlpha);
}

}  // namespace engine::core
