/*
 * Turns a JSON script into a checked list of timed steps and plays it back as pointer and key
 * input, screenshots and a quit request. Loader wraps Load and Parse in a frame callback; a
 * malformed script is rejected there, before any step runs. BeforeFrame then drives everything: it
 * first lets go of what a tap or key pressed, then advances a running glide, then runs the steps
 * that have come due. The handlers share one pointer position in screen pixels, so each glide
 * starts where the previous action left the pointer. Whether a button or camera exists is only
 * checked when its step runs.
 */
#include "app/ScriptPlayer.h"

#include <algorithm>
#include <memory>

#include "app/App.h"
#include "platform/files/Files.h"
#include "platform/json/Json.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Letters are found by offset from KeyCode::A, so "C" gives A + 2; this relies on the letter codes
// being consecutive and in order. Matching is case sensitive: "c" or "space" gives nullopt, which
// ReadStep reports as an error.
std::optional<KeyCode> KeyByName(std::string_view name) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'A'));
  }
  if (name == "Return" || name == "Enter") return KeyCode::Return;
  if (name == "Escape") return KeyCode::Escape;
  if (name == "Space") return KeyCode::Space;
  return std::nullopt;
}

// A number of the script as a float within ±limit: a point far off the board or the screen goes
// to the edge of what can be reached, never past what a float holds.
float Clamped(const Json& value, double limit) {
  return static_cast<float>(std::clamp(value.get<double>(), -limit, limit));
}

// {"world": [x, z], "y": h} or {"screen": [px, py]}; false with a reason otherwise.
bool ReadPoint(const Json& in, ScriptPlayer::Point& out, std::string& error) {
  if (!in.is_object()) {
    error = "a point must be an object with \"world\" or \"screen\"";
    return false;
  }
  // Writes a and b only once both entries have proved to be numbers, so a bad pair leaves the
  // point's coordinates as they were.
  auto pair = [&](const char* name, float& a, float& b, double limit) {
    const Json& value = in.at(name);
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
      error = std::string("\"") + name + "\" must be two numbers";
      return false;
    }
    a = Clamped(value[0], limit);
    b = Clamped(value[1], limit);
    return true;
  };
  // "world" wins when both forms are present. Its pair fills x and z, with the height from "y" or
  // 0: {"world": [1.5, -3]} becomes (1.5, 0, -3). A screen point uses x and y instead, and
  // ToScreen tells the two apart by the world flag.
  if (in.contains("world")) {
    out.world = true;
    if (!pair("world", out.position.x, out.position.z, ScriptPlayer::MaxWorldReach)) return false;
    out.position.y = 0;
    if (in.contains("y")) {
      if (!in["y"].is_number()) {
        error = "\"y\" must be a number";
        return false;
      }
      out.position.y = Clamped(in["y"], ScriptPlayer::MaxWorldReach);
    }
    return true;
  }
  if (in.contains("screen")) {
    out.world = false;
    return pair("screen", out.position.x, out.position.y, ScriptPlayer::MaxScreenReach);
  }
  error = "a point must have \"world\" or \"screen\"";
  return false;
}

// "start, settings, ...": the names of the table, for messages.
std::string ButtonNames(const App::ButtonTable& buttons) {
  std::string names;
  for (const App::ScriptButton& button : buttons) names += (names.empty() ? "" : ", ") + button.name;
  return names.empty() ? "this program has none" : names;
}

// Fills step from one JSON object, or returns false with the reason. Each key is tested with
// contains before it is indexed, because indexing a const JSON object by a missing key is
// undefined. Only the fields that belong to the step's kind are set.
bool ReadStep(const Json& in, const App::ButtonTable& buttons, ScriptPlayer::Step& step, std::string& error) {
  using Kind = ScriptPlayer::Step::Kind;
  if (!in.is_object()) {
    error = "a step must be an object";
    return false;
  }
  if (!in.contains("at") || !in["at"].is_number() || in["at"].get<double>() < 0) {
    error = "\"at\" must be a number of seconds, 0 or more";
    return false;
  }
  step.at = in["at"].get<double>();
  // Counting the actions rejects both an empty step and an ambiguous one: {"at": 1, "tap":
  // "start", "quit": true} counts 2. It also lets the final else below take quit for granted.
  int actions = 0;
  for (const char* name : {"tap", "down", "move", "up", "key", "screenshot", "quit"}) actions += in.contains(name) ? 1 : 0;
  if (actions != 1) {
    error = "a step must have exactly one of tap, down, move, up, key, screenshot, quit";
    return false;
  }
  if (in.contains("tap")) {
    step.kind = Kind::Tap;
    // A "tap" that is not a string matches no button, so it ends in the same message as an unknown
    // name. The name is kept for error messages, the path for finding the object at run time.
    const auto named = std::find_if(buttons.begin(), buttons.end(), [&](const App::ScriptButton& button) {
      return in["tap"].is_string() && button.name == in["tap"].get<std::string>();
    });
    if (named == buttons.end()) {
      error = "\"tap\" must name a button: " + ButtonNames(buttons);
      return false;
    }
    step.text = named->name;
    step.path = named->path;
  } else if (in.contains("down") || in.contains("move")) {
    step.kind = in.contains("down") ? Kind::Down : Kind::Move;
    ScriptPlayer::Point point;
    if (!ReadPoint(in.contains("down") ? in["down"] : in["move"], point, error)) return false;
    step.point = point;
    if (in.contains("over")) {
      if (!in["over"].is_number() || in["over"].get<double>() < 0) {
        error = "\"over\" must be a number of seconds, 0 or more";
        return false;
      }
      step.over = static_cast<float>(std::min(in["over"].get<double>(), ScriptPlayer::MaxGlideSeconds));
    }
  } else if (in.contains("up")) {
    step.kind = Kind::Up;
    // The point is optional: "up": {} or "up": true leaves it unset, and PointerUp then releases
    // wherever the pointer is.
    if (in["up"].is_object() && !in["up"].empty()) {
      ScriptPlayer::Point point;
      if (!ReadPoint(in["up"], point, error)) return false;
      step.point = point;
    }
  } else if (in.contains("key")) {
    step.kind = Kind::Key;
    const std::optional<KeyCode> key = in["key"].is_string() ? KeyByName(in["key"].get<std::string>()) : std::nullopt;
    if (!key) {
      error = "\"key\" must be a letter A to Z, \"Return\", \"Escape\" or \"Space\"";
      return false;
    }
    step.key = *key;
    step.text = in["key"].get<std::string>();
  } else if (in.contains("screenshot")) {
    step.kind = Kind::Screenshot;
    if (!in["screenshot"].is_string() || in["screenshot"].get<std::string>().empty()) {
      error = "\"screenshot\" must be a file name";
      return false;
    }
    step.text = in["screenshot"].get<std::string>();
  } else {
    step.kind = Kind::Quit;
  }
  return true;
}

}  // namespace

// The first bad step rejects the whole script, and the message counts steps from 1. Steps stay in
// file order and are not sorted by time, so one with an earlier "at" than its predecessor still
// waits for that predecessor.
std::optional<ScriptPlayer> ScriptPlayer::Parse(std::string_view text, const App::ButtonTable& buttons,
                                                std::string& error) {
  Json document;
  std::string reason;
  if (!json::TryParse(text, document, &reason)) {
    error = "the script cannot be read: " + reason;
    return std::nullopt;
  }
  if (!document.is_object() || !document.contains("steps") || !document["steps"].is_array()) {
    error = "the script must be an object with an array \"steps\"";
    return std::nullopt;
  }
  ScriptPlayer player;
  const Json& steps = document["steps"];
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Step step{};
    std::string reason;
    if (!ReadStep(steps[i], buttons, step, reason)) {
      error = "step " + std::to_string(i + 1) + ": " + reason;
      return std::nullopt;
    }
    player._steps.push_back(std::move(step));
  }
  return player;
}

std::optional<ScriptPlayer> ScriptPlayer::Load(const std::filesystem::path& file, const App::ButtonTable& buttons,
                                               std::string& error) {
  std::string text;
  std::string reason;
  if (files::ReadRegularFile(file, MaxScriptBytes, text, reason) != files::Read::Ok) {
    error = "cannot read the script " + file.string() + ": " + reason;
    return std::nullopt;
  }
  // Prefixes add up, so a message reads like "demo.json: step 3: a step must be an object".
  std::optional<ScriptPlayer> player = Parse(text, buttons, error);
  if (!player) error = file.string() + ": " + error;
  return player;
}

// The returned callback holds the player through a shared_ptr, so copies of it advance one common
// position in the script. A script that fails to load gives a null callback, with the reason in
// error.
App::ScriptLoader ScriptPlayer::Loader() {
  return [](const std::filesystem::path& file, const App::ButtonTable& buttons, std::string& error) -> App::FrameCallback {
    std::optional<ScriptPlayer> player = Load(file, buttons, error);
    if (!player) return nullptr;
    auto shared = std::make_shared<ScriptPlayer>(std::move(*player));
    return [shared](App& app) { shared->BeforeFrame(app); };
  };
}

// A world point is projected with the main camera as it is when the step runs. Glide keeps the
// result, so a camera that moves during a glide does not shift its target.
std::optional<Vector2> ScriptPlayer::ToScreen(const Point& point, std::string& error) {
  if (!point.world) return Vector2{point.position.x, point.position.y};
  Camera* camera = Camera::Main();
  if (camera == nullptr) {
    error = "there is no main camera to place a world point";
    return std::nullopt;
  }
  const Vector3 s = camera->WorldToScreenPoint(point.position);
  return Vector2{s.x, s.y};
}

void ScriptPlayer::BeforeFrame(App& app) {
  // What a tap or key press started lets go one frame later.
  if (_releasePending) {
    // One flag covers both kinds of release: a key is pending if _keyToRelease is set, otherwise
    // it is the pointer. Resetting it to None is what lets a later tap release the pointer.
    if (_keyToRelease != KeyCode::None) {
      Input::ReleaseKey(_keyToRelease);
      _keyToRelease = KeyCode::None;
    } else {
      Input::ReleasePointer(_releaseAt);
    }
    _releasePending = false;
  }
  const double now = Time::ElapsedTime();
  if (_moving) {
    const double span = _moveEnd - _moveStart;
    // Fraction of the glide done, capped at 1 so a late frame lands exactly on the target. A 0.5 s
    // glide started by a frame at 2.01 s ends at 2.51 s; at 2.26 s t is 0.5 and the pointer is
    // halfway.
    const float t = span <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (now - _moveStart) / span));
    _pointer = _moveFrom + (_moveTo - _moveFrom) * t;
    Input::MovePointer(_pointer);
    if (t >= 1.0f) _moving = false;
  }
  // Several due steps can run in one frame, but a tap or key ends the loop until its release next
  // frame. Two taps both at 1 s therefore press on successive frames instead of merging. The 1e-6
  // keeps rounding in the clock from delaying a step by a frame.
  while (_next < _steps.size() && _steps[_next].at <= now + 1e-6 && !_releasePending) {
    std::string error;
    const Step& step = _steps[_next];
    if (!Run(step, app, error)) {
      app.Fail("script step " + std::to_string(_next + 1) + " (at " + std::to_string(step.at) + " s): " + error);
      return;
    }
    ++_next;
  }
  if (Finished()) app.ScriptFinished();
}

// ReadStep always sets the point of Down and Move steps, which is why it is dereferenced here
// unchecked; Up passes its optional on as it is.
bool ScriptPlayer::Run(const Step& step, App& app, std::string& error) {
  using Kind = Step::Kind;
  switch (step.kind) {
    case Kind::Tap: return Tap(step, error);
    case Kind::Down: return PointerDown(*step.point, error);
    case Kind::Move: return Glide(*step.point, step.over, error);
    case Kind::Up: return PointerUp(step.point, error);
    case Kind::Key: PressKey(step.key); return true;
    case Kind::Screenshot: app.RequestScreenshot(step.text); return true;
    case Kind::Quit: app.GetEngine().RequestQuit(); return true;
  }
  return true;
}

// Presses the centre of the button's screen rectangle after checking that it exists, is shown and
// accepts presses, so a script fails with a reason instead of pressing in vain. The release is
// left to the next BeforeFrame.
bool ScriptPlayer::Tap(const Step& step, std::string& error) {
  Scene* scene = Scene::Active();
  GameObject* object = scene != nullptr ? scene->FindByPath(step.path) : nullptr;
  auto* button = object ? object->GetComponent<Button>() : nullptr;
  if (button == nullptr) {
    error = "there is no \"" + step.text + "\" button in this scene";
    return false;
  }
  if (!object->ActiveInHierarchy() || CanvasGroup::At(*object).alpha <= 0.0f) {
    error = "the \"" + step.text + "\" button is not shown";
    return false;
  }
  if (!button->IsInteractable() || !CanvasGroup::At(*object).blocksRaycasts) {
    error = "the \"" + step.text + "\" button does not take presses now";
    return false;
  }
  _pointer = object->GetComponent<RectTransform>()->ScreenRect().Center();
  _moving = false;
  Input::PressPointer(_pointer);
  _releasePending = true;
  _releaseAt = _pointer;
  return true;
}

// The point is resolved before any state changes, so a failure leaves the pointer and a running
// glide alone. No release is scheduled: the pointer stays down for later moves until something
// releases it.
bool ScriptPlayer::PointerDown(const Point& point, std::string& error) {
  const std::optional<Vector2> p = ToScreen(point, error);
  if (!p) return false;
  _pointer = *p;
  _moving = false;
  Input::PressPointer(_pointer);
  return true;
}

// Starts from the current pointer, even in the middle of another glide, which it replaces. Later
// steps do not wait for the end: an "up" that comes due earlier stops the glide and, without a
// point of its own, releases where it had got to.
bool ScriptPlayer::Glide(const Point& point, float seconds, std::string& error) {
  const std::optional<Vector2> p = ToScreen(point, error);
  if (!p) return false;
  _moveFrom = _pointer;
  _moveTo = *p;
  _moveStart = Time::ElapsedTime();
  _moveEnd = _moveStart + seconds;
  _moving = true;
  // An instant move is applied now rather than next frame, so a following step in the same frame
  // already sees the pointer at its target.
  if (seconds <= 0) {
    _pointer = _moveTo;
    Input::MovePointer(_pointer);
    _moving = false;
  }
  return true;
}

bool ScriptPlayer::PointerUp(const std::optional<Point>& point, std::string& error) {
  if (point) {
    const std::optional<Vector2> p = ToScreen(*point, error);
    if (!p) return false;
    _pointer = *p;
  }
  _moving = false;
  Input::ReleasePointer(_pointer);
  return true;
}

void ScriptPlayer::PressKey(KeyCode key) {
  Input::PressKey(key);
  _keyToRelease = key;
  _releasePending = true;
}

}  // namespace engine
