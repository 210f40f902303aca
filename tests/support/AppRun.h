#pragma once
// Test support: runs of the front end (App) in a fresh data folder on a scene of a box, the
// fixture AppTest, shared by the front end's tests and the program's; and Environment, which sets
// environment variables for one test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/math/Color.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/services/Analytics.h"
#include "support/TempFolder.h"

namespace engine {

// Sets or clears environment variables for one test and puts them back afterwards.
class Environment {
 public:
  void Set(const char* name, const char* value) {
    Remember(name);
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : _saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Remember(const char* name) {
    const char* value = std::getenv(name);
    _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// Runs of the program in a fresh data folder. The scene is a camera above a red box at the
// origin; every frame is counted, and the run can be made to quit at a given frame.
class AppTest : public ::testing::Test {
 protected:
  static constexpr Color Background{0.1f, 0.2f, 0.6f, 1.0f};  // what the camera clears to

  CommandLine Headless() const {
    CommandLine options;
    options.headless = true;
    options.dataDir = folder.Path() / "data";
    return options;
  }

  App::SceneSetup BoxScene() {
    return [this](Engine& engine) {
      engine.RegisterScene(0, "box", [](Scene& scene) {
        GameObject& camera = scene.CreateObject("camera");
        camera.GetTransform().SetPosition({0.0f, 6.0f, 0.0f});
        camera.GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});
        camera.AddComponent<Camera>().backgroundColor = Background;
        scene.CreateObject("box").AddComponent<Renderer>(MeshKind::Box, Material::Create("red", Color::red));
      });
      engine.LoadScene(0);
      engine.AddHook(Engine::Phase::EndOfFrame, [this, &engine] {
        ++frames;
        if (frames == quitAtFrame) engine.RequestQuit(quitCode);
      });
      engine.Settings().SetInt("runs", 1);
      Analytics::LevelStarted(4);
    };
  }

  TempFolder folder;
  LogCapture log;
  int frames = 0;
  int quitAtFrame = -1;
  int quitCode = 0;
};

}  // namespace engine
