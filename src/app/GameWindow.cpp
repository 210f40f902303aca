#include "app/GameWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "app/GlFunctions.h"
#include "app/WindowInput.h"

namespace engine {
namespace {

void* SdlProc(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

void GameWindow::WindowDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }

void GameWindow::ContextDeleter::operator()(void* context) const {
  GlFunctions::Unload();
  SDL_GL_DeleteContext(context);
}

std::unique_ptr<GameWindow> GameWindow::Create(int gameWidth, int gameHeight, std::string& error, bool& noDisplay) {
  error.clear();
  noDisplay = false;
  std::unique_ptr<GameWindow> window(new GameWindow());
  // Without a display server SDL would try each driver and print its own complaints first; an
  // explicit SDL_VIDEODRIVER (kmsdrm on a console, offscreen in CI) is still honoured.
  auto set = [](const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    noDisplay = true;
    return nullptr;
  }
  // SDL's video and GL library stay up from the first window to the end of the process: taking
  // them down terminates the EGL display, which leaks inside Mesa, and a later window would only
  // bring them back.
  static bool videoStarted = false;
  if (!videoStarted) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("no display to open a window on (") + SDL_GetError() + ")";
      noDisplay = true;
      return nullptr;
    }
    SDL_GL_LoadLibrary(nullptr);  // a failure shows when the context is made
    videoStarted = true;
  }
  // SDL falls back to drivers that show nothing; only take them when asked for by name (CI sets
  // SDL_VIDEODRIVER=offscreen), or a player would get an invisible window.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !set("SDL_VIDEODRIVER")) {
    error = "no display to open a window on (SDL found only its " + driver + " driver)";
    noDisplay = true;
    return nullptr;
  }
  int width = 0;
  int height = 0;
  InitialSize(gameWidth, gameHeight, width, height);
  std::string desktopError;
  if (window->Open(width, height, false, desktopError)) return window;
  std::string glesError;
  if (window->Open(width, height, true, glesError)) return window;
  error = "no OpenGL 3.3 core or GLES 3 context for the window (" + desktopError + "; " + glesError + ")";
  return nullptr;
}

bool GameWindow::Open(int width, int height, bool gles, std::string& error) {
  Close();
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window only receives the finished picture; depth lives in the game's own target.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  _window.reset(SDL_CreateWindow("Tethline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!_window) {
    error = SDL_GetError();
    return false;
  }
  _context.reset(SDL_GL_CreateContext(_window.get()));
  if (!_context) {
    error = SDL_GetError();
    Close();
    return false;
  }
  std::string missing;
  if (SDL_GL_MakeCurrent(_window.get(), _context.get()) != 0 || !GlFunctions::Load(&SdlProc, missing)) {
    error = missing.empty() ? std::string(SDL_GetError()) : "the context lacks " + missing;
    Close();
    return false;
  }
  SDL_GL_SetSwapInterval(0);  // the runner paces frames; vsync would fight it
  _gles = gles;
  Describe();
  return true;
}

void GameWindow::Close() {
  _context.reset();
  _window.reset();
}

GameWindow::~GameWindow() { Close(); }

void GameWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(_window.get(), &width, &height); }

void GameWindow::WindowSize(int& width, int& height) const { SDL_GetWindowSize(_window.get(), &width, &height); }

void GameWindow::Present() { SDL_GL_SwapWindow(_window.get()); }

void GameWindow::PollEvents(WindowInput& input) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) input.Handle(event);
}

void GameWindow::InitialSize(int gameWidth, int gameHeight, int& width, int& height) {
  width = std::max(1, gameWidth / 2);
  height = std::max(1, gameHeight / 2);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w < 1 || usable.h < 1) return;
  const double shrink = std::min({1.0, 0.9 * usable.w / width, 0.9 * usable.h / height});
  width = std::max(1, static_cast<int>(std::lround(width * shrink)));
  height = std::max(1, static_cast<int>(std::lround(height * shrink)));
}

}  // namespace engine
