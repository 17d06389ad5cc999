/*
 * Registers the extension with the host and exposes its functions to the runtime. When the runtime
 * initializes a context, GameCenterContextInitializer hands over the function table and creates
 * the shared handler for that context. Each exported function forwards its runtime arguments to
 * that handler and returns nullptr while no handler exists or when too few arguments arrive.
 * reset() drops the handler, so later calls return nullptr until another context is initialized.
 */
#include "native/GameCenterExtension.h"

#include "host/external/ExtensionContext.h"
#include "native/GameCenterHandler.h"

namespace native {

namespace {

// Null until a context is initialized; every exported function reads it.
std::shared_ptr<GameCenterHandler> gHandler;

bool enough(uint32_t count, uint32_t needed) {
    return count >= needed;
}

// The functions take their arguments from the runtime's array; a call with fewer arguments than a
// function reads gives nothing instead of reading past the array.
#define KM2_NATIVE_FUNCTION(name, argc, call)                                        \
    NXObject name(NXContext, void*, uint32_t count, NXObject argv[]) {               \
        (void)argv;                                                                  \
        if (!gHandler || !enough(count, argc)) return nullptr;                             \
        return gHandler->call;                                                       \
    }

// The second argument is the count each call reads: GC_reportAchievement needs 3, so a call with 2
// arguments returns nullptr without touching argv.
KM2_NATIVE_FUNCTION(GC_isSupported, 0, isSupported())
KM2_NATIVE_FUNCTION(GC_authenticateLocalPlayer, 0, authenticateLocalPlayer())
KM2_NATIVE_FUNCTION(GC_getLocalPlayer, 0, getLocalPlayer())
KM2_NATIVE_FUNCTION(GC_reportAchievement, 3, reportAchievement(argv[0], argv[1], argv[2]))
KM2_NATIVE_FUNCTION(GC_getAchievements, 0, getAchievements())
KM2_NATIVE_FUNCTION(GC_getStoredAchievements, 1, getStoredAchievements(argv[0]))
KM2_NATIVE_FUNCTION(TD_isCloudSupported, 0, isCloudSupported())
KM2_NATIVE_FUNCTION(TD_iCloudStore, 2, iCloudStore(argv[0], argv[1]))
KM2_NATIVE_FUNCTION(TD_iCloudGetValue, 1, iCloudGetValue(argv[0]))
KM2_NATIVE_FUNCTION(TD_iCloudSync, 0, iCloudSync())
KM2_NATIVE_FUNCTION(TD_hasSafeArea, 0, hasSafeArea())

#undef KM2_NATIVE_FUNCTION

const NXNamedFunction functionMap[GameCenterExtension::kFunctionCount] = {
    {"GC_isSupported", nullptr, &GC_isSupported},
    {"GC_authenticateLocalPlayer", nullptr, &GC_authenticateLocalPlayer},
    {"GC_getLocalPlayer", nullptr, &GC_getLocalPlayer},
    {"GC_reportAchievement", nullptr, &GC_reportAchievement},
    {"GC_getAchievements", nullptr, &GC_getAchievements},
    {"GC_getStoredAchievements", nullptr, &GC_getStoredAchievements},
    {"TD_isCloudSupported", nullptr, &TD_isCloudSupported},
    {"TD_iCloudStore", nullptr, &TD_iCloudStore},
    {"TD_iCloudGetValue", nullptr, &TD_iCloudGetValue},
    {"TD_iCloudSync", nullptr, &TD_iCloudSync},
    {"TD_hasSafeArea", nullptr, &TD_hasSafeArea},
};

}  // namespace

// Hands the host the extension ID and the two extern "C" callbacks it calls on load and unload.
void GameCenterExtension::registerExtension() {
    host::external::ExtensionContext::registerExtension(kExtensionID, &GameCenterExtensionInitializer,
                                                        &GameCenterExtensionFinalizer);
}

const NXNamedFunction* GameCenterExtension::functionMap() noexcept {
    return native::functionMap;
}

const std::shared_ptr<GameCenterHandler>& GameCenterExtension::currentHandler() noexcept {
    return gHandler;
}

void GameCenterExtension::reset() {
    gHandler.reset();
}

}  // namespace native

extern "C" {

// Leaves the extension data unset and points the runtime at the context callbacks below.
void GameCenterExtensionInitializer(void** extDataToSet, NXContextInitializer* ctxInitializerToSet,
                                    NXContextFinalizer* ctxFinalizerToSet) {
    (void)extDataToSet;
    *ctxInitializerToSet = &GameCenterContextInitializer;
    *ctxFinalizerToSet = &GameCenterContextFinalizer;
}

// Nothing was set up per extension, so there is nothing to undo.
void GameCenterExtensionFinalizer(void*) {}

void GameCenterContextInitializer(void*, const char*, NXContext ctx, uint32_t* numFunctionsToSet,
                                  const NXNamedFunction** functionsToSet) {
    *numFunctionsToSet = native::GameCenterExtension::kFunctionCount;
    *functionsToSet = native::GameCenterExtension::functionMap();
    // Each new context replaces the handler; the previous one is freed once no other shared_ptr
    // holds it.
    native::gHandler = native::GameCenterHandler::initWithContext(ctx);
}

// The handler outlives its context here; only GameCenterExtension::reset() clears it.
void GameCenterContextFinalizer(NXContext) {}

}  // extern "C"
