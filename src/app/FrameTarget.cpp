/*
 * Owns two framebuffers of the same size: a multisampled one with depth that is drawn into, and a
 * plain colour one that receives the resolved picture. A frame runs Begin, drawing, Resolve; Read
 * and PresentTo use only the plain buffer, so before Resolve they would give the previous picture.
 * Every call that touches the GL needs its context current. Make and Release create and drop all
 * buffers together, and Resize is built from the two.
 */
#include "app/FrameTarget.h"

#include <algorithm>
#include <cstring>

#include "app/GlFunctions.h"

namespace engine {

std::unique_ptr<FrameTarget> FrameTarget::Create(int width, int height, std::string& error) {
  std::unique_ptr<FrameTarget> target(new FrameTarget());
  if (!target->Make(width, height, error)) return nullptr;
  return target;
}

FrameTarget::~FrameTarget() {
  // The deletes are GL calls themselves, so they are skipped when the GL functions are not loaded.
  if (GlFunctions::Loaded()) Release();
}

bool FrameTarget::Resize(int width, int height, std::string& error) {
  // Cheap enough to call every frame. A failed Make leaves the stored size at 0, so the next call
  // with a real size tries again instead of stopping here.
  if (width == _width && height == _height) return true;
  Release();
  return Make(width, height, error);
}

// Expects no buffers to be held: it overwrites the names without deleting old ones, which is why
// Resize releases first.
bool FrameTarget::Make(int width, int height, std::string& error) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (width < 1 || height < 1 || width > maxSize || height > maxSize) {
    error = "the GL cannot draw a " + std::to_string(width) + "x" + std::to_string(height) + " screen (largest side " +
            std::to_string(maxSize) + ")";
    return false;
  }
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Takes what the GL offers up to WantedSamples: a maximum of 8 gives 4, a maximum of 2 gives 2.
  // Colour and depth must share this count or the framebuffer is incomplete.
  _samples = std::clamp(maxSamples, 0, WantedSamples);
  _width = width;
  _height = height;

  glGenRenderbuffers(1, &_colour);
  glBindRenderbuffer(GL_RENDERBUFFER, _colour);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, _depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &_drawFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _drawFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
  // The check covers whichever framebuffer is bound, so it must come before the second one is
  // bound.
  const GLenum drawStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);

  glGenRenderbuffers(1, &_resolved);
  glBindRenderbuffer(GL_RENDERBUFFER, _resolved);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &_resolveFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _resolveFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _resolved);
  const GLenum resolveStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);

  if (drawStatus != GL_FRAMEBUFFER_COMPLETE || resolveStatus != GL_FRAMEBUFFER_COMPLETE) {
    error = "the offscreen framebuffer is incomplete";
    Release();
    return false;
  }
  return true;
}

void FrameTarget::Release() {
  // The GL ignores the name 0 in deletes, so releasing twice is harmless as long as the names are
  // zeroed below.
  glDeleteFramebuffers(1, &_drawFramebuffer);
  glDeleteFramebuffers(1, &_resolveFramebuffer);
  glDeleteRenderbuffers(1, &_colour);
  glDeleteRenderbuffers(1, &_depth);
  glDeleteRenderbuffers(1, &_resolved);
  _drawFramebuffer = _resolveFramebuffer = _colour = _depth = _resolved = 0;
  _width = _height = 0;
}

void FrameTarget::Begin() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _drawFramebuffer);
  glViewport(0, 0, _width, _height);
}

void FrameTarget::Resolve() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _drawFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFramebuffer);
  // A multisampled source cannot be scaled while it is resolved, so both rectangles are the same
  // size. Fitting to the window is left to PresentTo, which reads the plain buffer.
  glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTarget::Read(Picture& picture) const {
  picture.width = _width;
  picture.height = _height;
  const std::size_t rowBytes = static_cast<std::size_t>(_width) * 4;
  std::vector<std::uint8_t> rgba(rowBytes * static_cast<std::size_t>(_height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _resolveFramebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Stops the GL from padding rows, which the buffer has no room for; an alignment of 8 would pad
  // odd widths. The setting stays in force after this call.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows start at the bottom; the picture's at the top.
  picture.rgb.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 3);
  for (int y = 0; y < _height; ++y) {
    // With a height of 3, picture row 0 comes from GL row 2. The copy below takes three of each
    // four bytes, dropping alpha.
    const std::uint8_t* from = rgba.data() + static_cast<std::size_t>(_height - 1 - y) * rowBytes;
    std::uint8_t* to = picture.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) * 3;
    for (int x = 0; x < _width; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
  }
}

void FrameTarget::PresentTo(int drawableWidth, int drawableHeight, const Letterbox& box) const {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, drawableWidth, drawableHeight);
  // A scissor rectangle left on by earlier drawing would clip both the clear and the blit.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // With no room for the picture, the window is just left black.
  if (box.Empty()) return;
  const int bottom = box.GlY(drawableHeight);
  // Rebinds only the read side; the window's framebuffer stays the draw target. Filtering is
  // linear because the box seldom has the screen's exact size.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _resolveFramebuffer);
  glBlitFramebuffer(0, 0, _width, _height, box.x, bottom, box.x + box.width, bottom + box.height, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
