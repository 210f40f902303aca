/*
 * Runs a real engine frame by frame and checks what a component reads from the static Input calls
 * during its Update. Events are fed between frames, RunFrame lets the Reader copy pointer and key
 * state into its fields, and the test then compares those copies. The copies are needed because
 * the down and up flags hold for a single frame.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include "platform/loop/Engine.h"

namespace engine {
namespace {

// What a component sees during the frame after the given input was fed.
struct Seen {
  bool down, held, up;
};

struct Reader : Component {
  Seen seen{};
  Vector3 position;
  bool f = false;
  void Update() override {
    seen = {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)};
    position = Input::MousePosition();
    f = Input::GetKeyDown(KeyCode::F);
  }
};

TEST(InputTest, FrameFlagsFollowThePointerFrameByFrame) {
  Engine engine;
  auto& r = engine.ActiveScene().CreateObject("reader").AddComponent<Reader>();
  struct Step {
    int action;  // 0 none, 1 press, 2 release, 3 press and release
    Seen expected;
  };
  const Step steps[] = {
      {1, {true, true, false}},   {0, {false, true, false}}, {2, {false, false, true}},
      {0, {false, false, false}}, {3, {true, false, true}},  {0, {false, false, false}},
  };
  for (const Step& s : steps) {
    // The action is a bit mask, so 3 feeds both events before one frame; the reader then sees down
    // and up together while held is already false.
    if (s.action & 1) Input::PressPointer({100, 200});
    if (s.action & 2) Input::ReleasePointer({110, 210});
    engine.RunFrame();
    EXPECT_EQ(r.seen.down, s.expected.down);
    EXPECT_EQ(r.seen.held, s.expected.held);
    EXPECT_EQ(r.seen.up, s.expected.up);
  }
  EXPECT_EQ(r.position, Vector3(110, 210, 0));
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
}

TEST(InputTest, KeyDownIsSeenOncePerPress) {
  Engine engine;
  auto& r = engine.ActiveScene().CreateObject("reader").AddComponent<Reader>();
  Input::PressKey(KeyCode::F);
  engine.RunFrame();
  EXPECT_TRUE(r.f);
  Input::PressKey(KeyCode::F);  // still held: no new press
  engine.RunFrame();
  EXPECT_FALSE(r.f);
  // Releasing and pressing between two frames counts as a new press, although no frame saw the key
  // up.
  Input::ReleaseKey(KeyCode::F);
  Input::PressKey(KeyCode::F);
  engine.RunFrame();
  EXPECT_TRUE(r.f);
  EXPECT_EQ(static_cast<int>(KeyCode::F), 102);
}

}  // namespace
}  // namespace engine
