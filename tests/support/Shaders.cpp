/*
 * Turns shader text into byte code by looking it up in the table assembled with the tests. program
 * then uploads a vertex and a fragment text into a new program of the given context.
 */
#include "support/Shaders.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/ShaderTable.h"

namespace km2test {

std::vector<std::uint8_t> agal(const char* mode, const std::string& source, std::uint32_t version) {
    const std::string key = shaders::key(source);
    for (const shaders::Assembled& s : shaders::table()) {
        // A match needs the same version, the same mode and the same normalized key, so two texts
        // that differ only in spacing find the same entry.
        if (s.version == version && std::string_view(s.mode) == mode && key == s.key) {
            return std::vector<std::uint8_t>(s.bytes, s.bytes + s.size);
        }
    }
    // A miss fails the test but lets it run on with empty byte code, and prints the exact line to
    // add to the list.
    ADD_FAILURE() << "this " << mode << " program was not assembled with the tests; add to tests/support/ShaderTexts.def:\n"
                  << shaders::entry(mode, version, key);
    return {};
}

lang::Ref<host::display3D::Program3D> program(host::display3D::Context3D& context, const std::string& vertex,
                                              const std::string& fragment, std::uint32_t version) {
    auto p = context.createProgram();
    p->upload(agal("vertex", vertex, version), agal("fragment", fragment, version));
    return p;
}

}  // namespace km2test
