/*
 * Stores a glyph's fields unchanged and keeps kerning amounts in a map allocated only when the
 * first pair is added. createImage wraps the glyph's texture in a fresh Image each time.
 */
#include "engine/text/BitmapChar.h"

#include "engine/display/Image.h"

namespace engine::text {

BitmapChar::BitmapChar(std::int32_t id, lang::Ref<textures::Texture> texture, double xOffset, double yOffset,
                       double xAdvance)
    : mTexture(std::move(texture)), mCharID(id), mXOffset(xOffset), mYOffset(yOffset), mXAdvance(xAdvance) {}

BitmapChar::~BitmapChar() = default;

void BitmapChar::addKerning(std::int32_t charID, double amount) {
    if (!mKernings) mKernings = std::make_unique<std::unordered_map<std::int32_t, double>>();
    (*mKernings)[charID] = amount;
}

double BitmapChar::getKerning(std::int32_t charID) const {
    // A glyph that never got a kerning pair has no map, so every lookup answers 0 without
    // allocating.
    if (!mKernings) return 0.0;
    const auto it = mKernings->find(charID);
    return it == mKernings->end() ? 0.0 : it->second;
}

lang::Ref<display::Image> BitmapChar::createImage() const { return lang::make<display::Image>(mTexture); }

}  // namespace engine::text
