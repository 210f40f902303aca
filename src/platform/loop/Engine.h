#pragma once
// The running engine: the main loop that calls the components, the clock, the scheduler of
// asynchronous procedures, the stored settings and the scenes by build index. One engine exists
// at a time; the front end makes it at start-up, each test makes its own and drives it frame by
// frame (RunFrame).
//
// One frame, in order:
//   1. the clock advances (frame time = real time, capped, times the time scale)
//   2. Start of components that are due
//   3. physics steps, as many as the accumulated game time holds (0.02 s each); per step:
//      Starts due, waits for "next physics step", FixedUpdate, the physics simulation hooks,
//      waits for "end of physics step"
//   4. Starts due, Update of every component
//   5. frame waits (seconds, unscaled seconds, next frame), then the after-update hooks (tweens)
//   6. end of frame: deferred destruction, end-of-frame hooks, the input's frame flags cleared,
//      a pending scene load, and the stored settings are written if anything changed
// Input fed between two frames is what the next frame reads.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/settings/StoredSettings.h"
#include "platform/tasks/Scheduler.h"

namespace engine {

class Engine {
 public:
  struct Options {
    std::filesystem::path settingsFile;  // empty: stored settings live in memory only
    bool settingsReadOnly = false;       // read from the file, never written to it
    std::optional<int> randomSeed = 0;   // seeds the global generator; none leaves it as it is
  };
  enum class Phase { PhysicsStep, AfterUpdate, EndOfFrame };

  Engine();
  explicit Engine(Options options);
  ~Engine();  // the scene is destroyed (OnDestroy runs), then the settings are written
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();      // the running engine; throws std::logic_error when there is none
  static Engine* Current();  // or nullptr

  // The loop.
  void RunFrame(float realSeconds = 1.0f / 30.0f);
  void RunFrames(int count, float realSeconds = 1.0f / 30.0f);
  void RunSeconds(float seconds, float realSecondsPerFrame = 1.0f / 30.0f);  // whole frames covering it
  bool InFrame() const { return _inFrame; }

  // Scenes by build index. LoadScene inside a frame takes effect at its end, otherwise at once:
  // every object of the old scene is destroyed, then the new one is built.
  void RegisterScene(int buildIndex, std::string name, std::function<void(Scene&)> build);
  bool LoadScene(int buildIndex);  // false (and an error line) for an index with no scene
  Scene& ActiveScene() { return *_scene; }
  int ActiveSceneIndex() const { return _sceneIndex; }

  // Systems the loop runs besides components (physics simulation, tweens, ...).
  int AddHook(Phase phase, std::function<void()> hook);
  void RemoveHook(int id);

  TimeState& Clock() { return _time; }
  Scheduler& Tasks() { return *_scheduler; }
  StoredSettings& Settings() { return *_settings; }

  // The program ends after the current frame; a non-zero code reports a failure to the shell.
  void RequestQuit(int exitCode = 0) {
    _quitRequested = true;
    if (exitCode != 0) _exitCode = exitCode;
  }
  bool QuitRequested() const { return _quitRequested; }
  int ExitCode() const { return _exitCode; }

 private:
  struct Hook {
    int id;
    Phase phase;
    std::function<void()> run;
  };
  struct SceneEntry {
    int buildIndex;
    std::string name;
    std::function<void(Scene&)> build;
  };

  void RunHooks(Phase phase);
  void SwitchScene(int buildIndex);

  TimeState _time;
  double _accumulator = 0.0;
  std::unique_ptr<StoredSettings> _settings;
  std::unique_ptr<Scheduler> _scheduler;
  std::vector<Hook> _hooks;
  std::vector<SceneEntry> _scenes;
  std::unique_ptr<Scene> _scene;  // declared last: destroyed first
  int _sceneIndex = -1;
  int _pendingScene = -1;
  int _nextHook = 0;
  bool _inFrame = false;
  bool _quitRequested = false;
  int _exitCode = 0;
};

// Façades for game code, on the running engine.
class Application {
 public:
  static void Quit() { Engine::Get().RequestQuit(); }
};

class SceneManager {
 public:
  static bool LoadScene(int buildIndex) { return Engine::Get().LoadScene(buildIndex); }
  static int ActiveSceneIndex() { return Engine::Get().ActiveSceneIndex(); }
};

}  // namespace engine
