#include "support/Shaders.h"

#include <gtest/gtest.h>

#include "com/gpu/utils/MiniAssembler.h"

namespace km2test {

std::vector<std::uint8_t> agal(const char* mode, const std::string& source, std::uint32_t version) {
    com::gpu::utils::MiniAssembler assembler;
    auto code = assembler.assemble(mode, source, version);
    EXPECT_EQ(assembler.error(), "") << source;
    return code ? code->bytes() : std::vector<std::uint8_t>();
}

lang::Ref<host::display3D::Program3D> program(host::display3D::Context3D& context, const std::string& vertex,
                                              const std::string& fragment, std::uint32_t version) {
    auto p = context.createProgram();
    p->upload(agal("vertex", vertex, version), agal("fragment", fragment, version));
    return p;
}

}  // namespace km2test
