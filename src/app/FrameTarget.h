#pragma once
// The offscreen framebuffer the game screen is drawn into, at the game's own size whatever the
// window: multisampled colour and depth, resolved into a plain colour buffer that screenshots read
// and the window shows letterboxed.
//
//   Create(width, height, error)   nullptr and the reason when the GL cannot make it
//   Resize(width, height)          remakes the buffers when the game screen changed size
//   Begin()                        binds it for drawing, viewport over the whole screen
//   Resolve()                      after drawing: the multisampled picture into the plain buffer
//   Read(picture)                  the resolved picture
//   PresentTo(drawableW, drawableH, box)   draws the resolved picture into the window's framebuffer
//                                  at `box` (Letterbox in framebuffer pixels), bars black

#include <memory>
#include <string>

#include "app/Letterbox.h"
#include "app/Picture.h"

namespace engine {

class FrameTarget {
 public:
  static std::unique_ptr<FrameTarget> Create(int width, int height, std::string& error);
  ~FrameTarget();
  FrameTarget(const FrameTarget&) = delete;
  FrameTarget& operator=(const FrameTarget&) = delete;

  bool Resize(int width, int height, std::string& error);
  void Begin() const;
  void Resolve() const;
  void Read(Picture& picture) const;
  void PresentTo(int drawableWidth, int drawableHeight, const Letterbox& box) const;

  int Width() const { return _width; }
  int Height() const { return _height; }
  int Samples() const { return _samples; }

  static constexpr int WantedSamples = 4;

 private:
  FrameTarget() = default;
  bool Make(int width, int height, std::string& error);
  void Release();

  unsigned _drawFramebuffer = 0;  // multisampled
  unsigned _colour = 0;
  unsigned _depth = 0;
  unsigned _resolveFramebuffer = 0;
  unsigned _resolved = 0;
  int _width = 0;
  int _height = 0;
  int _samples = 0;
};

}  // namespace engine
