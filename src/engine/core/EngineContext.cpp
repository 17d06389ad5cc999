#include "engine/core/EngineContext.h"

namespace engine::core {

EngineContext::EngineContext() = default;

EngineContext::~EngineContext() {
    if (sCurrent == this) sCurrent = nullptr;
}

host::display3D::Context3D* EngineContext::currentContext() noexcept {
    return sCurrent ? sCurrent->mContext.get() : nullptr;
}

double EngineContext::currentContentScaleFactor() {
    return sCurrent ? sCurrent->contentScaleFactor() : 1.0;
}

void EngineContext::reset() noexcept {
    sCurrent = nullptr;
    sHandleLostContext = true;
}

}  // namespace engine::core
