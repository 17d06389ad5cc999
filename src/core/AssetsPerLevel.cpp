/*
 * Releases what one level loaded: its shape buffers first, then its movie loaders, which are
 * unloaded and stopped, and finally empties every list.
 */
#include "core/AssetsPerLevel.h"

#include "host/trace.h"

namespace core {

void AssetsPerLevel::dispose() {
    flashMovies.clear();
    for (std::size_t k = vertexBuffers.size(); k-- > 0;) {
        if (vertexBuffers[k]) vertexBuffers[k]->dispose();
        // The bounds check keeps a shorter index list from being read past its end.
        if (k < indexBuffers.size() && indexBuffers[k]) indexBuffers[k]->dispose();
    }
    for (std::size_t k = loaders.size(); k-- > 0;) {
        if (!loaders[k]) continue;
        host::trace("Disposing loader: [object Loader]");
        loaders[k]->unloadAndStop(true);
        loaders[k] = nullptr;
    }
    loaders.clear();
    textureNames.clear();
    vertexBuffers.clear();
    indexBuffers.clear();
}

}  // namespace core
