#pragma once
// Shader programs for GPU tests, written in assembly text. The host tests link no engine: the text
// is looked up in the programs that the engine's assembler made of support/ShaderTexts.def when
// the tests were built (support/ShaderTable.h). A text missing from that list fails the test.

#include <cstdint>
#include <string>
#include <vector>

#include "host/display3D/Context3D.h"
#include "host/display3D/Program3D.h"
#include "lang/Object.h"

namespace km2test {

// Shader text to byte code ("vertex" or "fragment").
std::vector<std::uint8_t> agal(const char* mode, const std::string& source, std::uint32_t version = 1);
// A program of the context, uploaded from the two shaders' text.
lang::Ref<host::display3D::Program3D> program(host::display3D::Context3D& context, const std::string& vertex,
                                              const std::string& fragment, std::uint32_t version = 1);

}  // namespace km2test
