#pragma once
// Entry points of the platform-services extension "net.zorovovirezud.ANETolvaneIOS" and its
// table of native functions. Every context created gets a new GameCenterHandler, which becomes
// the one that every function of every context uses; status events go to the newest context.

#include <memory>

#include "host/external/NativeInterface.h"

extern "C" {
void GameCenterExtensionInitializer(void** extDataToSet, NXContextInitializer* ctxInitializerToSet,
                                    NXContextFinalizer* ctxFinalizerToSet);
void GameCenterExtensionFinalizer(void* extData);
void GameCenterContextInitializer(void* extData, const char* ctxType, NXContext ctx, uint32_t* numFunctionsToSet,
                                  const NXNamedFunction** functionsToSet);
void GameCenterContextFinalizer(NXContext ctx);
}

namespace native {

class GameCenterHandler;

class GameCenterExtension {
public:
    static constexpr const char* kExtensionID = "net.zorovovirezud.ANETolvaneIOS";
    static constexpr unsigned kFunctionCount = 11;

    GameCenterExtension() = delete;

    // Makes the extension known to the runtime's extension contexts.
    static void registerExtension();
    static const NXNamedFunction* functionMap() noexcept;
    // The handler of the newest context; null before the first.
    static const std::shared_ptr<GameCenterHandler>& currentHandler() noexcept;
    // Forgets the current handler (tests).
    static void reset();
};

}  // namespace native
