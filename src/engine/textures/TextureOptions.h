#pragma once
// The creation settings that Texture::fromData hands on to the other texture factories.

#include <string>

#include "lang/Function.h"
#include "lang/Object.h"

namespace engine::textures {

class TextureOptions : public lang::Object {
public:
    // Stores the values as given (the scale unchecked); not for render targets, no callback.
    explicit TextureOptions(double scale = 1.0, bool mipMapping = false, std::string format = "bgra",
                            bool repeat = false);

    virtual lang::Ref<TextureOptions> clone() const;

    // Pixels per point. Setting 0, a negative value or NaN takes the current engine's content
    // scale factor (1.0 without an engine).
    virtual double scale() const noexcept { return mScale; }
    virtual void setScale(double value);
    virtual const std::string& format() const noexcept { return mFormat; }
    virtual void setFormat(std::string value) { mFormat = std::move(value); }
    virtual bool mipMapping() const noexcept { return mMipMapping; }
    virtual void setMipMapping(bool value) noexcept { mMipMapping = value; }
    virtual bool optimizeForRenderToTexture() const noexcept { return mOptimizeForRenderToTexture; }
    virtual void setOptimizeForRenderToTexture(bool value) noexcept { mOptimizeForRenderToTexture = value; }
    virtual bool repeat() const noexcept { return mRepeat; }
    virtual void setRepeat(bool value) noexcept { mRepeat = value; }
    // Completion callback of a background ATF upload (null: synchronous upload).
    virtual const lang::Function& onReady() const noexcept { return mOnReady; }
    virtual void setOnReady(lang::Function value) { mOnReady = std::move(value); }

private:
    double mScale;
    std::string mFormat;
    bool mMipMapping;
    bool mOptimizeForRenderToTexture = false;
    lang::Function mOnReady;
    bool mRepeat;
};

}  // namespace engine::textures
