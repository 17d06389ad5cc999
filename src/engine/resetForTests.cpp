/*
 * Resets the engine layer's statics through one call per subsystem, so a test starts with nothing
 * left over from the previous one. Each call is made unconditionally, whatever state the previous
 * test left.
 */
#include "engine/resetForTests.h"

#include "engine/animation/DelayedCall.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/animation/TweenSound.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameHooks.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/textures/SubTexture.h"
#include "engine/utils/SystemUtil.h"

namespace engine {

void resetForTests() {
    // The context is reset first. Then the engine-wide stage and juggler are cleared, and the game
    // hooks are removed by installing null.
    core::EngineContext::reset();
    display::Stage::setEngineStage(nullptr);
    animation::Juggler::setEngineJuggler(nullptr);
    core::GameHooks::install(nullptr);
    display::Image::resetPool();
    textures::SubTexture::resetPool();
    animation::Tween::resetPool();
    animation::TweenSound::resetPool();
    animation::DelayedCall::resetPool();
    events::Event::resetPool();
    events::EventDispatcher::reset();
    animation::Transitions::reset();
    // Empties BitmapFont's shared line list and destroys every CharLocation record, pooled or
    // still on loan.
    text::BitmapFont::resetPools();
    text::TextField::resetStatics();
    filters::ColorMatrixFilter::resetPool();
    display::BlendMode::reset();
    utils::SystemUtil::reset();
}

}  // namespace engine
