#pragma once
// A current OpenGL context the front end draws with: a window's (WindowGlContext) or an offscreen
// one without any display (HeadlessGlContext). Drawing always goes into the game's own offscreen
// target (FrameTarget); a window then shows that picture on its default framebuffer.
//
//   IsGles()          GLES 3 rather than desktop GL 3.3 core (shaders differ in their first lines)
//   Description()     "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ..." for logs
//   DrawableSize(w, h)  the window's framebuffer in pixels; 0 x 0 without a window
//   Present()         shows the finished frame (swaps a window's buffers; nothing headless)
// The GL functions (GlFunctions.h) are loaded by the context that was made last; keep one alive.

#include <string>

namespace engine {

class GlContext {
 public:
  virtual ~GlContext() = default;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  virtual bool IsGles() const = 0;
  virtual void DrawableSize(int& width, int& height) const = 0;
  virtual void Present() = 0;
  const std::string& Description() const { return _description; }

 protected:
  GlContext() = default;
  // Reads the version and renderer strings of the current context into Description().
  void Describe();

 private:
  std::string _description;
};

}  // namespace engine
