/*
 * Validates a vertex/fragment AGAL pair against the owning context's profile and limits, then
 * creates the device program. Every check runs on local parsed copies. The device program is
 * created before the old one is destroyed, so any failure leaves the previous handle and programs
 * in place.
 */
#include "host/display3D/Program3D.h"

#include "host/display3D/Context3D.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace host::display3D {

Program3D::Program3D(Context3D& context) : ContextResource(context, Kind::Program, "prog") {}

Program3D::~Program3D() = default;

void Program3D::upload(const utils::ByteArray& vertexProgram, const utils::ByteArray& fragmentProgram) {
    upload(std::span<const std::uint8_t>(vertexProgram.data(), vertexProgram.size()),
           std::span<const std::uint8_t>(fragmentProgram.data(), fragmentProgram.size()));
}

void Program3D::upload(std::span<const std::uint8_t> vertexProgram, std::span<const std::uint8_t> fragmentProgram) {
    Device* device = liveDevice();
    Context3D* ctx = context();
    if (ctx && ctx->callLogEnabled()) {
        ctx->log(logName() + ".upload(vertex " + std::to_string(vertexProgram.size()) + " bytes, fragment " +
                 std::to_string(fragmentProgram.size()) + " bytes)");
    }
    // With no live device the call is only logged. Past this point ctx is non-null, since a live
    // device needs the context.
    if (!device) return;
    checkNotDisposed();
    AgalProgram vertex = AgalProgram::parse(vertexProgram, AgalProgram::Kind::Vertex);
    AgalProgram fragment = AgalProgram::parse(fragmentProgram, AgalProgram::Kind::Fragment);
    for (const AgalProgram* p : {&vertex, &fragment}) {
        if (p->version() > ctx->maxAgalVersion()) {
            throw lang::Error("Program3D.upload: AGAL version " + std::to_string(p->version()) +
                              " is not available in the \"" + ctx->profile() + "\" profile");
        }
    }
    if (vertex.constantsUsed() > ctx->vertexConstantLimit() || fragment.constantsUsed() > ctx->fragmentConstantLimit()) {
        throw lang::Error("Program3D.upload: the program reads more constant registers than the \"" + ctx->profile() +
                          "\" profile has");
    }
    // The byte code of later versions may name registers this context has no slot for; the draw
    // looks each one up in its tables, so anything past them is refused here.
    const auto highest = [](std::uint32_t bits) {
        int top = -1;
        for (int i = 0; bits; bits >>= 1, ++i) top = i;
        return top;
    };
    // Only the highest register needs checking: if it fits, every lower one does too.
    if (const int va = highest(vertex.attributesRead()); va >= Context3D::kMaxAttributes) {
        throw lang::Error("Program3D.upload: the vertex program reads va" + std::to_string(va) + "; this context has " +
                          std::to_string(Context3D::kMaxAttributes) + " vertex attributes (va0 to va" +
                          std::to_string(Context3D::kMaxAttributes - 1) + ")");
    }
    if (const int fs = highest(fragment.samplersUsed()); fs >= Context3D::kMaxSamplers) {
        throw lang::Error("Program3D.upload: the fragment program samples fs" + std::to_string(fs) +
                          "; this context has " + std::to_string(Context3D::kMaxSamplers) + " samplers");
    }
    // This runs after the per-program checks; anything it throws still comes before any device
    // change.
    AgalProgram::checkLinkage(vertex, fragment);
    // Create before destroy: if the device refuses the new program, the old handle stays with this
    // object.
    const Device::Handle created = device->createProgram(vertex, fragment);
    if (handle()) device->destroyProgram(handle());
    setHandle(created);
    vertex_ = std::move(vertex);
    fragment_ = std::move(fragment);
    // This is set only on success, so a failed first upload leaves isUploaded false.
    uploaded_ = true;
}

void Program3D::dispose() {
    if (Context3D* ctx = context(); ctx && ctx->callLogEnabled()) ctx->log(logName() + ".dispose()");
    // Repeated dispose calls are logged each time but free the device program only once.
    releaseDeviceObject();
}

}  // namespace host::display3D
