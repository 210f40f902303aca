/*
 * Handle takes each SDL event and routes mouse and finger input through Press, Move and Release,
 * which map window points to game pixels with Picture and feed Input. Mouse and touch share one
 * held state, so a second press is ignored until the first ends. The window size scales finger
 * positions and shapes the letterbox, so SetWindowSize has to run before pointer events can map
 * sensibly.
 */
#include "app/WindowInput.h"

#include <SDL.h>

#include "platform/core/Screen.h"
#include "platform/input/Input.h"

namespace engine {
namespace {

// KeyCode::None marks a key the game does not use; Handle tests for it before feeding a press or a
// release. Both Enter keys give the same code.
KeyCode GameKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_f:
      return KeyCode::F;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    default:
      return KeyCode::None;
  }
}

}  // namespace

void WindowInput::SetWindowSize(int width, int height) {
  _windowWidth = width;
  _windowHeight = height;
}

Letterbox WindowInput::Picture() const {
  return Letterbox::Fit(_windowWidth, _windowHeight, Screen::Width(), Screen::Height());
}

void WindowInput::Press(Vector2 point) {
  _last = point;
  const std::optional<Vector2> game = Picture().ToGame(point);
  // Leaving _held false here makes Handle drop the matching button release, so the game never gets
  // a release without a press.
  if (!game) return;  // pressed on a bar
  Input::PressPointer(*game);
  _held = true;
}

void WindowInput::Move(Vector2 point) {
  _last = point;
  // Clamped, unlike a press, so a drag that runs onto a bar continues at the picture's edge
  // instead of stopping.
  Input::MovePointer(Picture().ToGameClamped(point));
}

void WindowInput::Release(Vector2 point) {
  _last = point;
  Input::ReleasePointer(Picture().ToGameClamped(point));
  _held = false;
  _fingerDown = false;
}

void WindowInput::Handle(const SDL_Event& event) {
  // SDL gives finger positions as fractions of the window, so they are scaled first: x 0.5 in a
  // window 800 wide becomes 400.
  const Vector2 windowSize{static_cast<float>(_windowWidth), static_cast<float>(_windowHeight)};
  switch (event.type) {
    case SDL_QUIT:
      _quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) _quit = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetWindowSize(event.window.data1, event.window.data2);
      // A drag must not stay held while another window has the pointer.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && _held) Release(_last);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as mouse events; the finger events below carry them.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || _held) break;
      Press({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || _fingerDown) break;
      Move({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      // While a finger holds the pointer, a mouse button coming up must not end its drag. After a
      // release on focus loss _held is already false, so the late button event does nothing.
      if (_held && !_fingerDown) Release({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      break;
    case SDL_FINGERDOWN:
      if (_held) break;  // only the first finger is the pointer
      Press({event.tfinger.x * windowSize.x, event.tfinger.y * windowSize.y});
      // Press sets _held only when the point lies on the picture. A finger that lands on a bar is
      // therefore not followed, and a later finger can still become the pointer.
      if (_held) {
        _fingerDown = true;
        _finger = event.tfinger.fingerId;
      }
      break;
    case SDL_FINGERMOTION:
      if (_fingerDown && event.tfinger.fingerId == _finger) {
        Move({event.tfinger.x * windowSize.x, event.tfinger.y * windowSize.y});
      }
      break;
    case SDL_FINGERUP:
      if (_fingerDown && event.tfinger.fingerId == _finger) {
        Release({event.tfinger.x * windowSize.x, event.tfinger.y * windowSize.y});
      }
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_ESCAPE) {
        _quit = true;
      } else if (event.key.repeat == 0 && GameKey(event.key.keysym.sym) != KeyCode::None) {
        Input::PressKey(GameKey(event.key.keysym.sym));
      }
      break;
    case SDL_KEYUP:
      if (GameKey(event.key.keysym.sym) != KeyCode::None) Input::ReleaseKey(GameKey(event.key.keysym.sym));
      break;
    default:
      break;
  }
}

}  // namespace engine
