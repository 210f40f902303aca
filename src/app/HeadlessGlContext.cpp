/*
 * Creates a GL context through EGL with no surface at all. Create checks the extensions this
 * depends on, opens the surfaceless display and lets TryApi attempt desktop GL, then GLES, as the
 * requested API allows. TryApi stores a context only after it is current and its functions are
 * loaded, and undoes its own work otherwise, so a second attempt starts clean. The destructor
 * relies on this: a stored context means there is a function table to unload.
 */
#include "app/HeadlessGlContext.h"

#define EGL_NO_X11  // the X11 headers' macros (None, Status, ...) would break our code
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/GlFunctions.h"

namespace engine {
namespace {

// Compares whole space-separated words, because a plain substring search would also accept a
// longer extension name that begins with the wanted one. A null list, which eglQueryString returns
// on failure, counts as having no extensions.
bool HasExtension(const char* list, std::string_view name) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    if (rest.substr(0, space) == name) return true;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

std::string EglError(const char* what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  return std::string(what) + " failed (EGL error " + code + ")";
}

void* EglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

}  // namespace

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::Create(Api api, std::string& error) {
  error.clear();
  // Asking without a display gives the client extensions, which have to be checked before the
  // platform display can be requested.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); is Mesa's libEGL installed?";
    return nullptr;
  }
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) {
    error = "EGL lacks eglGetPlatformDisplayEXT";
    return nullptr;
  }

  std::unique_ptr<HeadlessGlContext> context(new HeadlessGlContext());
  context->_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0;
  EGLint minor = 0;
  if (context->_display == EGL_NO_DISPLAY || !eglInitialize(context->_display, &major, &minor)) {
    error = EglError("eglInitialize on the surfaceless platform");
    // Nulled so that the destructor, which runs on this return, makes no EGL calls on a display
    // that was not initialised.
    context->_display = nullptr;
    return nullptr;
  }
  if (!HasExtension(eglQueryString(context->_display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    error = "EGL cannot make a context current without a surface (EGL_KHR_surfaceless_context)";
    return nullptr;
  }

  std::string desktopError;
  if (api != Api::Gles && context->TryApi(false, desktopError)) return context;
  std::string gles;
  if (api != Api::DesktopGl && context->TryApi(true, gles)) return context;
  // A single requested API reports its own failure; Auto has tried both by now and joins the two
  // reasons.
  error = api == Api::Gles ? gles : api == Api::DesktopGl ? desktopError : desktopError + "; GLES 3: " + gles;
  return nullptr;
}

bool HeadlessGlContext::TryApi(bool gles, std::string& error) {
  if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
    error = EglError(gles ? "eglBindAPI(GLES)" : "eglBindAPI(OpenGL)");
    return false;
  }
  // Drawing goes into framebuffer objects, so the config only has to name the API; the default
  // surface type (windows) would match nothing here.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                     gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = EGL_NO_CONFIG_KHR;
  EGLint count = 0;
  // The call can succeed and still match nothing, so the count is checked too. A context can then
  // be made without a config, provided the display has the extension for it.
  if (!eglChooseConfig(_display, configAttributes, &config, 1, &count) || count < 1) {
    if (!HasExtension(eglQueryString(_display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
      error = gles ? "no EGL config renders GLES 3" : "no EGL config renders desktop OpenGL";
      return false;
    }
    config = EGL_NO_CONFIG_KHR;
  }
  const EGLint desktopAttributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  const EGLint glesAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(_display, config, EGL_NO_CONTEXT, gles ? glesAttributes : desktopAttributes);
  if (context == EGL_NO_CONTEXT) {
    error = EglError(gles ? "creating a GLES 3.0 context" : "creating an OpenGL 3.3 core context");
    return false;
  }
  // Both surfaces are absent, which is what EGL_KHR_surfaceless_context, checked in Create,
  // permits.
  if (!eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = EglError("eglMakeCurrent");
    eglDestroyContext(_display, context);
    return false;
  }
  std::string missing;
  if (!GlFunctions::Load(&EglProc, missing)) {
    error = "the GL context lacks " + missing;
    // Released before it is destroyed, since EGL puts off destroying a context while it is still
    // current.
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(_display, context);
    return false;
  }
  _context = context;
  _gles = gles;
  Describe();
  return true;
}

HeadlessGlContext::~HeadlessGlContext() {
  if (_display == nullptr) return;
  // This also runs when Create gives up after initialising the display, with no context stored;
  // the function table is then left alone.
  eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (_context != nullptr) {
    eglDestroyContext(_display, _context);
    GlFunctions::Unload();
  }
  // The display stays initialised for the rest of the process: the next context reuses it, and
  // Mesa's eglTerminate leaks.
  eglReleaseThread();
}

}  // namespace engine
