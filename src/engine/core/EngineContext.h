#pragma once
// What the render state and the textures need of the engine instance: the current instance,
// its GPU context, content scale factor, profile and back-buffer size, the lost-context switch,
// and the dispatcher on which every new GPU context is announced ("context3DCreate", data: the
// context).
//
// The engine instance derives from this class, keeps the fields current (mContext when a
// context is set up, the others from its viewport) and makes itself current. Until then, and in
// tests, an EngineContext is made directly and filled through the setters.

#include <cstdint>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "host/display3D/Context3D.h"
#include "lang/Object.h"

namespace engine::core {

class EngineContext : public events::EventDispatcher {
public:
    EngineContext();
    ~EngineContext() override;

    // The current instance, or null.
    static EngineContext* current() noexcept { return sCurrent; }
    // Makes `value` current (null: none). An instance that goes away stops being current.
    static void setCurrent(EngineContext* value) noexcept { sCurrent = value; }
    // The current instance's context, or null when there is no instance or no context.
    static host::display3D::Context3D* currentContext() noexcept;
    // The current instance's content scale factor, or 1.0 without an instance.
    static double currentContentScaleFactor();

    // Whether a new context after a loss is taken up (textures restore themselves) or fatal.
    static bool handleLostContext() noexcept { return sHandleLostContext; }
    static void setHandleLostContext(bool value) noexcept { sHandleLostContext = value; }

    // The GPU context (null before the first one arrives).
    const lang::Ref<host::display3D::Context3D>& context() const noexcept { return mContext; }
    void setContext(lang::Ref<host::display3D::Context3D> value) { mContext = std::move(value); }

    // Pixels per stage point.
    virtual double contentScaleFactor() const { return mContentScaleFactor; }
    void setContentScaleFactor(double value) noexcept { mContentScaleFactor = value; }
    // The name of the profile the context was made for.
    virtual const std::string& profile() const { return mProfile; }
    void setProfile(std::string value) { mProfile = std::move(value); }
    // The back buffer in pixels.
    virtual std::int32_t backBufferWidth() const { return mBackBufferWidth; }
    virtual std::int32_t backBufferHeight() const { return mBackBufferHeight; }
    void setBackBufferSize(std::int32_t width, std::int32_t height) noexcept {
        mBackBufferWidth = width;
        mBackBufferHeight = height;
    }

    // Tests: no current instance, lost contexts handled.
    static void reset() noexcept;

protected:
    lang::Ref<host::display3D::Context3D> mContext;
    double mContentScaleFactor = 1.0;
    std::string mProfile = "baseline";
    std::int32_t mBackBufferWidth = 0;
    std::int32_t mBackBufferHeight = 0;

private:
    static inline EngineContext* sCurrent = nullptr;
    static inline bool sHandleLostContext = true;
};

}  // namespace engine::core
