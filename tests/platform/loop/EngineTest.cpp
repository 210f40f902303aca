/*
 * Runs the engine's frame loop without a real clock and checks timing, phase order, routines,
 * delayed calls, scene changes and saved settings. Each test builds its own engine, adds small
 * components that count or log what happens to them, then advances with RunFrame or RunFrames and
 * compares the record. Only one engine may exist at a time, so engines are scoped to a test, a
 * loop pass or a block. Logs that components or hooks write to are declared before the engine, so
 * they are still alive when it is torn down.
 */
#include "platform/loop/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

// The frame time RunFrames uses when none is given, as the first test confirms.
constexpr float Frame = 1.0f / 30.0f;

// Counts steps and frames and remembers the frame time each of them read.
struct Clocked : Component {
  int steps = 0, frames = 0;
  float stepDelta = 0, frameDelta = 0;
  void FixedUpdate() override {
    ++steps;
    // DeltaTime depends on who asks: inside a physics step it is the step length of 0.02 s, inside
    // Update it is the frame's time.
    stepDelta = Time::DeltaTime();
  }
  void Update() override {
    ++frames;
    frameDelta = Time::DeltaTime();
  }
};

TEST(EngineTest, PhysicsStepsComeFromTheAccumulatedGameTime) {
  Engine engine;
  auto& c = engine.ActiveScene().CreateObject("clock").AddComponent<Clocked>();
  engine.RunFrames(3);
  EXPECT_EQ(c.frames, 3);
  EXPECT_EQ(c.steps, 5);  // three frames of 1/30 s hold five steps of 0.02 s
  EXPECT_FLOAT_EQ(c.stepDelta, 0.02f);
  EXPECT_FLOAT_EQ(c.frameDelta, Frame);
  EXPECT_NEAR(Time::ElapsedTime(), 0.1, 1e-6);
  EXPECT_EQ(Time::FrameCount(), 3);
}

TEST(EngineTest, TimeScaleAndLongFramesShapeGameTimeButNotRealTime) {
  struct Case {
    float scale, frame;
    int frames, steps;
    double gameTime;
  };
  // Steps are the whole multiples of 0.02 s in the scaled game time. Half speed gives 6 / 30 * 0.5
  // = 0.1 s and 5 steps, the cut hitch gives 0.333 / 0.02 = 16.7 and so 16 steps, and double speed
  // gives 10 * 0.02 * 2 = 0.4 s and 20 steps.
  const Case cases[] = {
      {0.5f, Frame, 6, 5, 0.1},          // half speed: half the steps
      {0.0f, Frame, 30, 0, 0.0},         // stopped: no steps at all
      {1.0f, 1.0f, 1, 16, 1.0 / 3.0},    // a one-second hitch is cut to a third of a second
      {2.0f, 0.02f, 10, 20, 0.4},
  };
  for (const Case& k : cases) {
    // A new engine for each case; the totals below hold only if game time and real time start
    // again from zero.
    Engine engine;
    auto& c = engine.ActiveScene().CreateObject("clock").AddComponent<Clocked>();
    Time::SetTimeScale(k.scale);
    engine.RunFrames(k.frames, k.frame);
    EXPECT_EQ(c.steps, k.steps) << "scale " << k.scale << " frame " << k.frame;
    EXPECT_NEAR(Time::ElapsedTime(), k.gameTime, 1e-5);
    // Neither the scale nor the cut touches real time: for the hitch it reads the full 1.0 s.
    EXPECT_NEAR(Time::UnscaledTime(), k.frames * k.frame, 1e-5);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), k.frame);
  }
}

TEST(EngineTest, OneFrameRunsItsPhasesInOrder) {
  std::vector<std::string> log;
  Engine engine;
  struct Phases : Component {
    std::vector<std::string>* log;
    explicit Phases(std::vector<std::string>* l) : log(l) {}
    void Start() override { log->push_back("Start"); }
    void FixedUpdate() override { log->push_back("FixedUpdate"); }
    void Update() override { log->push_back("Update"); }
  };
  engine.ActiveScene().CreateObject("o").AddComponent<Phases>(&log);
  // The log is passed as a parameter rather than captured, because a coroutine keeps its
  // parameters in its own frame while captures stay in the lambda object, which a suspended
  // coroutine may outlive.
  auto stepWaits = [](std::vector<std::string>& log) -> Task<> {
    co_await NextPhysicsStep();
    log.push_back("step wait");
    co_await EndOfPhysicsStep();  // made inside the step: the end of this same step
    log.push_back("end of step wait");
  };
  auto frameWait = [](std::vector<std::string>& log) -> Task<> {
    co_await WaitSeconds(0);
    log.push_back("frame wait");
  };
  // The returned tasks are dropped, yet both routines run on to their end, as their entries in the
  // log show.
  stepWaits(log);
  frameWait(log);
  engine.AddHook(Engine::Phase::PhysicsStep, [&] { log.push_back("physics"); });
  engine.AddHook(Engine::Phase::AfterUpdate, [&] { log.push_back("after update"); });
  engine.AddHook(Engine::Phase::EndOfFrame, [&] { log.push_back("end of frame"); });
  // A frame as long as one step gives exactly one physics step, so each phase is logged once.
  engine.RunFrame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"Start", "step wait", "FixedUpdate", "physics", "end of step wait",
                                           "Update", "frame wait", "after update", "end of frame"}));
}

TEST(EngineTest, RoutinesEndWhenTheirObjectIsDeactivatedOrDestroyed) {
  Engine engine;
  struct Ticker : Component {
    int ticks = 0;
    // The loop never ends by itself and writes to the component after each wait, so the routine
    // has to be stopped before the component is freed.
    Task<> Tick() {
      for (;;) {
        co_await WaitSeconds(0.1f);
        ++ticks;
      }
    }
  };
  Scene& scene = engine.ActiveScene();
  GameObject& parent = scene.CreateObject("parent");
  auto& a = scene.CreateObject("a", &parent.GetTransform()).AddComponent<Ticker>();
  auto& b = scene.CreateObject("b").AddComponent<Ticker>();
  RoutineHandle ra = a.StartRoutine(a.Tick());
  RoutineHandle rb = b.StartRoutine(b.Tick());
  // Three frames of 1/30 s make up one wait of 0.1 s. The six later frames bring b to three ticks.
  engine.RunFrames(3);
  EXPECT_EQ(a.ticks, 1);
  parent.SetActive(false);  // the child's routine ends with the parent's deactivation
  EXPECT_FALSE(engine.Tasks().IsRoutineRunning(ra));
  // Activating the parent again does not revive the routine: a stays at one tick.
  parent.SetActive(true);
  engine.RunFrames(6);
  EXPECT_EQ(a.ticks, 1);
  EXPECT_EQ(b.ticks, 3);
  scene.DestroyImmediate(b.GetGameObject());
  EXPECT_FALSE(engine.Tasks().IsRoutineRunning(rb));
  // Both routines have ended, and no wait may stay queued that would resume them later.
  EXPECT_EQ(engine.Tasks().PendingWaits(), 0u);
}

TEST(EngineTest, InvokeCallsANamedOperationAfterTheDelay) {
  Engine engine;
  LogCapture capture;
  struct Audio : Component {
    int calls = 0;
    Audio() { RegisterInvokable("SetSoundState", [this] { ++calls; }); }
  };
  auto& audio = engine.ActiveScene().CreateObject("audio").AddComponent<Audio>();
  audio.Invoke("SetSoundState", 0.05f);
  audio.Invoke("NoSuchMethod", 0.0f);
  // An unknown name is reported by Invoke itself, before any frame runs, and does not throw.
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "NoSuchMethod"));
  // After one frame 0.033 s have passed, short of the 0.05 s delay; after the second it is 0.067 s
  // and the call is made.
  engine.RunFrame();
  EXPECT_EQ(audio.calls, 0);
  engine.RunFrame();
  EXPECT_EQ(audio.calls, 1);

  audio.Invoke("SetSoundState", 0.0f);
  engine.ActiveScene().DestroyImmediate(audio.GetGameObject());
  engine.RunFrames(2);  // the call is dropped with its component, nothing runs on freed memory
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

TEST(EngineTest, SceneLoadsReplaceTheOldSceneAtTheEndOfTheFrame) {
  std::vector<std::string> log;  // outlives the engine, whose end destroys the scene
  Engine engine;
  struct Named : Component {
    std::vector<std::string>* log;
    std::string name;
    Named(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Awake() override { log->push_back(name + " awake"); }
    void OnDestroy() override { log->push_back(name + " destroyed"); }
  };
  engine.RegisterScene(0, "Editor", [&](Scene& s) {
    s.CreateObject("e").AddComponent<Named>(&log, "editor");
    // This is logged before "editor awake", so Awake waits until the build function has finished
    // and components can rely on the complete scene.
    log.push_back("editor built");
  });
  engine.RegisterScene(1, "Game", [&](Scene& s) { s.CreateObject("g").AddComponent<Named>(&log, "game"); });
  ASSERT_TRUE(engine.LoadScene(0));  // outside a frame: at once
  EXPECT_EQ(log, (std::vector<std::string>{"editor built", "editor awake"}));
  EXPECT_EQ(engine.ActiveSceneIndex(), 0);

  struct Loader : Component {
    // A load asked for during a frame is put off to its end, so this component is not destroyed
    // while its own Update is running. The old scene is destroyed before the new one's objects
    // awake.
    void Update() override { SceneManager::LoadScene(1); }
  };
  engine.ActiveScene().CreateObject("loader").AddComponent<Loader>();
  log.clear();
  engine.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"editor destroyed", "game awake"}));
  EXPECT_EQ(engine.ActiveSceneIndex(), 1);
  EXPECT_EQ(engine.ActiveScene().Name(), "Game");

  LogCapture capture;
  // An index that was not registered is logged as an error and answered with false.
  EXPECT_FALSE(engine.LoadScene(7));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "build index 7"));
}

// The settings file in a data folder the engine has yet to make.
class EngineSettingsTest : public ::testing::Test {
 protected:
  std::string FileText() const { return ReadBytes(_file); }
  // Must stay above the path, whose initialiser uses it: members are initialised in the order they
  // are declared.
  TempFolder _temp;
  std::filesystem::path _file = _temp / "data" / "prefs.json";
};

TEST_F(EngineSettingsTest, ChangesReachTheFileAtTheEndOfTheFrameTheyWereMadeIn) {
  LogCapture capture;  // the first start finds no file
  {
    // The block ends this engine before the next one is made, since a second engine alongside it
    // would throw.
    Engine engine(Engine::Options{_file});
    struct Saver : Component {
      void Update() override {
        // The frame count is already 1 during the first Update, so the change falls into the
        // second frame and the first has nothing to save.
        if (Time::FrameCount() == 2) Engine::Get().Settings().SetInt("TestMode", 1);
      }
    };
    engine.ActiveScene().CreateObject("saver").AddComponent<Saver>();
    engine.RunFrame();
    EXPECT_FALSE(std::filesystem::exists(_file));  // nothing changed yet, nothing written
    engine.RunFrame();
    EXPECT_NE(FileText().find("\"TestMode\":1"), std::string::npos);
  }
  Engine again(Engine::Options{_file});
  EXPECT_EQ(again.Settings().GetInt("TestMode"), 1);
}

TEST(EngineTest, OnlyOneEngineRunsAtATime) {
  Engine engine;
  EXPECT_THROW(Engine second, std::logic_error);
  // The failed construction must leave the first engine registered.
  EXPECT_EQ(&Engine::Get(), &engine);
}

}  // namespace
}  // namespace engine
