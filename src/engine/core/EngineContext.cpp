/*
 * Keeps the current instance and a static table of shared context data for each Stage3D, counting
 * how many instances are bound to each surface. setStage3D moves an instance between table entries
 * and drops an entry once its count reaches zero. contextData reads that entry, or the instance's
 * own detached dictionary when it has no Stage3D. The program registry sits in that dictionary
 * under PROGRAM_DATA_NAME: programs() creates the dictionary and registry on demand, and the
 * register, delete and lookup calls all go through findPrograms, so they see whichever registry
 * the surface holds now.
 */
#include "engine/core/EngineContext.h"

#include "engine/core/RenderSupport.h"
#include "lang/Error.h"

namespace engine::core {

using host::display3D::Program3D;

lang::Object* EngineContext::ContextData::get(std::string_view key) const {
    const auto it = mEntries.find(key);
    return it == mEntries.end() ? nullptr : it->second.get();
}

void EngineContext::ContextData::set(const std::string& key, lang::Ref<lang::Object> value) {
    mEntries[key] = std::move(value);
}

void EngineContext::ContextData::remove(std::string_view key) {
    const auto it = mEntries.find(key);
    if (it != mEntries.end()) mEntries.erase(it);
}

// The link starts out pointing at this instance, and the destructor clears it.
EngineContext::EngineContext() : mWeakLink(new WeakLink(this)) {}

EngineContext::~EngineContext() {
    // Cleared first, so holders of the link read null even while the rest of the teardown runs.
    mWeakLink->mTarget = nullptr;
    if (sCurrent == this) sCurrent = nullptr;
    // Releases this instance's count on its surface entry; if it was the last user, the shared
    // data goes with it.
    setStage3D(nullptr);
}

std::unordered_map<const host::display::Stage3D*, EngineContext::Surface>& EngineContext::surfaces() {
    static std::unordered_map<const host::display::Stage3D*, Surface> map;
    return map;
}

host::display3D::Context3D* EngineContext::currentContext() noexcept {
    return sCurrent ? sCurrent->mContext.get() : nullptr;
}

double EngineContext::currentContentScaleFactor() {
    return sCurrent ? sCurrent->contentScaleFactor() : 1.0;
}

bool EngineContext::contextValid() const noexcept {
    if (!mContext) return false;
    const std::string& info = mContext->driverInfo();
    return !info.empty() && info != "Disposed";
}

void EngineContext::setStage3D(host::display::Stage3D* value) {
    if (value == mStage3D.get()) return;
    if (mStage3D) {
        auto& map = surfaces();
        const auto it = map.find(mStage3D.get());
        // Two instances on one surface give users == 2: the first to leave drops it to 1 and keeps
        // the data, and the second drops it to 0 and erases the entry.
        if (it != map.end() && --it->second.users <= 0) map.erase(it);
    }
    mStage3D = value;
    // operator[] makes a new entry with users 0 and no data, so contextData stays null until
    // createContextData runs.
    if (mStage3D) ++surfaces()[mStage3D.get()].users;
}

EngineContext::ContextData* EngineContext::contextData() const {
    if (!mStage3D) return mDetachedData.get();
    auto& map = surfaces();
    const auto it = map.find(mStage3D.get());
    // An instance bound to a surface that has no entry reads null here.
    return it == map.end() ? nullptr : it->second.data.get();
}

void EngineContext::createContextData() {
    lang::Ref<ContextData> data = lang::make<ContextData>();
    data->set(PROGRAM_DATA_NAME, lang::make<ProgramRegistry>());
    if (mStage3D) {
        // Every instance on this surface now shares the new dictionary, and the old one is
        // dropped.
        surfaces()[mStage3D.get()].data = std::move(data);
    } else {
        mDetachedData = std::move(data);
    }
}

void EngineContext::resetPrograms() {
    if (ContextData* data = contextData()) {
        data->set(PROGRAM_DATA_NAME, lang::make<ProgramRegistry>());
    } else {
        createContextData();
    }
}

EngineContext::ProgramRegistry* EngineContext::findPrograms() const {
    ContextData* data = contextData();
    return data ? dynamic_cast<ProgramRegistry*>(data->get(PROGRAM_DATA_NAME)) : nullptr;
}

EngineContext::ProgramRegistry& EngineContext::programs() {
    // If the key holds an object that is not a ProgramRegistry, the dynamic_cast in findPrograms
    // gives null, and resetPrograms replaces that object.
    if (!contextData()) createContextData();
    ProgramRegistry* registry = findPrograms();
    if (!registry) {
        resetPrograms();
        registry = findPrograms();
    }
    return *registry;
}

lang::Ref<Program3D> EngineContext::registerProgram(const std::string& name, const host::utils::ByteArray& vertexShader,
                                                    const host::utils::ByteArray& fragmentShader) {
    // The old program of this name is disposed before the context is checked, so it is gone even
    // when this call then throws.
    deleteProgram(name);
    if (!mContext) lang::throwNullReference();
    lang::Ref<Program3D> program = mContext->createProgram();
    program->upload(vertexShader, fragmentShader);
    programs().programs[name] = program;
    return program;
}

lang::Ref<Program3D> EngineContext::registerProgramFromSource(const std::string& name, std::string_view vertexShader,
                                                              std::string_view fragmentShader) {
    deleteProgram(name);
    lang::Ref<Program3D> program = RenderSupport::assembleAgal(vertexShader, fragmentShader);
    programs().programs[name] = program;
    return program;
}

void EngineContext::deleteProgram(std::string_view name) {
    ProgramRegistry* registry = findPrograms();
    if (!registry) return;
    const auto it = registry->programs.find(name);
    if (it == registry->programs.end()) return;
    // The Ref is copied before the erase so the program stays alive long enough to be disposed.
    const lang::Ref<Program3D> program = it->second;
    registry->programs.erase(it);
    if (program) program->dispose();
}

Program3D* EngineContext::getProgram(std::string_view name) const {
    ProgramRegistry* registry = findPrograms();
    if (!registry) return nullptr;
    const auto it = registry->programs.find(name);
    return it == registry->programs.end() ? nullptr : it->second.get();
}

bool EngineContext::hasProgram(std::string_view name) const {
    const ProgramRegistry* registry = findPrograms();
    return registry && registry->programs.find(name) != registry->programs.end();
}

void EngineContext::reset() noexcept {
    // Leaves the surface table and every instance's data as they are.
    sCurrent = nullptr;
    sHandleLostContext = true;
}

}  // namespace engine::core
