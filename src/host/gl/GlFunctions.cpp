/*
 * Fills a table of GL entry points from a caller-supplied address lookup and searches the current
 * context's extension list.
 */
#include "host/gl/GlFunctions.h"

#include <cstring>

namespace host::gl {

// Tries the entries in list order, looking each one up by its own spelling, and stops at the first
// null address, so the entries before it stay filled.
bool GlFunctions::load(ProcLoader loader, void* user, std::string* missing) {
#define KM2_GL_LOAD(type, name)                                                \
    name = reinterpret_cast<type>(loader(#name, user));                        \
    if (!name) {                                                               \
        if (missing) *missing = #name;                                         \
        return false;                                                          \
    }
    KM2_GL_FUNCTIONS(KM2_GL_LOAD)
#undef KM2_GL_LOAD
    return true;
}

// Compares the name with each indexed extension string, so it needs a loaded table and a current
// context.
bool GlFunctions::hasExtension(const char* name) const {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (ext && std::strcmp(ext, name) == 0) return true;
    }
    return false;
}

}  // namespace host::gl
