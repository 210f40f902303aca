#pragma once
// Plays a script of player actions into the running game, for tests, demos and level proofs:
//
//   {"steps": [
//     {"at": 0.5, "tap": "start"},                            a button of the game's table, pressed and let go
//     {"at": 1.0, "down": {"world": [0.0, 2.0]}},              the pointer goes down there
//     {"at": 1.0, "move": {"world": [1.5, -2.0]}, "over": 0.8}, glides there, one position a frame
//     {"at": 2.0, "up": {}},                                   the pointer comes up where it is
//     {"at": 2.5, "key": "F"},                                 a key pressed for one frame
//     {"at": 3.0, "screenshot": "after.png"},
//     {"at": 4.0, "quit": {}}
//   ]}
//
// `at` is seconds of game time from start-up; steps run in file order once their time has come.
// A point is "world": [x, z] (the screen point of the board point (x, 0, z) through the main
// camera; an optional "y" lifts it) or "screen": [px, py] in game pixels (y up). A tap on a button
// that is hidden or does not take presses fails the run with a clear message, as does a step whose
// time comes when its target cannot be found. Points beyond MaxWorldReach board units or
// MaxScreenReach pixels are taken at that reach. When its last step has run (and its last glide
// and press are over), the player tells the app, which ends a headless run after that frame
// unless --seconds says how long it lasts. A script file is a regular file of at most
// MaxScriptBytes.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/App.h"
#include "platform/input/Input.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace engine {

class ScriptPlayer {
 public:
  struct Point {
    bool world = true;
    Vector3 position;  // world (x, y, z) or screen (px, py, 0)
  };
  struct Step {
    enum class Kind { Tap, Down, Move, Up, Key, Screenshot, Quit } kind;
    double at = 0;
    std::string text;  // the button of a tap, the key, the screenshot file
    std::string path;  // a tap's button in the scene, from the button table
    std::optional<Point> point;
    float over = 0;  // a move's length, seconds
    KeyCode key = KeyCode::None;
  };

  static constexpr double MaxWorldReach = 100;      // board units, any axis
  static constexpr double MaxScreenReach = 32768;   // game pixels, either axis
  static constexpr double MaxGlideSeconds = 86400;  // a move's "over"
  static constexpr std::size_t MaxScriptBytes = 4u << 20;

  // Reads a script whose taps name buttons of `buttons`; nullopt with the reason (the step and
  // what is wrong) in `error`.
  static std::optional<ScriptPlayer> Parse(std::string_view text, const App::ButtonTable& buttons, std::string& error);
  static std::optional<ScriptPlayer> Load(const std::filesystem::path& file, const App::ButtonTable& buttons,
                                          std::string& error);

  // How the program plays --script FILE: loads the script, and runs it before every frame.
  static App::ScriptLoader Loader();

  // Runs what is due before the next frame; a failure ends the run through app.Fail.
  void BeforeFrame(App& app);
  bool Finished() const { return _next >= _steps.size() && !_moving && !_releasePending; }
  const std::vector<Step>& Steps() const { return _steps; }

 private:
  // A step due now, by its kind; false with the reason when it cannot be done.
  bool Run(const Step& step, App& app, std::string& error);
  bool Tap(const Step& step, std::string& error);  // presses the button now, lets go next frame
  bool PointerDown(const Point& point, std::string& error);
  bool Glide(const Point& point, float seconds, std::string& error);  // at once when seconds <= 0
  bool PointerUp(const std::optional<Point>& point, std::string& error);  // where it is without one
  void PressKey(KeyCode key);  // lets go next frame
  static std::optional<Vector2> ToScreen(const Point& point, std::string& error);

  std::vector<Step> _steps;
  std::size_t _next = 0;
  // The glide under way.
  bool _moving = false;
  Vector2 _moveFrom, _moveTo;
  double _moveStart = 0, _moveEnd = 0;
  // A tap or key press lets go on the following frame.
  bool _releasePending = false;
  Vector2 _releaseAt;
  KeyCode _keyToRelease = KeyCode::None;
  Vector2 _pointer;
};

}  // namespace engine
