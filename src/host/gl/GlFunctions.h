/*
 * One list of pointer types and entry-point names drives both the table and its loading. The
 * struct below expands the list into one member per entry, and load() expands it again to look
 * each entry up by name, so a new function needs only one more line in the list. A successful
 * load() must come before any member is called, and each call then goes to whichever context is
 * current. hasExtension() calls two of the loaded entries itself, so it also has to wait for
 * load().
 */
#pragma once
// The OpenGL 3.3 core entry points the GL device and the window's compositor use, loaded through
// whatever supplies the context (EGL here, SDL for a window): no loader library, no prototypes
// linked directly, so the same code runs on any context that can hand out function addresses.

#include <GL/glcorearb.h>

#include <string>

namespace host::gl {

// X(type, name) for every function, in no particular order.
#define KM2_GL_FUNCTIONS(X)                                                    \
    X(PFNGLGETSTRINGPROC, glGetString)                                         \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                                       \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                     \
    X(PFNGLGETERRORPROC, glGetError)                                           \
    X(PFNGLENABLEPROC, glEnable)                                               \
    X(PFNGLISENABLEDPROC, glIsEnabled)                                         \
    X(PFNGLDISABLEPROC, glDisable)                                             \
    X(PFNGLVIEWPORTPROC, glViewport)                                           \
    X(PFNGLSCISSORPROC, glScissor)                                             \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                       \
    X(PFNGLCLEARDEPTHPROC, glClearDepth)                                       \
    X(PFNGLCLEARSTENCILPROC, glClearStencil)                                   \
    X(PFNGLCLEARPROC, glClear)                                                 \
    X(PFNGLCOLORMASKPROC, glColorMask)                                         \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                         \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                         \
    X(PFNGLSTENCILMASKPROC, glStencilMask)                                     \
    X(PFNGLCULLFACEPROC, glCullFace)                                           \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                         \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                         \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                       \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                 \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                       \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                       \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                 \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                       \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)             \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)           \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                     \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                   \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                       \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                     \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                               \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                     \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                 \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                       \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                 \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                   \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                 \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                     \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                     \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                               \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                     \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                         \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                             \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                       \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                   \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)               \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                           \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                     \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                           \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                     \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                             \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                       \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                                       \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                   \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                   \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                 \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                     \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                           \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                   \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                 \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                   \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                     \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                   \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                         \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                 \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                       \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                         \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                       \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                         \
    X(PFNGLFINISHPROC, glFinish)                                               \
    X(PFNGLFLUSHPROC, glFlush)

// A plain aggregate of function pointers that is tied to no particular context. It holds whatever
// addresses the loader returned, and the caller decides which context is current when it calls one
// of them. Copying the struct copies the addresses. Every entry in the list is required: a single
// missing name makes the whole load fail, so no function is ever left optional and null after a
// successful load. hasExtension is const because it only reads the table.
struct GlFunctions {
// Each entry becomes a member whose type is the header's PFN typedef, initialised to nullptr. A
// table that was never loaded therefore holds only nulls. After a failed load, the entry that was
// not found is null, and the entries later in the list keep whatever they held before, which is
// still nullptr on a fresh table.
#define KM2_GL_MEMBER(type, name) type name = nullptr;
    // Members appear in list order, which is also the order load() tries them in. That order
    // decides which name a failed load reports when several are missing: with both glFinish and
    // glFlush absent it reports glFinish, the earlier of the two.
    KM2_GL_FUNCTIONS(KM2_GL_MEMBER)
#undef KM2_GL_MEMBER

    using ProcLoader = void* (*)(const char* name, void* user);

    // Fills every entry through `loader`; false (with the first missing name in `missing`) when
    // one cannot be found.
    bool load(ProcLoader loader, void* user, std::string* missing = nullptr);
    // Whether the current context lists the extension (glGetStringi).
    bool hasExtension(const char* name) const;
};

}  // namespace host::gl
