/*
 * Loads a star mesh from raw data blocks, checks every drawn index against the vertex count,
 * uploads the mesh to GPU vertex and index buffers, and draws it in one triangle call with a
 * program assembled once per engine. The constructor needs a live context and the texture; a
 * context3DCreate listener rebuilds the buffers and the program on a new context. Speed, rotation
 * speed, texture and the shader clock are statics shared by every instance.
 */
#include "display/Hvezdy.h"

#include <cstring>
#include <vector>

#include "com/gpu/utils/MiniAssembler.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/utils/memory/Memory.h"
#include "host/display3D/Context3D.h"
#include "lang/Error.h"
#include "lang/Properties.h"
#include "scenes/Scene.h"

namespace display {

using engine::utils::memory::Memory;
using lang::Ref;

namespace {

// A vertex is eight 4-byte floats, so 32 bytes; the two constants must change together.
constexpr std::uint32_t kVertexBytes = 32;
constexpr int kFloatsPerVertex = 8;

// Throws the missing-context error when there is no current engine or it has no context, so
// callers may dereference context() at once.
engine::core::EngineContext& requireEngine() {
    engine::core::EngineContext* engine = engine::core::EngineContext::current();
    if (!engine || !engine->context()) throw engine::errors::MissingContextError();
    return *engine;
}

[[noreturn]] void meshError(const std::string& what) { throw lang::Error("[Hvezdy] " + what); }

}  // namespace

// Only the two compressed formats add a sampler option; any other format string gets none.
std::string Hvezdy::fragmentProgram(const std::string& textureFormat) {
    std::string option;
    if (textureFormat == "compressed") option = ",dxt1";
    else if (textureFormat == "compressedAlpha") option = ",dxt5";
    return "tex ft1,  v0, fs1 <2d,clamp" + option + ",linear,mipnone> \nmov oc, ft1";
}

Hvezdy::Hvezdy() {
    memVertexData = core::Assets::getSoundRAWMemory(VERTEX_DATA);
    memIndexData = core::Assets::getSoundRAWMemory(INDEX_DATA);
    if (!memVertexData) meshError(std::string("missing star mesh vertices \"") + VERTEX_DATA + "\"");
    if (!memIndexData) meshError(std::string("missing star mesh indices \"") + INDEX_DATA + "\"");
    if (memVertexData->length() % kVertexBytes != 0)
        meshError("star mesh vertices of " + std::to_string(memVertexData->length()) +
                  " bytes are not whole vertices of 32 bytes");
    // Three 16-bit indices make six bytes per triangle: a 600-byte block gives 100 triangles, and
    // the loop below checks 300 indices.
    mNumTriangles = static_cast<std::int32_t>(memIndexData->length() / 6);
    // The indices drawn must name vertices that exist; checked here, before any upload.
    const std::uint32_t numVertices = memVertexData->length() / kVertexBytes;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(mNumTriangles) * 3; ++i) {
        // Reads a little-endian 16-bit value; the mask keeps the low 16 bits so the index compares
        // as 0 to 65535.
        const auto index = static_cast<std::uint32_t>(Memory::li16(memIndexData->head() + 2 * i) & 0xFFFF);
        if (index >= numVertices)
            meshError("star mesh index " + std::to_string(index) + " at " + std::to_string(i) + " is past its " +
                      std::to_string(numVertices) + " vertices");
    }
    // Must be set before registerPrograms, which picks the fragment program from this texture's
    // format.
    mTexture = core::Assets::getSubTexture(TEXTURE_NAME);
    if (!mTexture) meshError(std::string("missing star texture \"") + TEXTURE_NAME + "\"");
    reset();
    createBuffers();
    registerPrograms();
    // The scene base class sets it again on every resize; without a running scene it starts at 1.
    baseScale = core::Global::currentScene ? core::Global::currentScene->scaleX() : 1.0;
    setPivotX(1500);
    setPivotY(1500);
    mEngine = &requireEngine();
    mContextListener = lang::Function::bind(this, &Hvezdy::onContextCreated);
    mEngine->addEventListener("context3DCreate", mContextListener);
}

Hvezdy::~Hvezdy() {
    // An engine that is gone took its listeners with it.
    if (mEngine && mEngine == engine::core::EngineContext::current())
        mEngine->removeEventListener("context3DCreate", mContextListener);
}

void Hvezdy::reset() {
    speed = sDefaultSpeed;
    rotSpeed = sDefaultRotSpeed;
    centerX = sDefaultCenterX;
    centerY = sDefaultCenterY;
    setVisible(true);
}

void Hvezdy::update(double, double scX, double scY, double tx, double ty, double scalePercent) {
    setRotation(rotation() + rotSpeed);
    // Example: scalePercent 20 gives z 1, so both scales are baseScale + 1 and x is (tx * 0.05 +
    // 850) * scX + centerX * scaleX; at 0 the zoom terms cancel and x is tx * 0.05 * scX + centerX
    // * scaleX.
    const double z = scalePercent * 0.05;
    setScaleX(baseScale + z);
    setScaleY(baseScale + z);
    setX((tx * 0.05 + (1 + z) * 850 - 850) * scX + centerX * scaleX());
    setY((ty * 0.05 + (1 + z) * 600 - 600) * scY + centerY * scaleY());
}

void Hvezdy::render(engine::core::RenderSupport& support, double) {
    // Quads already queued reach the GPU before the blend, program and buffers are replaced below.
    support.finishQuadBatch();
    engine::core::EngineContext& engine = requireEngine();
    host::display3D::Context3D& context = *engine.context();
    // One and zero: each star pixel replaces what lies beneath, with no blending.
    context.setBlendFactors("one", "zero");
    context.setProgram(Ref<host::display3D::Program3D>(engine.getProgram(PROGRAM_NAME)));
    // The clock is static and advanced before upload, so each rendered instance moves it: at the
    // default speed 2.5e-7 it grows by 5e-6 per render.
    sConstants[1] += speed * 20;
    context.setProgramConstantsFromVector("vertex", 0, sConstants, 1);
    context.setProgramConstantsFromMatrix("vertex", 1, support.mvpMatrix3D(), true);
    context.setTextureAt(1, Ref<host::display3D::TextureBase>(mTexture->root()->base()));
    // The eight floats split into four float2 streams at float offsets 0, 2, 4 and 6: position,
    // texture coordinates, yFrom/yTo and phase/rate.
    context.setVertexBufferAt(0, mVertexBuffer, 0, "float2");
    context.setVertexBufferAt(1, mVertexBuffer, 2, "float2");
    context.setVertexBufferAt(2, mVertexBuffer, 4, "float2");
    context.setVertexBufferAt(3, mVertexBuffer, 6, "float2");
    context.drawTriangles(mIndexBuffer, 0, mNumTriangles);
    context.setVertexBufferAt(0, nullptr);
    context.setVertexBufferAt(1, nullptr);
    context.setTextureAt(1, nullptr);
    context.setVertexBufferAt(2, nullptr);
    context.setVertexBufferAt(3, nullptr);
}

host::geom::Rectangle& Hvezdy::getBounds(engine::display::DisplayObject*, host::geom::Rectangle& resultRect) {
    resultRect.setTo(0, 0, 0, 0);
    return resultRect;
}

void Hvezdy::createBuffers() {
    host::display3D::Context3D& context = *requireEngine().context();
    // Old buffers are freed first, so a rebuild after a new context leaves none behind.
    if (mVertexBuffer) mVertexBuffer->dispose();
    if (mIndexBuffer) mIndexBuffer->dispose();
    mVertexBuffer = nullptr;
    mIndexBuffer = nullptr;
    const int numVertices = static_cast<int>(memVertexData->length() / kVertexBytes);
    std::vector<float> vertices(static_cast<std::size_t>(numVertices) * kFloatsPerVertex);
    // Because the length is whole vertices, this copies the full block: 320 bytes give 10
    // vertices, 80 floats, 320 bytes.
    if (!vertices.empty()) std::memcpy(vertices.data(), Memory::range(memVertexData->head(), memVertexData->length()).data(), vertices.size() * 4);
    const int numIndices = static_cast<int>(memIndexData->length() / 2);
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(numIndices));
    for (int i = 0; i < numIndices; ++i)
        indices[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(Memory::li16(memIndexData->head() + 2 * static_cast<std::uint32_t>(i)) & 0xFFFF);
    mVertexBuffer = context.createVertexBuffer(numVertices, kFloatsPerVertex, "staticDraw");
    mVertexBuffer->uploadFromFloats(vertices, 0, numVertices);
    mIndexBuffer = context.createIndexBuffer(numIndices, "staticDraw");
    mIndexBuffer->uploadFromVector(indices, 0, numIndices);
}

// A new context makes the old GPU objects useless; registerPrograms does nothing if the engine
// already holds the program under its name.
void Hvezdy::onContextCreated() {
    createBuffers();
    registerPrograms();
}

void Hvezdy::dispose() {
    if (mEngine) {
        mEngine->removeEventListener("context3DCreate", mContextListener);
        mEngine = nullptr;
    }
    if (mVertexBuffer) mVertexBuffer->dispose();
    if (mIndexBuffer) mIndexBuffer->dispose();
    mVertexBuffer = nullptr;
    mIndexBuffer = nullptr;
    DisplayObject::dispose();
}

void Hvezdy::registerPrograms() {
    engine::core::EngineContext& engine = requireEngine();
    // The program is shared by name, so it is assembled and registered only when the engine lacks
    // it.
    if (engine.hasProgram(PROGRAM_NAME)) return;
    com::gpu::utils::MiniAssembler vertex;
    com::gpu::utils::MiniAssembler fragment;
    vertex.assemble("vertex", VERTEX_PROGRAM, 1);
    fragment.assemble("fragment", fragmentProgram(mTexture->format()), 1);
    engine.registerProgram(PROGRAM_NAME, *vertex.agalcode(), *fragment.agalcode());
}

namespace {
// Stands for the class in tweens: reads and writes the statics.
class HvezdyClass : public lang::Object {
public:
    static double getSpeed(lang::Object*) { return Hvezdy::speed; }
    static void setSpeed(lang::Object*, double v) { Hvezdy::speed = v; }
    static double getRotSpeed(lang::Object*) { return Hvezdy::rotSpeed; }
    static void setRotSpeed(lang::Object*, double v) { Hvezdy::rotSpeed = v; }
    const lang::PropertyTable* propertyTable() const override {
        static const lang::PropertyTable table(nullptr, {
                                                            {"speed", &getSpeed, &setSpeed},
                                                            {"rotSpeed", &getRotSpeed, &setRotSpeed},
                                                        });
        return &table;
    }
};
}  // namespace

// One object, made on the first call; returning the same pointer each time lets tweens added and
// removed on it match.
lang::Object* Hvezdy::classTarget() {
    static const lang::Ref<lang::Object> target = lang::make<HvezdyClass>();
    return target.get();
}

// Static state only; instances keep their buffers, centre and scale.
void Hvezdy::resetForTests() {
    mTexture = nullptr;
    sConstants = {1, 1, 1, 1};
    speed = sDefaultSpeed;
    rotSpeed = sDefaultRotSpeed;
}

}  // namespace display
