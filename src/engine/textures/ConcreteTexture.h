#pragma once
// The texture that owns a GPU texture object: a power-of-two texture with mip levels or a
// rectangle texture of any size. It fills it from bitmap data (building the mip chain in
// software) or from ATF data (optionally in the background with a completion callback), clears
// it to a colour, and makes it anew after the GPU context was lost.
//
// Restore: while `onRestore` is set (and the engine handles lost contexts), the texture listens
// for the engine's "context3DCreate"; then it makes a new GPU object on the new context, runs
// the restore function, and clears the object to transparent black if nothing filled it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/textures/Texture.h"
#include "host/display3D/TextureBase.h"
#include "lang/Function.h"

namespace host::display {
class Bitmap;
}
namespace host::events {
class Event;
}
namespace engine::textures {

class ConcreteTexture : public Texture {
public:
    // A scale of 0 or below is stored as 1.0 (NaN as it is).
    ConcreteTexture(lang::Ref<host::display3D::TextureBase> base, std::string format, std::int32_t width,
                    std::int32_t height, bool mipMapping, bool premultipliedAlpha,
                    bool optimizedForRenderTexture = false, double scale = 1, bool repeat = false);
    ~ConcreteTexture() override;

    // Frees the GPU texture and stops listening for new contexts.
    void dispose() override;
    bool repeat() const override { return mRepeat; }
    double width() const override { return mWidth / mScale; }
    double height() const override { return mHeight / mScale; }
    double nativeWidth() const override { return mWidth; }
    double nativeHeight() const override { return mHeight; }
    double scale() const override { return mScale; }
    host::display3D::TextureBase* base() const override { return mBase.get(); }
    ConcreteTexture* root() const override { return const_cast<ConcreteTexture*>(this); }
    const std::string& format() const override { return mFormat; }
    bool mipMapping() const override { return mMipMapping; }
    bool premultipliedAlpha() const override { return mPremultipliedAlpha; }

    // Uploads the pixels as level 0 (a bitmap of another size is copied into a transparent one
    // of the texture's size first, never scaled) and, when mip-mapped, the halved levels below.
    void uploadBitmapData(const host::display::BitmapData& data);
    // uploadBitmapData with the bitmap's bitmap data.
    void uploadBitmap(const host::display::Bitmap& bitmap);
    // ATF data from `offset`: synchronously, in the background (`async` true), or in the
    // background with a callback that gets the texture (one parameter) or nothing. Throws Error
    // "This texture type does not support ATF data" on a rectangle texture.
    void uploadAtfData(const host::utils::ByteArray& data, std::int32_t offset = 0);
    void uploadAtfData(const host::utils::ByteArray& data, std::int32_t offset, bool async);
    void uploadAtfData(const host::utils::ByteArray& data, std::int32_t offset, const lang::Function& async);
    // A new, empty GPU object of the same kind, size, format and render-target flag on the
    // current context (the old one belonged to the lost context and is not disposed).
    void createBase();
    // Fills the whole texture with one colour (RGB of `color`) and alpha, premultiplied when the
    // texture is. Throws MissingContextError without a context; the context renders to the back
    // buffer afterwards.
    void clear(std::uint32_t color = 0, double alpha = 0.0);

    bool optimizedForRenderTexture() const noexcept { return mOptimizedForRenderTexture; }
    // Whether the present GPU object received content (an upload or a clear).
    bool dataUploaded() const noexcept { return mDataUploaded; }

    // The restore function (a callable of no parameters, or null). Setting it needs a current
    // engine: a value is kept, and the texture listens for new contexts, only while the engine
    // handles lost contexts; otherwise null is stored.
    const lang::Function& onRestore() const noexcept { return mOnRestore; }
    void setOnRestore(const lang::Function& value);

private:
    struct PendingReady {
        lang::Ref<host::display3D::TextureBase> base;
        lang::Function callback;
    };

    void onContextCreated();
    void onTextureReady(host::events::Event* event);
    void uploadAtf(const host::utils::ByteArray& data, std::int32_t offset, bool async, const lang::Function& callback);
    void stopListening();

    lang::Ref<host::display3D::TextureBase> mBase;
    std::string mFormat;
    std::int32_t mWidth;
    std::int32_t mHeight;
    bool mMipMapping;
    bool mPremultipliedAlpha;
    bool mOptimizedForRenderTexture;
    double mScale;
    bool mRepeat;
    lang::Function mOnRestore;
    bool mDataUploaded = false;

    // The engine the lost-context handler is registered on (kept so that it can be removed
    // there even after another engine became current). Weak: the engine owns its display tree,
    // which owns this texture through its images, so a Ref here would keep both alive forever.
    lang::Ref<core::EngineContext::WeakLink> mRestoreEngine;
    // Background ATF uploads waiting for "textureReady", oldest first.
    std::vector<PendingReady> mPendingReady;
};

}  // namespace engine::textures
