#pragma once
// Turns the window's SDL events into the engine's Input: mouse button 0 and the first finger on
// the screen are the primary pointer, mapped through the letterbox to game pixels (the rule for
// the bars is in Letterbox.h); F and Enter are fed as keys; Escape and closing the window ask to
// quit.
//
//   SetWindowSize(w, h)  window units (what SDL's mouse coordinates use); resizes update it
//   Handle(event)        one event
//   QuitRequested()      Escape was pressed or the window was closed
//   Picture()            where the game's picture sits in the window now (game size: Screen)

#include <cstdint>

#include "app/Letterbox.h"

union SDL_Event;

namespace engine {

class WindowInput {
 public:
  void SetWindowSize(int width, int height);
  void Handle(const SDL_Event& event);
  bool QuitRequested() const { return _quit; }
  Letterbox Picture() const;

 private:
  void Press(Vector2 windowPoint);
  void Move(Vector2 windowPoint);
  void Release(Vector2 windowPoint);

  int _windowWidth = 0;
  int _windowHeight = 0;
  bool _held = false;        // a press reached the game and has not been released
  bool _fingerDown = false;  // the held pointer is the finger `_finger`, not the mouse
  std::int64_t _finger = 0;
  Vector2 _last;  // last window point of the pointer
  bool _quit = false;
};

}  // namespace engine
