#pragma once
// The player's window: an SDL2 window with its OpenGL context (3.3 core, else GLES 3), vsync off
// because the runner paces frames itself. It shows the game's picture letterboxed (WindowInput
// maps the pointer back) and hands its events to a WindowInput.
//
//   Create(gameW, gameH, error, noDisplay)   the window for a game screen of that many pixels,
//                                  its context current: half the game's pixels (540 x 960 for the
//                                  default screen), shrunk to fit the display. nullptr and a
//                                  one-line reason otherwise; `noDisplay` tells a machine without
//                                  any display apart from one without usable GL
//   WindowSize(w, h)               in window units, the units of SDL's pointer coordinates
//   DrawableSize(w, h)             in framebuffer pixels (larger on high-density screens)
//   PollEvents(input)              every pending event to `input`
//   Present()                      swaps the buffers

#include <memory>
#include <string>

#include "app/GlContext.h"

struct SDL_Window;

namespace engine {

class WindowInput;

class GameWindow final : public GlContext {
 public:
  static std::unique_ptr<GameWindow> Create(int gameWidth, int gameHeight, std::string& error, bool& noDisplay);
  ~GameWindow() override;

  bool IsGles() const override { return _gles; }
  void DrawableSize(int& width, int& height) const override;
  void Present() override;
  void WindowSize(int& width, int& height) const;
  void PollEvents(WindowInput& input);

 private:
  GameWindow() = default;
  static void InitialSize(int gameWidth, int gameHeight, int& width, int& height);  // video started
  bool Open(int width, int height, bool gles, std::string& error);
  void Close();

  struct WindowDeleter {
    void operator()(SDL_Window* window) const;
  };
  struct ContextDeleter {
    void operator()(void* context) const;  // an SDL_GLContext
  };

  std::unique_ptr<SDL_Window, WindowDeleter> _window;
  std::unique_ptr<void, ContextDeleter> _context;  // declared after the window: released first
  bool _gles = false;
};

}  // namespace engine
