/*
 * Feeds hand-made SDL events to a WindowInput and reads the result through the static Input
 * queries the game uses. Mouse and finger positions are mapped from the window, where y runs down,
 * to the 1080 x 1920 picture, where y runs up. The tests cover presses on the bars, drags off the
 * picture, fingers, keys, quitting, resizing and loss of focus. Each step is one frame, and a
 * press or release counts as new only in the frame where it arrived.
 */
#include "app/WindowInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/Input.h"
#include "platform/loop/Engine.h"

namespace engine {
namespace {

// The default which of 0 stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks the mouse events
// SDL makes from touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.which = which;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.which = which;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not as pixels like the mouse.
// The finger id ties later motion and release to the same touch.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

// SDL sets repeat to non-zero on the extra key-down events sent while a key is held.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.repeat = repeat;
  return event;
}

// For a size change data1 and data2 are the new width and height; the other window events here
// leave them at 0.
SDL_Event Window(Uint8 what, int data1 = 0, int data2 = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  event.window.data1 = data1;
  event.window.data2 = data2;
  return event;
}

// A 1000 x 960 window: the game's 1080 x 1920 picture at half size, centred, with bars of 230
// units on the left and right.
class WindowInputTest : public ::testing::Test {
 protected:
  WindowInputTest() { input.SetWindowSize(1000, 960); }

  // Feeds the events as one frame and reads the pointer at its end.
  void Frame(const std::vector<SDL_Event>& events) {
    // Ends the previous frame before the new events, not after them, so that this frame's presses
    // and releases can still be read when the call returns.
    Input::EndFrame();
    for (const SDL_Event& event : events) input.Handle(event);
  }

  // Constructed before input and destroyed after it, by the order of declaration. The test
  // framework makes a new fixture for each test, so both start afresh.
  Engine engine;
  WindowInput input;
};

TEST_F(WindowInputTest, ThePrimaryMouseButtonPressesAtTheGamePixel) {
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 500, 240)});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  // The left bar comes off and the half size is undone: x is (500 - 230) * 2 = 540, and y is 1920
  // - 240 * 2 = 1440.
  EXPECT_EQ(Input::MousePosition(), (Vector3{540, 1440, 0}));

  Frame({MouseMotion(365, 480)});
  EXPECT_EQ(Input::MousePosition(), (Vector3{270, 960, 0}));
  Frame({MouseButton(SDL_MOUSEBUTTONUP, 365, 480)});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(WindowInputTest, APressOnABarIsIgnoredAndItsReleaseToo) {
  // x 100 lies on the left bar, which ends at 230.
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 100, 480)});
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The pointer is over the picture by now, yet no release is reported, since the game never saw a
  // press to match it.
  Frame({MouseMotion(500, 480), MouseButton(SDL_MOUSEBUTTONUP, 500, 480)});
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(WindowInputTest, ADragOffThePictureStaysAtTheEdgeAndItsReleaseArrives) {
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 500, 480)});
  Frame({MouseMotion(990, 1200)});  // past the right bar and the window's bottom
  EXPECT_TRUE(Input::GetMouseButton(0));
  // Unclamped, the point would be (1520, -480); each coordinate is held to the picture's range.
  EXPECT_EQ(Input::MousePosition(), (Vector3{1080, 0, 0}));
  Frame({MouseButton(SDL_MOUSEBUTTONUP, 10, -40)});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The release moves the pointer as well: (10, -40) would map to (-440, 2000) and is held to the
  // top left corner.
  EXPECT_EQ(Input::MousePosition(), (Vector3{0, 1920, 0}));
}

// A touch copy that got through would report one tap twice, once as a finger and once as a mouse.
// The position is still zero at the end, so none of the ignored events moved the pointer; the last
// would have put it at (740, 1720).
TEST_F(WindowInputTest, OtherButtonsAndTouchCopiesOfTheMouseAreIgnored) {
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 500, 480, SDL_BUTTON_RIGHT)});
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 500, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Frame({MouseMotion(600, 100, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(Input::MousePosition(), Vector3::zero);
}

TEST_F(WindowInputTest, TheFirstFingerIsThePointerAndLaterFingersAreNot) {
  Frame({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f)});  // window fractions: (500, 240)
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition(), (Vector3{540, 1440, 0}));

  // Finger 8 would put the pointer at (140, 384), but finger 7 still holds it. The release of
  // finger 8 must not end the press either.
  Frame({Finger(SDL_FINGERDOWN, 8, 0.3f, 0.9f), Finger(SDL_FINGERMOTION, 8, 0.3f, 0.8f)});
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition(), (Vector3{540, 1440, 0}));
  Frame({Finger(SDL_FINGERUP, 8, 0.3f, 0.8f)});
  EXPECT_FALSE(Input::GetMouseButtonUp(0));

  // The fractions give window point (365, 480), and x becomes (365 - 230) * 2 = 270.
  Frame({Finger(SDL_FINGERMOTION, 7, 0.365f, 0.5f)});
  EXPECT_EQ(Input::MousePosition(), (Vector3{270, 960, 0}));
  Frame({Finger(SDL_FINGERUP, 7, 0.365f, 0.5f)});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(WindowInputTest, KeysFAndEnterReachTheGame) {
  struct Case {
    SDL_Keycode key;
    KeyCode expected;  // None: the game never sees it
  };
  const std::vector<Case> cases = {{SDLK_f, KeyCode::F},
                                   {SDLK_RETURN, KeyCode::Return},
                                   {SDLK_KP_ENTER, KeyCode::Return},
                                   {SDLK_g, KeyCode::None},
                                   {SDLK_SPACE, KeyCode::None}};
  for (const Case& c : cases) {
    Frame({Key(SDL_KEYDOWN, c.key)});
    // With None there is no key to ask about, so down is false and the check after it passes
    // trivially; the G and Space queries are what test the ignored keys.
    const bool down = c.expected != KeyCode::None && Input::GetKeyDown(c.expected);
    EXPECT_EQ(down, c.expected != KeyCode::None) << SDL_GetKeyName(c.key);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::G) || Input::GetKeyDown(KeyCode::Space)) << SDL_GetKeyName(c.key);
    Frame({Key(SDL_KEYUP, c.key)});
    if (c.expected != KeyCode::None) {
      EXPECT_TRUE(Input::GetKeyUp(c.expected)) << SDL_GetKeyName(c.key);
    }
  }
  // Pressing and releasing F in one frame leaves it up, so a repeat wrongly taken as a press would
  // show as a new one in the next frame.
  Frame({Key(SDL_KEYDOWN, SDLK_f), Key(SDL_KEYUP, SDLK_f)});
  Frame({Key(SDL_KEYDOWN, SDLK_f, 1)});  // held down: the repeats are not new presses
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::F));
  EXPECT_FALSE(input.QuitRequested());
}

TEST_F(WindowInputTest, EscapeAndClosingTheWindowAskToQuit) {
  const std::vector<SDL_Event> quits = {Key(SDL_KEYDOWN, SDLK_ESCAPE), Window(SDL_WINDOWEVENT_CLOSE),
                                        [] {
                                          SDL_Event event{};
                                          event.type = SDL_QUIT;
                                          return event;
                                        }()};
  for (const SDL_Event& quit : quits) {
    // A new WindowInput for each event, so that an earlier request to quit cannot hide an event
    // that fails to ask. No window size is set, as quitting does not depend on it.
    WindowInput fresh;
    fresh.Handle(quit);
    EXPECT_TRUE(fresh.QuitRequested()) << quit.type;
  }
}

TEST_F(WindowInputTest, AResizedWindowMapsThroughItsNewBars) {
  // The picture is 540 x 960 again, now with bars of 120 units at the top and bottom. A press at y
  // 50 falls on the top bar, while y 600 maps to 1920 - (600 - 120) * 2 = 960.
  Frame({Window(SDL_WINDOWEVENT_SIZE_CHANGED, 540, 1200)});  // now bars above and below
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 270, 50)});
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 270, 600)});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition(), (Vector3{540, 960, 0}));
}

TEST_F(WindowInputTest, LosingFocusReleasesAHeldPointer) {
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 500, 480), MouseMotion(600, 480)});
  // No button-up event is sent here: the loss of focus alone must produce the release, or the game
  // would go on seeing a held pointer.
  Frame({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace
}  // namespace engine
