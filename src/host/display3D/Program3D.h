#pragma once
// A GPU program: a vertex and a fragment program in AGAL byte code, checked and translated at
// upload.

#include <cstdint>
#include <span>

#include "host/display3D/AgalProgram.h"
#include "host/display3D/ContextResource.h"
#include "lang/Object.h"

namespace host::utils {
class ByteArray;
}

namespace host::display3D {

class Program3D : public lang::Object, public ContextResource {
public:
    explicit Program3D(Context3D& context);
    ~Program3D() override;

    // Checks and uploads both programs (each byte array is read whole, whatever its position).
    // Throws lang::Error with what is wrong; the program keeps what it had before then.
    void upload(const utils::ByteArray& vertexProgram, const utils::ByteArray& fragmentProgram);
    void upload(std::span<const std::uint8_t> vertexProgram, std::span<const std::uint8_t> fragmentProgram);
    void dispose();

    bool isUploaded() const noexcept { return uploaded_; }
    const AgalProgram& vertexProgram() const noexcept { return vertex_; }
    const AgalProgram& fragmentProgram() const noexcept { return fragment_; }

private:
    AgalProgram vertex_;
    AgalProgram fragment_;
    bool uploaded_ = false;
};

}  // namespace host::display3D
