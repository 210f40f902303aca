/*
 * Drives the game one frame at a time: RunFrame advances the shared TimeState, then runs the
 * scene's components, the scheduler's waits and the registered hooks in a fixed order. A single
 * global pointer names the running engine, and the Time functions at the end read and write its
 * clock through it. Changes that would disturb a running frame are put off: LoadScene parks an
 * index and RemoveHook only empties an entry, and the end of RunFrame settles both.
 */
#include "platform/loop/Engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/random/Random.h"
#include "platform/services/Haptics.h"

namespace engine {
namespace {

Engine* g_engine = nullptr;

// Logs what a hook throws and carries on, so one failing hook does not keep the later ones or the
// rest of the frame from running.
template <class F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in ") + what + ": " + e.what());
  } catch (...) {
    Log::Error(std::string("Exception in ") + what + ".");
  }
}

}  // namespace

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) {
  if (g_engine != nullptr) throw std::logic_error("An engine is already running.");
  using Access = StoredSettings::Access;
  _settings = options.settingsFile.empty()
                  ? std::make_unique<StoredSettings>()
                  : std::make_unique<StoredSettings>(options.settingsFile,
                                                     options.settingsReadOnly ? Access::ReadOnly : Access::ReadWrite);
  _scheduler = std::make_unique<Scheduler>();
  _scene = std::make_unique<Scene>("Empty");
  if (options.randomSeed) Random::InitState(*options.randomSeed);
  Input::Reset();
  Haptics::Reset();
  // Published last: if an earlier step throws, the destructor does not run, and the pointer would
  // be left dangling.
  g_engine = this;
}

Engine::~Engine() {
  // The scene goes first, while the settings, scheduler and global pointer still exist for
  // OnDestroy code; settings changed there are still caught by the Save below.
  _scene.reset();
  _settings->Save();
  _hooks.clear();
  _scheduler.reset();
  g_engine = nullptr;
}

Engine& Engine::Get() {
  if (g_engine == nullptr) throw std::logic_error("No engine is running.");
  return *g_engine;
}

Engine* Engine::Current() { return g_engine; }

void Engine::RunHooks(Phase phase) {
  // Index loop: a hook may add hooks (they run from the next time on).
  const std::size_t n = _hooks.size();
  for (std::size_t i = 0; i < n && i < _hooks.size(); ++i) {
    if (_hooks[i].phase == phase && _hooks[i].run) Guarded("an engine system", _hooks[i].run);
  }
}

void Engine::RunFrame(float realSeconds) {
  if (_inFrame) throw std::logic_error("RunFrame called from inside a frame.");
  _inFrame = true;
  // Negative time counts as 0, and so does NaN, because the comparison inside max is then false.
  realSeconds = std::max(0.0f, realSeconds);

  TimeState& t = _time;
  // With the default cap of 1/3 and scale 1, a 0.5 s hitch gives about 0.333 game seconds, while
  // the unscaled clock below still advances by 0.5.
  const float game = std::min(realSeconds, t.maximumDeltaTime) * t.timeScale;
  t.unscaledDeltaTime = realSeconds;
  t.unscaledTime += realSeconds;
  t.deltaTime = game;
  t.frameDeltaTime = game;
  t.time += game;
  ++t.frameCount;
  _scheduler->BeginFrame();

  _scene->RunStarts();

  // Physics steps from the accumulated game time. The small tolerance keeps float frame times
  // (1/30 s) from losing a step to rounding: three such frames hold exactly five 0.02 s steps.
  _accumulator += game;
  const double step = t.fixedDeltaTime;
  // At 1/30 s per frame the steps run 1, 2, 2: 0.0333 leaves 0.0133, then 0.0467 leaves 0.0067,
  // then 0.04 is used up.
  while (_accumulator + 1e-7 >= step) {
    // The tolerance can admit a step slightly larger than what has accumulated, so the remainder
    // is held at 0.
    _accumulator = std::max(0.0, _accumulator - step);
    t.inPhysicsStep = true;
    t.deltaTime = t.fixedDeltaTime;
    t.fixedTime += step;
    _scene->RunStarts();
    _scheduler->ResumePhysicsStepWaits();
    _scene->RunFixedUpdates();
    RunHooks(Phase::PhysicsStep);
    _scheduler->ResumeEndOfPhysicsStepWaits();
    t.inPhysicsStep = false;
    // Update and the later phases must see the frame's length again, not the step's.
    t.deltaTime = game;
  }

  _scene->RunStarts();
  _scene->RunUpdates();
  _scheduler->ResumeFrameWaits(game, realSeconds);
  RunHooks(Phase::AfterUpdate);

  _scene->EndOfFrame();
  RunHooks(Phase::EndOfFrame);
  Input::EndFrame();
  if (_pendingScene >= 0) {
    // Cleared before the switch, so a LoadScene made while the new scene builds is kept for the
    // end of the next frame.
    const int index = std::exchange(_pendingScene, -1);
    SwitchScene(index);
  }
  // Comes after the switch, so settings changed while the old scene is torn down are written in
  // this frame too.
  _settings->FlushIfChanged();
  _inFrame = false;
  _hooks.erase(std::remove_if(_hooks.begin(), _hooks.end(), [](const Hook& h) { return !h.run; }), _hooks.end());
}

void Engine::RunFrames(int count, float realSeconds) {
  for (int i = 0; i < count; ++i) RunFrame(realSeconds);
}

void Engine::RunSeconds(float seconds, float realSecondsPerFrame) {
  if (realSecondsPerFrame <= 0) return;
  // Rounds up to whole frames: 0.05 s at 0.02 s gives 3. The small subtraction stops a quotient
  // such as 30.00001 from adding a 31st frame.
  const int frames = static_cast<int>(std::ceil(seconds / realSecondsPerFrame - 1e-4));
  RunFrames(frames, realSecondsPerFrame);
}

void Engine::RegisterScene(int buildIndex, std::string name, std::function<void(Scene&)> build) {
  // Registering a known index replaces its name and builder; a scene already active is not
  // rebuilt.
  for (auto& s : _scenes) {
    if (s.buildIndex == buildIndex) {
      s.name = std::move(name);
      s.build = std::move(build);
      return;
    }
  }
  _scenes.push_back({buildIndex, std::move(name), std::move(build)});
}

bool Engine::LoadScene(int buildIndex) {
  const bool known = std::any_of(_scenes.begin(), _scenes.end(), [&](const SceneEntry& s) { return s.buildIndex == buildIndex; });
  if (!known) {
    Log::Error("There is no scene with build index " + std::to_string(buildIndex) + ".");
    return false;
  }
  if (_inFrame) {
    // A later request in the same frame overwrites this one, and true then means accepted, not yet
    // loaded.
    _pendingScene = buildIndex;
  } else {
    SwitchScene(buildIndex);
  }
  return true;
}

void Engine::SwitchScene(int buildIndex) {
  // The result is used unchecked: LoadScene has verified the index, and entries are never removed.
  const auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](const SceneEntry& s) { return s.buildIndex == buildIndex; });
  _scene.reset();
  _scene = std::make_unique<Scene>(it->name);
  // Set before Build, so building code already sees the new index and scene as active.
  _sceneIndex = buildIndex;
  if (it->build) _scene->Build(it->build);
}

int Engine::AddHook(Phase phase, std::function<void()> hook) {
  // Ids count up from 1 and are not reused after removal.
  _hooks.push_back({++_nextHook, phase, std::move(hook)});
  return _nextHook;
}

void Engine::RemoveHook(int id) {
  // Cleared rather than erased, so a hook may remove itself while hooks run.
  for (auto& h : _hooks) {
    if (h.id == id) h.run = nullptr;
  }
  if (!_inFrame) {
    _hooks.erase(std::remove_if(_hooks.begin(), _hooks.end(), [](const Hook& h) { return !h.run; }), _hooks.end());
  }
}

// Time façade.
float Time::DeltaTime() { return Engine::Get().Clock().deltaTime; }
float Time::UnscaledDeltaTime() { return Engine::Get().Clock().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return Engine::Get().Clock().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
  // A step of zero would keep the physics loop in RunFrame from ever ending.
  if (seconds > 0) Engine::Get().Clock().fixedDeltaTime = seconds;
}
float Time::TimeScale() { return Engine::Get().Clock().timeScale; }
// At 0 game time stands still, but frames, Update and unscaled time go on.
void Time::SetTimeScale(float scale) { Engine::Get().Clock().timeScale = std::max(0.0f, scale); }
float Time::MaximumDeltaTime() { return Engine::Get().Clock().maximumDeltaTime; }
double Time::ElapsedTime() { return Engine::Get().Clock().time; }
double Time::UnscaledTime() { return Engine::Get().Clock().unscaledTime; }
std::int64_t Time::FrameCount() { return Engine::Get().Clock().frameCount; }
int Time::TargetFrameRate() { return Engine::Get().Clock().targetFrameRate; }
void Time::SetTargetFrameRate(int framesPerSecond) { Engine::Get().Clock().targetFrameRate = framesPerSecond; }
bool Time::InPhysicsStep() { return Engine::Get().Clock().inPhysicsStep; }

}  // namespace engine
