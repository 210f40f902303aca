#pragma once
// Test support: the real game scene on a running engine, with level files of the test's own, a
// recording analytics sink and haptics back end, and a finger that presses, drags and lets go on
// the screen the way a player does (screen points come from the main camera).

#include <memory>
#include <string>
#include <vector>

#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "flow/MainStateMachine.h"
#include "game/TethlinePoint.h"
#include "level/Levels.h"
#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "scenes/GameScene.h"
#include "support/HubScene.h"

namespace tethline::testing {

// One object of a level file, written compactly.
inline std::string Piece(const char* kind, float x, float z, const std::string& info = "", float yaw = 0,
                         const std::string& scale = "{\"x\":1,\"y\":1,\"z\":1}") {
  const engine::Quaternion q = engine::Quaternion::Euler(0, yaw, 0);
  std::string text = "{\"position\":{\"x\":" + std::to_string(x) + ",\"y\":0,\"z\":" + std::to_string(z) +
                     "},\"rotation\":{\"x\":" + std::to_string(q.x) + ",\"y\":" + std::to_string(q.y) +
                     ",\"z\":" + std::to_string(q.z) + ",\"w\":" + std::to_string(q.w) + "},\"scale\":" + scale +
                     ",\"prefabName\":\"" + kind + "\"";
  if (!info.empty()) text += ",\"objectInfo\":" + info;
  return text + "}";
}
inline std::string Source(float x, float z, const std::string& colors) {
  return Piece("SourceHole", x, z, "{\"sourceColors\":[" + colors + "]}");
}
inline std::string Target(float x, float z, const std::string& colors, int capacity = 1) {
  return Piece("TargetHole", x, z,
               "{\"targetColors\":[" + colors + "],\"canReceiveRopeCount\":" + std::to_string(capacity) + "}");
}
inline std::string PoleAt(float x, float z) { return Piece("Pole", x, z); }
inline std::string ObstacleAt(float x, float z, float sx, float sz) {
  return Piece("Obstacle", x, z, "", 0,
               "{\"x\":" + std::to_string(sx) + ",\"y\":1,\"z\":" + std::to_string(sz) + "}");
}
inline std::string FreeRope(float x, float z, int color, float yaw = 0) {
  return Piece("FreeTethline", x, z, "{\"freeRopeColor\":" + std::to_string(color) + "}", yaw);
}
inline std::string Board(const std::vector<std::string>& pieces, float levelTime = 0) {
  std::string text = "{\"levelTime\":" + std::to_string(levelTime) + ",\"levelObjects\":[";
  for (std::size_t i = 0; i < pieces.size(); ++i) text += (i ? "," : "") + pieces[i];
  return text + "]}";
}

struct GameWorldOptions {
  std::vector<std::string> levels;  // catalogue files "1", "2", ... in catalogue order; the rest empty
  int savedLevel = 0;
  bool tutorialsClosed = true;      // tests of the pieces run without tutorial locks unless asked
};

// A catalogue of one level: the board given.
inline GameWorldOptions OneLevel(const std::string& board) {
  GameWorldOptions options;
  options.levels = {board};
  return options;
}

// Where a rope's pin is in the world.
inline engine::Vector3 PinOf(const TethlinePoint& rope) { return rope.Pin()->GetTransform().Position(); }

class GameWorld {
 public:
  explicit GameWorld(GameWorldOptions options = {})
      : analytics(std::make_shared<engine::RecordingAnalytics>()),
        haptics(std::make_shared<engine::RecordingHaptics>()),
        _previousAnalytics(engine::Analytics::SetSink(analytics)),
        _previousHaptics(engine::Haptics::SetBackend(haptics)) {
    assets.WriteCatalogue();
    for (std::size_t i = 0; i < options.levels.size() && i < Levels::CatalogueNames.size(); ++i) {
      assets.WriteLevel(Levels::CatalogueNames[i], options.levels[i]);
    }
    engine.Settings().SetInt(Constants::TutorialCloseKey, options.tutorialsClosed ? 1 : 0);
    GameData data = GameData::FirstLaunch();
    data.currentLevelNumber = options.savedLevel;
    engine.Settings().SetString("GAME_DATA_KEY", engine::json::ToText(data));
    RegisterGameScene(engine);
    engine.LoadScene(GameSceneBuildIndex);
    engine.RunFrame();  // Start: the hub sets the first level up
    hub = GameManager::Instance;
  }
  ~GameWorld() {
    engine::Analytics::SetSink(_previousAnalytics);
    engine::Haptics::SetBackend(_previousHaptics);
  }

  void Frames(int n) { engine.RunFrames(n); }
  void Seconds(float s) { engine.RunSeconds(s); }
  void Play() {
    hub->StartLevel();
    Frames(2);
  }

  // The screen point of a world point through the main camera.
  static engine::Vector2 Screen(engine::Vector3 world) {
    const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Where the finger goes for a held pin to travel to the board point (x, z): the pin follows a
  // point 35 pixels above the finger, at the held height.
  static engine::Vector2 FingerFor(float x, float z) {
    engine::Vector2 p = Screen({x, 0.6f, z});
    p.y -= 35.0f;
    return p;
  }

  // Touches the screen over a world point (a pin) for one frame.
  void Press(engine::Vector3 world) {
    _finger = Screen(world);
    engine::Input::PressPointer(_finger);
    engine.RunFrame();
  }
  // Glides the finger so a held pin heads for the board point (x, z), over `seconds`, one
  // position per frame, then holds it there a little so the pin arrives.
  void DragTo(float x, float z, float seconds = 0.6f, float settle = 0.4f) {
    const engine::Vector2 from = _finger;
    const engine::Vector2 to = FingerFor(x, z);
    const int frames = std::max(1, static_cast<int>(seconds * 30));
    for (int i = 1; i <= frames; ++i) {
      _finger = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
      engine::Input::MovePointer(_finger);
      engine.RunFrame();
    }
    Seconds(settle);
  }
  void Release() {
    engine::Input::ReleasePointer(_finger);
    engine.RunFrame();
  }
  // A whole move: touch the pin, drag it to (x, z), let go.
  void Move(engine::Vector3 pin, float x, float z, float seconds = 0.6f) {
    Press(pin);
    DragTo(x, z, seconds);
    Release();
  }

  FixtureAssets assets;
  engine::Engine engine;
  std::shared_ptr<engine::RecordingAnalytics> analytics;
  std::shared_ptr<engine::RecordingHaptics> haptics;
  engine::Ref<GameManager> hub;

 private:
  std::shared_ptr<engine::AnalyticsSink> _previousAnalytics;
  std::shared_ptr<engine::HapticBackend> _previousHaptics;
  engine::Vector2 _finger;
};

}  // namespace tethline::testing
