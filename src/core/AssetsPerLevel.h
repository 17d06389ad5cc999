#pragma once
// What one level loaded that is released by name with the level: its embedded movies and their
// loaders, its vector-shape buffers and its base textures. Created by the loader the first time a
// pack selects the level.

#include <string>
#include <vector>

#include "host/display/Loader.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/VertexBuffer3D.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace core {

class AssetsPerLevel : public lang::Object {
public:
    explicit AssetsPerLevel(lang::String level) : name(std::move(level)) {}

    // Disposes the shape buffers, unloads and stops the movie loaders and empties the lists.
    void dispose();

    lang::String name;
    // Names of the level's embedded movie clips (keys of Assets::mFlashMovies).
    std::vector<std::string> flashMovies;
    // The platform loaders that decoded the level's embedded movie files.
    std::vector<lang::Ref<host::display::Loader>> loaders;
    // Shape buffers by buffer number; the two lists have the same length.
    std::vector<lang::Ref<host::display3D::VertexBuffer3D>> vertexBuffers;
    std::vector<lang::Ref<host::display3D::IndexBuffer3D>> indexBuffers;
    // Base textures disposed with the level (keys of Assets::mBaseTextures).
    std::vector<std::string> textureNames;
};

}  // namespace core
