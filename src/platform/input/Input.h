#pragma once
// Pointer and keyboard input as the game reads it each frame. One source of truth: the front end
// (mouse, touch, keys) or a script in tests feeds events in; the game reads frame flags out.
//
// Reading (game code):
//   GetMouseButtonDown/Up(0)  the primary pointer went down / up during this frame
//   GetMouseButton(0)         the primary pointer is held now
//   MousePosition()           where it is, in screen pixels (y up), z = 0
//   GetKeyDown/Up/GetKey(k)   the same for keys
// A press and a release within one frame report both Down and Up. Only button 0 exists.
// Feeding (front end, scripts, tests): Press/Release/MovePointer and Press/ReleaseKey; the engine
// loop clears the frame flags at the end of every frame.

#include <cstdint>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace engine {

// Key codes of the keys the game and its tools use (ASCII values for letters and Enter).
enum class KeyCode : std::int32_t {
  None = 0,
  Backspace = 8,
  Return = 13,
  Escape = 27,
  Space = 32,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};

class Input {
 public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 MousePosition();
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);

  static void MovePointer(Vector2 screenPosition);
  static void PressPointer(Vector2 screenPosition);    // moves there, then presses
  static void ReleasePointer(Vector2 screenPosition);  // moves there, then releases
  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);

  static void EndFrame();  // clears this frame's Down/Up flags
  static void Reset();     // nothing held, pointer at the origin (a new engine starts so)
};

}  // namespace engine
