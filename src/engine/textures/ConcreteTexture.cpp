/*
 * Wraps one GPU texture object and writes its content. Bitmap uploads go to level 0 and, for
 * mip-mapped non-rectangle textures, to each halved level drawn in software. ATF uploads go to the
 * GPU object directly, and background ones finish later through textureReady events matched
 * against the pending list. mDataUploaded records whether the current object got content. With a
 * restore function set, the engine's context-created event runs createBase, then the restore
 * function, then a clear if nothing filled the new object.
 */
#include "engine/textures/ConcreteTexture.h"

#include <algorithm>

#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/errors/MissingContextError.h"
#include "engine/events/Event.h"
#include "engine/utils/Color.h"
#include "host/display/Bitmap.h"
#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/RectangleTexture.h"
#include "host/display3D/Texture.h"
#include "host/events/Event.h"
#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::textures {

using host::display::BitmapData;
using host::display3D::TextureBase;
using utils::Color;

ConcreteTexture::ConcreteTexture(lang::Ref<TextureBase> base, std::string format, std::int32_t width,
                                 std::int32_t height, bool mipMapping, bool premultipliedAlpha,
                                 bool optimizedForRenderTexture, double scale, bool repeat)
    : mBase(std::move(base)),
      mFormat(std::move(format)),
      mWidth(width),
      mHeight(height),
      mMipMapping(mipMapping),
      mPremultipliedAlpha(premultipliedAlpha),
      mOptimizedForRenderTexture(optimizedForRenderTexture),
      mScale(scale <= 0 ? 1.0 : scale),
      mRepeat(repeat) {}

ConcreteTexture::~ConcreteTexture() {
    // The engine and the GPU textures call back through plain bindings to this object: drop them
    // all, also when the owner forgot to dispose.
    stopListening();
    const lang::Function listener = lang::Function::bind(this, &ConcreteTexture::onTextureReady);
    // Each pending entry's GPU object could still fire textureReady after this object is gone, so
    // the listener is taken off every one of them.
    for (const PendingReady& pending : mPendingReady) {
        pending.base->removeEventListener(host::events::Event::TEXTURE_READY, listener);
    }
}

void ConcreteTexture::stopListening() {
    // The listener is removed from the engine it was registered on, not from the current one.
    // Clearing mRestoreEngine makes a second call do nothing.
    if (mRestoreEngine) {
        // An engine that is gone took its listeners with it.
        if (core::EngineContext* engine = mRestoreEngine->get()) {
            engine->removeEventListener(events::Event::CONTEXT3D_CREATE,
                                        lang::Function::bind(this, &ConcreteTexture::onContextCreated));
        }
        mRestoreEngine = nullptr;
    }
}

void ConcreteTexture::dispose() {
    if (mBase) mBase->dispose();
    // Unlike setting onRestore, this works without a current engine: textures may outlive it.
    stopListening();
    mOnRestore = nullptr;
    Texture::dispose();
}

void ConcreteTexture::uploadBitmapData(const BitmapData& data) {
    const BitmapData* source = &data;
    lang::Ref<BitmapData> enlarged;
    // A source of another size is copied unscaled into the top-left corner of a transparent bitmap
    // of the texture's size. For example, a 100x60 bitmap on a 128x64 texture leaves a transparent
    // strip on the right and at the bottom. The copy is disposed after the upload.
    if (data.width() != mWidth || data.height() != mHeight) {
        enlarged = lang::make<BitmapData>(mWidth, mHeight, true, 0);
        enlarged->copyPixels(data, data.rect(), host::geom::Point(0, 0));
        source = enlarged.get();
    }

    if (!mBase->isRectangle()) {
        auto& texture = static_cast<host::display3D::Texture&>(*mBase);
        texture.uploadFromBitmapData(*source, 0);
        // Mip levels are built only when both sides of the source exceed one pixel; a source one
        // pixel wide or high gets level 0 alone.
        if (mMipMapping && source->width() > 1 && source->height() > 1) {
            const double sourceWidth = source->width();
            const double sourceHeight = source->height();
            std::int32_t currentWidth = source->width() >> 1;
            std::int32_t currentHeight = source->height() >> 1;
            std::uint32_t level = 1;
            // One canvas, sized for level 1, is reused for every level: each pass clears the
            // level's area and draws the source into it, scaled down with smoothing.
            const lang::Ref<BitmapData> canvas = lang::make<BitmapData>(currentWidth, currentHeight, true, 0);
            host::geom::Matrix transform;
            host::geom::Rectangle bounds(0, 0, 0, 0);
            // For an 8x2 source the levels are 4x1, then 2x1 (the height has already halved to 0
            // and is held at 1), then 1x1. After that both sides halve to 0 and the loop ends.
            while (currentWidth >= 1 || currentHeight >= 1) {
                // A level is at least one pixel wide and high. Halving a side that is already
                // one pixel would draw the image less than a pixel high (or wide), covering no
                // pixel at all, so that side keeps its one pixel: the smallest levels of a
                // non-square texture hold the image instead of nothing. While both sides halve,
                // this is the plain halving.
                const std::int32_t levelWidth = std::max(currentWidth, 1);
                const std::int32_t levelHeight = std::max(currentHeight, 1);
                bounds.width = levelWidth;
                bounds.height = levelHeight;
                transform.setTo(levelWidth / sourceWidth, 0, 0, levelHeight / sourceHeight, 0, 0);
                canvas->fillRect(bounds, 0);
                canvas->draw(*source, &transform, nullptr, true);
                texture.uploadFromBitmapData(*canvas, level++);
                currentWidth >>= 1;
                currentHeight >>= 1;
            }
            canvas->dispose();
        }
    } else {
        static_cast<host::display3D::RectangleTexture&>(*mBase).uploadFromBitmapData(*source);
    }

    if (enlarged) enlarged->dispose();
    // This is set only after the upload calls returned; an upload that throws leaves the flag as
    // it was.
    mDataUploaded = true;
}

void ConcreteTexture::uploadBitmap(const host::display::Bitmap& bitmap) { uploadBitmapData(*bitmap.bitmapData()); }

void ConcreteTexture::uploadAtfData(const host::utils::ByteArray& data, std::int32_t offset) {
    uploadAtf(data, offset, false, nullptr);
}

void ConcreteTexture::uploadAtfData(const host::utils::ByteArray& data, std::int32_t offset, bool async) {
    uploadAtf(data, offset, async, nullptr);
}

void ConcreteTexture::uploadAtfData(const host::utils::ByteArray& data, std::int32_t offset,
                                    const lang::Function& async) {
    // A null callback means a synchronous upload; any other callable makes it a background upload
    // that reports through that callable.
    uploadAtf(data, offset, !async.isNull(), async);
}

void ConcreteTexture::uploadAtf(const host::utils::ByteArray& data, std::int32_t offset, bool async,
                                const lang::Function& callback) {
    if (mBase->isRectangle()) throw lang::Error("This texture type does not support ATF data");
    auto& texture = static_cast<host::display3D::Texture&>(*mBase);
    const lang::Function listener = lang::Function::bind(this, &ConcreteTexture::onTextureReady);
    if (callback) {
        // Registered before the upload starts: without a runtime loop the upload finishes inside
        // the call.
        texture.addEventListener(host::events::Event::TEXTURE_READY, listener);
        // Each entry pairs the current GPU object with its callback, so a ready event is still
        // matched by its target after createBase has replaced mBase.
        mPendingReady.push_back({mBase, callback});
    }
    try {
        texture.uploadCompressedTextureFromByteArray(data, lang::toUint32(offset), async);
    } catch (...) {
        // On failure, the entry just pushed is taken back. The listener leaves the GPU object only
        // when no older upload on it is still waiting, and then the error is rethrown.
        if (callback) {
            mPendingReady.pop_back();
            const bool stillWaiting = std::any_of(mPendingReady.begin(), mPendingReady.end(),
                                                  [&](const PendingReady& p) { return p.base == mBase; });
            if (!stillWaiting) texture.removeEventListener(host::events::Event::TEXTURE_READY, listener);
        }
        throw;
    }
    mDataUploaded = true;
}

void ConcreteTexture::onTextureReady(host::events::Event* event) {
    // This reference keeps the texture alive while the callback runs, because the callback may
    // release the last other reference.
    const lang::Ref<ConcreteTexture> keep(this);
    host::events::EventDispatcher* target = event ? event->target() : nullptr;
    // Entries are matched by the event's target, and a null event or a target with no entry is
    // ignored. When several uploads on one object are waiting, the oldest is served first.
    auto it = std::find_if(mPendingReady.begin(), mPendingReady.end(), [&](const PendingReady& p) {
        return static_cast<host::events::EventDispatcher*>(p.base.get()) == target;
    });
    if (it == mPendingReady.end()) return;
    const lang::Ref<TextureBase> base = it->base;
    const lang::Function callback = it->callback;
    mPendingReady.erase(it);
    const bool stillWaiting = std::any_of(mPendingReady.begin(), mPendingReady.end(),
                                          [&](const PendingReady& p) { return p.base == base; });
    if (!stillWaiting) {
        base->removeEventListener(host::events::Event::TEXTURE_READY,
                                  lang::Function::bind(this, &ConcreteTexture::onTextureReady));
    }
    // A callback that declares one parameter gets the texture; a callback of any other arity is
    // called with none.
    if (callback.length() == 1) callback(static_cast<Texture*>(this));
    else callback();
}

void ConcreteTexture::createBase() {
    host::display3D::Context3D* context = core::EngineContext::currentContext();
    if (!context) lang::throwNullReference();
    // The kind of the old object decides the kind of the new one, so a rectangle texture stays a
    // rectangle texture. The old object is replaced, not disposed.
    if (!mBase->isRectangle()) {
        mBase = context->createTexture(mWidth, mHeight, mFormat, mOptimizedForRenderTexture, 0);
    } else {
        mBase = context->createRectangleTexture(mWidth, mHeight, mFormat, mOptimizedForRenderTexture);
    }
    // The new object is empty, so the flag drops until something fills it; onContextCreated checks
    // it to decide whether to clear.
    mDataUploaded = false;
}

void ConcreteTexture::clear(std::uint32_t color, double alpha) {
    host::display3D::Context3D* context = core::EngineContext::currentContext();
    if (!context) throw errors::MissingContextError();
    // Premultiplied textures store colour channels already multiplied by alpha, so 0xFF8040 at
    // alpha 0.5 becomes red about 127, green 64, blue 32. At alpha 1 or above the colour is used
    // as given.
    if (mPremultipliedAlpha && alpha < 1.0) {
        color = Color::rgb(lang::toInt32(Color::getRed(color) * alpha), lang::toInt32(Color::getGreen(color) * alpha),
                           lang::toInt32(Color::getBlue(color) * alpha));
    }
    // Rendering is pointed at this texture only for the clear, and it returns to the back buffer
    // even when the clear threw.
    context->setRenderToTexture(mBase);
    try {
        core::RenderSupport::clear(color, alpha);
    } catch (const lang::Error&) {
        // A failed clear leaves the texture as it is; it still counts as filled.
    }
    context->setRenderToBackBuffer();
    mDataUploaded = true;
}

void ConcreteTexture::setOnRestore(const lang::Function& value) {
    core::EngineContext* engine = core::EngineContext::current();
    if (!engine) lang::throwNullReference();
    // Any earlier registration, possibly on another engine, is removed first, so the handler is
    // never registered twice.
    stopListening();
    // A null value, or an engine that does not handle lost contexts, stores null and leaves the
    // texture unregistered.
    if (value && core::EngineContext::handleLostContext()) {
        mOnRestore = value;
        mRestoreEngine = engine->weakLink();
        engine->addEventListener(events::Event::CONTEXT3D_CREATE,
                                 lang::Function::bind(this, &ConcreteTexture::onContextCreated));
    } else {
        mOnRestore = nullptr;
    }
}

void ConcreteTexture::onContextCreated() {
    const lang::Ref<ConcreteTexture> keep(this);
    createBase();
    // A copy: the restore function may replace itself while it runs.
    if (const lang::Function restore = mOnRestore) restore();
    // If the restore function did not fill the new object, it is cleared to transparent black so
    // that it holds defined content.
    if (!mDataUploaded) clear();
}

}  // namespace engine::textures
