#pragma once
// The offscreen framebuffers the game screen is drawn into, at the size the picture is wanted (the
// game's own for screenshots, the window's picture for a window). The 3D scene is drawn first
// into a colour texture; SmoothScene then copies it into the picture through an edge smoothing
// pass (the stair steps along the silhouettes of pieces and ropes are blended along the edge,
// where the picture's contrast says there is one), and what follows (canvases, text, the
// interface, already smooth) is drawn onto the picture directly, depth-tested against the scene's
// depth, which both framebuffers share. Screenshots read the picture and a window shows it
// letterboxed. No multisampling: on a software renderer it costs as much as all the rest.
//
//   Create(width, height, gles, error)   nullptr and the reason when the GL cannot make it
//   Resize(width, height)          remakes the buffers when the wanted size changed
//   Begin()                        binds the scene's framebuffer, viewport over the whole picture
//   SmoothScene()                  the scene into the picture, smoothed; binds the picture for
//                                  drawing on (depth test off; what follows sets its own)
//   Resolve()                      after drawing: done with the picture
//   Read(picture)                  the picture
//   PresentTo(drawableW, drawableH, box)   draws the picture into the window's framebuffer at
//                                  `box` (Letterbox in framebuffer pixels), bars black; pixel for
//                                  pixel when the picture was drawn at the box's size

#include <memory>
#include <string>

#include "app/Letterbox.h"
#include "app/Picture.h"

namespace engine {

class ShaderProgram;

class FrameTarget {
 public:
  static std::unique_ptr<FrameTarget> Create(int width, int height, bool gles, std::string& error);
  ~FrameTarget();
  FrameTarget(const FrameTarget&) = delete;
  FrameTarget& operator=(const FrameTarget&) = delete;

  bool Resize(int width, int height, std::string& error);
  void Begin() const;
  void SmoothScene() const;
  void Resolve() const;
  void Read(Picture& picture) const;
  void PresentTo(int drawableWidth, int drawableHeight, const Letterbox& box) const;

  int Width() const { return _width; }
  int Height() const { return _height; }

 private:
  FrameTarget() = default;
  bool Make(int width, int height, std::string& error);
  void Release();

  std::unique_ptr<ShaderProgram> _smooth;
  unsigned _emptyArray = 0;       // a full-screen triangle needs no vertex data
  unsigned _sceneFramebuffer = 0;
  unsigned _sceneColour = 0;      // texture
  unsigned _depth = 0;            // shared by both framebuffers
  unsigned _pictureFramebuffer = 0;
  unsigned _picture = 0;
  int _width = 0;
  int _height = 0;
};

}  // namespace engine
