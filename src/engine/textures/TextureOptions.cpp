/*
 * Builds and copies texture creation settings; only setScale checks its input, while the
 * constructor stores the scale exactly as given.
 */
#include "engine/textures/TextureOptions.h"

#include "engine/core/EngineContext.h"

namespace engine::textures {

TextureOptions::TextureOptions(double scale, bool mipMapping, std::string format, bool repeat)
    : mScale(scale), mFormat(std::move(format)), mMipMapping(mipMapping), mRepeat(repeat) {}

lang::Ref<TextureOptions> TextureOptions::clone() const {
    lang::Ref<TextureOptions> copy = lang::make<TextureOptions>(mScale, mMipMapping, mFormat, mRepeat);
    // The constructor always starts with render-to-texture off and no callback, so clone copies
    // these two afterwards; without them a copy would lose both.
    copy->setOptimizeForRenderToTexture(mOptimizeForRenderToTexture);
    copy->setOnReady(mOnReady);
    return copy;
}

void TextureOptions::setScale(double value) {
    mScale = value > 0 ? value : core::EngineContext::currentContentScaleFactor();
}

}  // namespace engine::textures
