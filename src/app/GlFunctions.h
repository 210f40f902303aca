/*
 * A single macro list pairs the pointer type of a GL entry point with its name, and helper macros
 * expand it to declare the pointers here and to define, load and clear them in the implementation.
 * An entry added to the list therefore needs no further edits, but it also becomes a requirement,
 * because Load fails on a context that does not provide it. The pointers are globals shared by the
 * whole process, not kept per context, so a second Load overwrites the first. GL may be called
 * only between a successful Load and the next Unload.
 */
#pragma once
// The OpenGL entry points the front end calls, loaded from the current context. Desktop GL 3.3
// core and GLES 3.0 share every one of them, so one table serves both; the GL names are kept.
//
//   GlFunctions::Load(getProc)   fills the table from a context's proc-address function; false
//                                and the first missing name when the context lacks one
//   GlFunctions::Loaded()        a context's functions are in the table
//   glClear, glDrawElements, ...  the functions (namespace engine), valid once loaded

#include <GL/glcorearb.h>

#include <string>

// The functions in use, as (pointer type, name).
#define TETHLINE_GL_FUNCTIONS(X)                                               \
  X(PFNGLGETSTRINGPROC, glGetString)                                           \
  X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                       \
  X(PFNGLGETERRORPROC, glGetError)                                             \
  X(PFNGLENABLEPROC, glEnable)                                                 \
  X(PFNGLDISABLEPROC, glDisable)                                               \
  X(PFNGLVIEWPORTPROC, glViewport)                                             \
  X(PFNGLSCISSORPROC, glScissor)                                               \
  X(PFNGLCLEARPROC, glClear)                                                   \
  X(PFNGLCLEARCOLORPROC, glClearColor)                                         \
  X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                           \
  X(PFNGLDEPTHMASKPROC, glDepthMask)                                           \
  X(PFNGLCOLORMASKPROC, glColorMask)                                           \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                           \
  X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                                   \
  X(PFNGLFINISHPROC, glFinish)                                                 \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                       \
  X(PFNGLREADPIXELSPROC, glReadPixels)                                         \
  X(PFNGLREADBUFFERPROC, glReadBuffer)                                         \
  X(PFNGLCREATESHADERPROC, glCreateShader)                                     \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                                     \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                                   \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                       \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                             \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                                     \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                   \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                                     \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                       \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                     \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                           \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                   \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                         \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                         \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                           \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                                           \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                                           \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                                           \
  X(PFNGLUNIFORM4FPROC, glUniform4f)                                           \
  X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                             \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                             \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                               \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                               \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                         \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                         \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                         \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                         \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                   \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                   \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)               \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                       \
  X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                     \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                         \
  X(PFNGLGENTEXTURESPROC, glGenTextures)                                       \
  X(PFNGLBINDTEXTUREPROC, glBindTexture)                                       \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                         \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                   \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                 \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                   \
  X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                                 \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                               \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                               \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                     \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)               \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                 \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                         \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                             \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                             \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                       \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                       \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                               \
  X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)

namespace engine {

// Gives one extern variable per entry, for instance `extern PFNGLCLEARPROC glClear;`, so what
// looks like a plain GL call inside namespace engine goes through a pointer. The definitions start
// out as nullptr, which is why a context has to be loaded before anything draws. Being variables
// in a namespace, they do not clash with the functions of the same names that a GL library
// exports.
#define TETHLINE_GL_DECLARE(type, name) extern type name;
// The list takes the macro to apply as its parameter, so the declarations cannot drift apart from
// the definitions and the loader. The helper is undefined straight afterwards to keep it out of
// the files that include this header.
TETHLINE_GL_FUNCTIONS(TETHLINE_GL_DECLARE)
#undef TETHLINE_GL_DECLARE

class GlFunctions {
 public:
  using ProcLoader = void* (*)(const char* name);

  // Looks up the names in list order, and expects the context they belong to to be current
  // already. It does not stop at the first null result: the remaining pointers are still assigned,
  // but `missing` keeps only the first name. A context without glBlitFramebuffer and
  // glDrawBuffers, for example, reports glBlitFramebuffer. On failure the pointers that were found
  // stay set while Loaded() is false, so callers must go by the return value and not by testing a
  // pointer.
  static bool Load(ProcLoader getProc, std::string& missing);
  // Lets the owner of GL objects find out in its destructor whether delete calls can still be
  // made, as GpuMesh does. It reports on the shared table only and does not tell which context is
  // current on the calling thread.
  static bool Loaded();
  // Called when a window's context or a headless one is destroyed. As the table is shared, this
  // clears the functions whichever context went away, so a context that is still alive would need
  // another Load before it could draw.
  static void Unload();  // the context is gone: nothing may call GL until the next Load
};

}  // namespace engine
