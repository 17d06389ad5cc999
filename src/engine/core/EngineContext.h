#pragma once
// The engine instance as the rendering classes see it: the current instance, its GPU context,
// the Stage3D it renders into, content scale factor, profile and back-buffer size, the
// lost-context switch, the dispatcher on which every new GPU context is announced
// ("context3DCreate", data: the context), and the shader program registry.
//
// The engine instance (core::Engine) derives from this class and keeps it current. Tests that
// need no frame loop make an EngineContext directly and fill it through the setters.
//
// Context data: per Stage3D, one dictionary of render data shared by every user of that
// surface; it outlives context losses. The program registry lives in it under
// "Engine.programs": program name -> Program3D. createContextData (made by each new instance)
// replaces the surface's dictionary by a new one; resetPrograms (on every new context) replaces
// the registry by an empty one, dropping the programs of the old context without disposing
// them. An entry goes when the last instance using its Stage3D does.
//
// Lifetime: instances are owned by Refs; one that goes away stops being current.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/events/EventDispatcher.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/Program3D.h"
#include "host/utils/ByteArray.h"
#include "lang/Object.h"

namespace engine::core {

class Engine;

class EngineContext : public events::EventDispatcher {
public:
    // Key of the program registry in the context data.
    static constexpr const char* PROGRAM_DATA_NAME = "Engine.programs";

    // Name -> object, looked up without building strings.
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
    };
    template <class T>
    using NameMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

    // The shared render data of one Stage3D.
    class ContextData : public lang::Object {
    public:
        // The object under the key, or null.
        lang::Object* get(std::string_view key) const;
        void set(const std::string& key, lang::Ref<lang::Object> value);
        void remove(std::string_view key);
        bool has(std::string_view key) const { return mEntries.find(key) != mEntries.end(); }

    private:
        NameMap<lang::Ref<lang::Object>> mEntries;
    };
    // The program registry of one context.
    class ProgramRegistry : public lang::Object {
    public:
        NameMap<lang::Ref<host::display3D::Program3D>> programs;
    };

    // A link to an instance that does not keep it alive: it reads null once the instance is
    // gone. For objects the instance (indirectly) owns that need to reach it again later, such as
    // a texture removing its lost-context listener, where a Ref would close a cycle.
    class WeakLink : public lang::Object {
    public:
        EngineContext* get() const noexcept { return mTarget; }

    private:
        friend class EngineContext;
        explicit WeakLink(EngineContext* target) noexcept : mTarget(target) {}
        EngineContext* mTarget;
    };

    EngineContext();
    ~EngineContext() override;

    // This instance's weak link (one per instance, cleared by its destructor).
    const lang::Ref<WeakLink>& weakLink() const noexcept { return mWeakLink; }

    // The current instance, or null.
    static EngineContext* current() noexcept { return sCurrent; }
    // Makes `value` current (null: none).
    static void setCurrent(EngineContext* value) noexcept { sCurrent = value; }
    // The current instance's context, or null when there is no instance or no context.
    static host::display3D::Context3D* currentContext() noexcept;
    // The current instance's content scale factor, or 1.0 without an instance.
    static double currentContentScaleFactor();

    // Whether a new context after a loss is taken up (textures restore themselves) or fatal.
    static bool handleLostContext() noexcept { return sHandleLostContext; }
    static void setHandleLostContext(bool value) noexcept { sHandleLostContext = value; }

    // This instance as the full engine, or null for a bare context.
    virtual Engine* engine() noexcept { return nullptr; }

    // The GPU context (null before the first one arrives).
    const lang::Ref<host::display3D::Context3D>& context() const noexcept { return mContext; }
    void setContext(lang::Ref<host::display3D::Context3D> value) { mContext = std::move(value); }
    // A context exists and its driverInfo is neither empty nor "Disposed".
    bool contextValid() const noexcept;

    // The surface rendered into (null for a bare context without one).
    host::display::Stage3D* stage3D() const noexcept { return mStage3D.get(); }
    // Binds the instance to a surface (the engine does this once, at construction).
    void setStage3D(host::display::Stage3D* value);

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

    // --- context data and programs ---
    // The shared data of this instance's Stage3D (an instance without one keeps its own); null
    // until created.
    ContextData* contextData() const;
    // A new dictionary for this instance's Stage3D, holding an empty program registry; it
    // replaces the one other instances on the surface share, and they then share the new one.
    void createContextData();
    // A new, empty program registry (the programs of an earlier context are not disposed).
    void resetPrograms();

    // Uploads the byte code into a new program of the context and registers it under the name,
    // replacing (and disposing) any program of that name.
    lang::Ref<host::display3D::Program3D> registerProgram(const std::string& name,
                                                          const host::utils::ByteArray& vertexShader,
                                                          const host::utils::ByteArray& fragmentShader);
    // The same from shader assembly text (RenderSupport::assembleAgal; MissingContextError
    // without a context).
    lang::Ref<host::display3D::Program3D> registerProgramFromSource(const std::string& name,
                                                                    std::string_view vertexShader,
                                                                    std::string_view fragmentShader);
    // Disposes and forgets the program of that name, if any.
    void deleteProgram(std::string_view name);
    // The program of that name, or null.
    host::display3D::Program3D* getProgram(std::string_view name) const;
    bool hasProgram(std::string_view name) const;

    // Tests: no current instance, lost contexts handled.
    static void reset() noexcept;

protected:
    // The registry of this instance's Stage3D, made when missing.
    ProgramRegistry& programs();
    ProgramRegistry* findPrograms() const;

    lang::Ref<host::display3D::Context3D> mContext;
    lang::Ref<host::display::Stage3D> mStage3D;
    double mContentScaleFactor = 1.0;
    std::string mProfile = "baseline";
    std::int32_t mBackBufferWidth = 0;
    std::int32_t mBackBufferHeight = 0;

private:
    lang::Ref<WeakLink> mWeakLink;
    lang::Ref<ContextData> mDetachedData;

    struct Surface {
        lang::Ref<ContextData> data;
        std::int32_t users = 0;
    };
    // Stage3D -> its shared data and the number of instances bound to it. The instances hold
    // their Stage3D by Ref, so a key never outlives its surface.
    static std::unordered_map<const host::display::Stage3D*, Surface>& surfaces();

    static inline EngineContext* sCurrent = nullptr;
    static inline bool sHandleLostContext = true;
};

}  // namespace engine::core
