#pragma once
// One glyph of a bitmap font: its picture (a region of the font texture), its character code,
// where the picture sits relative to the pen and the line top, how far the pen moves after it,
// and the kerning amounts to apply when it follows certain other characters.
//
// Positions and sizes are in points of the font texture.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/textures/Texture.h"
#include "lang/Object.h"

namespace engine::display {
class Image;
}

namespace engine::text {

class BitmapChar : public lang::Object {
public:
    BitmapChar(std::int32_t id, lang::Ref<textures::Texture> texture, double xOffset, double yOffset,
               double xAdvance);
    ~BitmapChar() override;

    // Stores the pen movement before this glyph when it follows `charID` (replacing an earlier one).
    void addKerning(std::int32_t charID, double amount);
    // The amount stored for `charID`, or 0.
    double getKerning(std::int32_t charID) const;
    // A new (not pooled) image of the glyph.
    lang::Ref<display::Image> createImage() const;

    std::int32_t charID() const noexcept { return mCharID; }
    double xOffset() const noexcept { return mXOffset; }
    double yOffset() const noexcept { return mYOffset; }
    double xAdvance() const noexcept { return mXAdvance; }
    const lang::Ref<textures::Texture>& texture() const noexcept { return mTexture; }
    double width() const { return mTexture->width(); }
    double height() const { return mTexture->height(); }

private:
    lang::Ref<textures::Texture> mTexture;
    std::int32_t mCharID;
    double mXOffset;
    double mYOffset;
    double mXAdvance;
    // Preceding character code -> amount; made by the first addKerning.
    std::unique_ptr<std::unordered_map<std::int32_t, double>> mKernings;
};

}  // namespace engine::text
