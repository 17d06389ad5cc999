#pragma once
// The starry sky behind the space and night scenes: a prepared mesh of small textured star quads
// drawn opaque in one draw call with the program "Hvezdy", whose vertex shader moves every star
// along its own vertical path at its own rate; the whole field turns slowly and follows the
// camera with a weak parallax (update). One instance lives for the whole run (Assets::getHvezdy).
//
// Mesh: the raw data blocks "Univerzal/HvezdyVB" (vertices of eight little-endian floats: x, y;
// u, v in the star texture's root texture; yFrom, yTo; phase, rate) and "Univerzal/HvezdyIB"
// (16-bit indices, three per triangle); the texture is the image "Univerzal/Hvezdy/H0". Missing
// data, a vertex block that is not whole vertices, or an index past the vertices is an Error
// naming what is wrong, raised before anything reaches the GPU.
//
// Clock: entry 1 of the shader constants grows by speed x 20 per rendered frame; the shader
// takes only the fractional part of phase + rate x clock, so the motion stays periodic.

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "display/TimelineMemoryBlock.h"
#include "engine/display/DisplayObject.h"
#include "engine/textures/SubTexture.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/VertexBuffer3D.h"
#include "lang/Function.h"
#include "lang/Object.h"

namespace engine::core {
class EngineContext;
}

namespace display {

class Hvezdy : public engine::display::DisplayObject {
public:
    static constexpr const char* PROGRAM_NAME = "Hvezdy";
    static constexpr const char* VERTEX_DATA = "Univerzal/HvezdyVB";
    static constexpr const char* INDEX_DATA = "Univerzal/HvezdyIB";
    static constexpr const char* TEXTURE_NAME = "Univerzal/Hvezdy/H0";
    // Every line ends with a line break; the blanks are part of the text.
    static constexpr const char* VERTEX_PROGRAM =
        "mov vt1, va0            \n"
        "sub vt3.y, va2.y, va2.x \n"
        "mul vt3.x, va3.y, vc0.y \n"
        "add vt3.x, va3.x, vt3.x \n"
        "frc vt3.x, vt3.x        \n"
        "mul vt1.y, vt3.y, vt3.x \n"
        "add vt1.y, vt1.y, va2.x \n"
        "m44 op, vt1, vc1        \n"
        "mov v0, va1             \n";
    // The fragment program for a texture format: ",dxt1" / ",dxt5" for the compressed ones.
    static std::string fragmentProgram(const std::string& textureFormat);

    // Reads the mesh and the texture from the registry, builds the GPU buffers and the program,
    // takes the running scene's scale and listens for new contexts. Errors: the missing-context
    // error without a context; an Error for missing or damaged mesh data or a missing texture.
    Hvezdy();
    ~Hvezdy() override;

    // Default speed and rotation, centre (860, -800), visible.
    void reset();
    void center(double x, double y) {
        centerX = x;
        centerY = y;
    }
    // The per-frame placement: turns by rotSpeed, zooms and moves at 5 per cent of the artwork.
    void update(double pt, double scX, double scY, double tx, double ty, double scalePercent);
    void updateRotation() { setRotation(rotation() + rotSpeed); }

    void render(engine::core::RenderSupport& support, double parentAlpha) override;
    // Always empty: the field takes no part in bounds or hit tests.
    using DisplayObject::getBounds;
    host::geom::Rectangle& getBounds(engine::display::DisplayObject* targetSpace,
                                     host::geom::Rectangle& resultRect) override;
    // Stops listening for contexts and frees the GPU buffers.
    void dispose() override;

    static double defaultSpeed() noexcept { return sDefaultSpeed; }
    static double defaultRotSpeed() noexcept { return sDefaultRotSpeed; }
    // The animation clock (entry 1 of the shader constants).
    static double clock() noexcept { return sConstants[1]; }
    std::int32_t numTriangles() const noexcept { return mNumTriangles; }
    // Back to the class's start values (tests).
    static void resetForTests();

    double centerX = std::numeric_limits<double>::quiet_NaN();
    double centerY = std::numeric_limits<double>::quiet_NaN();
    double baseScale = std::numeric_limits<double>::quiet_NaN();

    static inline double speed = 2.5e-7;
    static inline double rotSpeed = 0.0006;

    // The class itself as a tween target: its statics "speed" and "rotSpeed" as properties, so a
    // tween can slow or turn every star field (juggler.removeTweens(classTarget()) stops it).
    static lang::Object* classTarget();

private:
    static constexpr double sDefaultCenterX = 860;
    static constexpr double sDefaultCenterY = -800;
    static constexpr double sDefaultSpeed = 2.5e-7;
    static constexpr double sDefaultRotSpeed = 0.0006;

    void createBuffers();
    void onContextCreated();
    static void registerPrograms();

    std::int32_t mNumTriangles = 0;
    lang::Ref<TimelineMemoryBlock> memVertexData;
    lang::Ref<host::display3D::VertexBuffer3D> mVertexBuffer;
    lang::Ref<TimelineMemoryBlock> memIndexData;
    lang::Ref<host::display3D::IndexBuffer3D> mIndexBuffer;
    // The engine whose "context3DCreate" this field listens to (cleared by dispose).
    engine::core::EngineContext* mEngine = nullptr;
    lang::Function mContextListener;

    static inline lang::Ref<engine::textures::SubTexture> mTexture;
    static inline std::array<double, 4> sConstants{1, 1, 1, 1};
};

}  // namespace display
