/*
 * Turns press and release events into per-frame flags for one pointer button and a table of keys.
 * Feeding calls set the flags, the getters read them, and EndFrame clears the edges but leaves
 * held alone, so it must run after the frame's readers.
 */
#include "platform/input/Input.h"

#include <array>

namespace engine {
namespace {

struct Flags {
  bool down = false, held = false, up = false;
};

struct State {
  Vector2 pointer{0, 0};
  Flags button;
  std::array<Flags, 128> keys{};  // indexed by key code
};

State g_state;

Flags* KeyFlags(KeyCode key) {
  const auto code = static_cast<std::int32_t>(key);
  // Code 0 (None) and codes from 128 up have no slot; the getters then answer false and the
  // feeding calls do nothing.
  if (code <= 0 || code >= static_cast<std::int32_t>(g_state.keys.size())) return nullptr;
  return &g_state.keys[static_cast<std::size_t>(code)];
}

void Press(Flags& f) {
  // Repeated presses while held do not report another down.
  if (!f.held) f.down = true;
  f.held = true;
}

void Release(Flags& f) {
  // A release without a press before it reports nothing. After a press in the same frame, down
  // stays set beside up.
  if (f.held) f.up = true;
  f.held = false;
}

}  // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && g_state.button.down; }
bool Input::GetMouseButton(int button) { return button == 0 && g_state.button.held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && g_state.button.up; }
Vector3 Input::MousePosition() { return {g_state.pointer.x, g_state.pointer.y, 0.0f}; }

bool Input::GetKeyDown(KeyCode key) {
  const Flags* f = KeyFlags(key);
  return f != nullptr && f->down;
}
bool Input::GetKey(KeyCode key) {
  const Flags* f = KeyFlags(key);
  return f != nullptr && f->held;
}
bool Input::GetKeyUp(KeyCode key) {
  const Flags* f = KeyFlags(key);
  return f != nullptr && f->up;
}

void Input::MovePointer(Vector2 screenPosition) { g_state.pointer = screenPosition; }

void Input::PressPointer(Vector2 screenPosition) {
  g_state.pointer = screenPosition;
  Press(g_state.button);
}

void Input::ReleasePointer(Vector2 screenPosition) {
  g_state.pointer = screenPosition;
  Release(g_state.button);
}

void Input::PressKey(KeyCode key) {
  if (Flags* f = KeyFlags(key)) Press(*f);
}

void Input::ReleaseKey(KeyCode key) {
  if (Flags* f = KeyFlags(key)) Release(*f);
}

void Input::EndFrame() {
  g_state.button.down = g_state.button.up = false;
  for (Flags& f : g_state.keys) f.down = f.up = false;
}

// Also drops pending edges, so a key held before reports no up.
void Input::Reset() { g_state = State{}; }

}  // namespace engine
