#pragma once
// An OpenGL context without a display or window: EGL on Mesa's surfaceless platform. Screenshots
// and tests draw with it into the game's offscreen target.
//
//   Create(api, error)   made current and with the GL functions loaded; nullptr and a one-line
//                        reason in `error` when the machine has no usable EGL or GL
//   Api::Auto            desktop GL 3.3 core, else GLES 3.0

#include <memory>
#include <string>

#include "app/GlContext.h"

namespace engine {

class HeadlessGlContext final : public GlContext {
 public:
  enum class Api { Auto, DesktopGl, Gles };

  static std::unique_ptr<HeadlessGlContext> Create(Api api, std::string& error);
  ~HeadlessGlContext() override;

  bool IsGles() const override { return _gles; }
  void DrawableSize(int& width, int& height) const override { width = height = 0; }
  void Present() override {}

 private:
  HeadlessGlContext() = default;
  bool TryApi(bool gles, std::string& error);

  void* _display = nullptr;  // EGLDisplay
  void* _context = nullptr;  // EGLContext
  bool _gles = false;
};

}  // namespace engine
