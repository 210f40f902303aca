// A board built again is the board built the first time. Every shipped level is started fresh
// (the program launched with the save record at that level) and, in one session as a hurried
// player plays it, again and again: reached by winning the levels before it with their solutions,
// restarted from the in-game panel right after a move (a pin let go part of the way, or dropped in
// its hole), replayed after a loss where it has a time limit. Each of those builds, the same time
// after it was made, must show what the fresh one showed and keep what it kept: the ropes
// (particles, rest lengths, resting shapes, pins), the holes and poles, the panels and the tutorial
// overlay, and the game's bookkeeping (crossing watchers running, listeners of the level events
// and of the rope physics, live tweens, waiting procedures and routines).
//
// The session is cut into stretches of consecutive levels, each one run of the program that
// starts at its first level, so the stretches run side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/ScriptPlayer.h"
#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "flow/UIStateMachine.h"
#include "game/FreeTethline.h"
#include "game/GameController.h"
#include "game/HoleRopeCountText.h"
#include "game/Pole.h"
#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "level/Level.h"
#include "level/Levels.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeSolver.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "program/TethlineGame.h"
#include "save/GameData.h"
#include "support/PanelProbe.h"
#include "support/SaveRecordFile.h"
#include "support/TempFolder.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialProbe.h"

namespace engine {
namespace {

using tethline::GameManager;
using tethline::TethlinePoint;
using Json = nlohmann::json;

constexpr double SettleSeconds = 2.5;    // from a build to the look at it
constexpr int Restarts = 3;              // in-game restarts of every level, each right after a move
constexpr double ShapeTolerance = 0.02;  // world units a resting particle may lie off the fresh one
constexpr double LengthTolerance = 0.01;

// What a player sees of one rope, and what it keeps.
struct RopeLook {
  std::string name;  // kind and the material drawn (its colour, or red)
  int particles = 0;
  float restLength = 0;
  std::vector<Vector3> shape;  // particle positions, start first
  Vector3 pin, basePin;
  int pinLayer = 0, pinRendererLayer = 0, basePinLayer = 0;
  bool pinTrigger = false;
  Vector3 pinScale;
  bool connected = false, red = false;
};

struct BoardLook {
  std::vector<RopeLook> ropes;
  int poles = 0, polesTouched = 0;
  std::string holes;  // each target hole: the count it shows, the pins it holds, lit or not
  int watchers = 0;  // crossing watchers running, over every level root
  int startListeners = 0, endListeners = 0, completedListeners = 0;
  int contactListeners = 0;  // over every level root's rope solver
  int tweens = 0, waits = 0, routines = 0;
  int tutorial = 0;     // the tutorial hint current
  std::string overlay;  // what the tutorial overlay shows
  std::string panels;   // each panel: up or not, its alpha, whether it takes touches
};

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}
std::string Text(Vector3 v) { return "(" + Fixed(v.x) + ", " + Fixed(v.y) + ", " + Fixed(v.z) + ")"; }

// Every level root of the scene, the one in play and those waiting in the pool.
std::vector<tethline::Level*> LevelRoots() {
  std::vector<tethline::Level*> roots;
  if (GameObject* pool = Scene::Active()->Find("POOL_PARENT")) pool->GetComponentsInChildren(roots, true);
  return roots;
}

BoardLook Look() {
  BoardLook look;
  GameManager& hub = *GameManager::Instance;
  tethline::GameController* controller = nullptr;
  for (tethline::Level* root : LevelRoots()) {
    if (root->GetGameObject().ActiveInHierarchy()) {
      controller = root->controller.Get();
      std::vector<tethline::TargetHole*> holes;
      root->GetGameObject().GetComponentsInChildren(holes);
      for (const tethline::TargetHole* hole : holes) {
        const tethline::HoleRopeCountText* count = hole->CountText();
        look.holes += (count != nullptr && count->countText ? count->countText->text : std::string("-")) + " showing, " +
                      std::to_string(hole->TargetedRopes().size()) + " held" +
                      (hole->targetedEffect->ActiveSelf() ? ", lit" : "") + "; ";
      }
    }
    look.watchers += root->controller->WatcherRunning() ? 1 : 0;
    look.contactListeners += root->controller->solver->onCollision.ListenerCount();
  }
  if (controller != nullptr) {
    for (const Ref<TethlinePoint>& ref : controller->GetTethlines()) {
      const TethlinePoint& rope = *ref;
      RopeLook r;
      const auto* free = dynamic_cast<const tethline::FreeTethline*>(&rope);
      const engine::Material* material = rope.ropeMesh->SharedMaterial().get();
      r.name = std::string(free ? "free " : "") + (material ? material->name : "undrawn rope");
      const RopeActor& actor = *rope.GetRope();
      r.particles = actor.ParticleCount();
      r.restLength = actor.RestLength();
      for (const Vector4& p : actor.Positions()) r.shape.push_back({p.x, p.y, p.z});
      r.pin = rope.Pin()->GetTransform().Position();
      r.pinLayer = rope.Pin()->Layer();
      r.pinRendererLayer = rope.pinRenderer->GetGameObject().Layer();
      r.pinTrigger = rope.pinCollider->isTrigger;
      r.pinScale = rope.Pin()->GetTransform().LocalScale();
      if (free) {
        r.basePin = free->GetBasePin()->GetTransform().Position();
        r.basePinLayer = free->GetBasePin()->Layer();
      }
      r.connected = rope.IsTargeted();
      r.red = rope.Collided() || rope.ObstacleCollided();
      look.ropes.push_back(std::move(r));
    }
    for (const Ref<tethline::Pole>& pole : controller->GetPoles()) {
      ++look.poles;
      look.polesTouched += pole->Contacted() ? 1 : 0;
    }
  }
  look.startListeners = hub.StartAction.ListenerCount();
  look.endListeners = hub.EndAction.ListenerCount();
  look.completedListeners = hub.CompletedAction.ListenerCount();
  look.tutorial = static_cast<int>(hub.tutorialManager->Type());
  look.overlay = std::string(tethline::testing::HandShown() ? "hand " : "") +
                 (tethline::testing::HintShown() ? "\"" + tethline::testing::HintText() + "\"" : "");
  for (const char* panel : {tethline::testing::StartPanel, tethline::testing::InGamePanel, tethline::testing::WinPanel,
                            tethline::testing::LosePanel, tethline::testing::SettingsPanel}) {
    const CanvasGroup& group = tethline::testing::PanelGroup(panel);
    look.panels += std::string(panel) + (tethline::testing::IsUp(panel) ? " up" : " down") + " alpha " +
                   Fixed(group.alpha) + (group.interactable ? " taking touches" : "") + "; ";
  }
  look.tweens = Tweens::ActiveCount();
  look.waits = static_cast<int>(Scheduler::Current()->PendingWaits());
  look.routines = static_cast<int>(Scheduler::Current()->RoutineCount());
  return look;
}

// What differs from the fresh build, one line each.
std::string Differences(const BoardLook& fresh, const BoardLook& look) {
  std::string out;
  auto note = [&out](const std::string& line) { out += "    " + line + "\n"; };
  auto count = [&](const char* what, int a, int b) {
    if (a != b) note(std::string(what) + ": " + std::to_string(b) + ", fresh " + std::to_string(a));
  };
  count("ropes", static_cast<int>(fresh.ropes.size()), static_cast<int>(look.ropes.size()));
  count("poles", fresh.poles, look.poles);
  count("poles touched", fresh.polesTouched, look.polesTouched);
  if (fresh.holes != look.holes) note("target holes: " + look.holes + "\n      fresh: " + fresh.holes);
  count("crossing watchers running", fresh.watchers, look.watchers);
  count("level start listeners", fresh.startListeners, look.startListeners);
  count("level end listeners", fresh.endListeners, look.endListeners);
  count("level won listeners", fresh.completedListeners, look.completedListeners);
  count("rope contact listeners", fresh.contactListeners, look.contactListeners);
  count("live tweens", fresh.tweens, look.tweens);
  count("waiting procedures", fresh.waits, look.waits);
  count("routines", fresh.routines, look.routines);
  count("tutorial hint", fresh.tutorial, look.tutorial);
  if (fresh.overlay != look.overlay) note("the tutorial overlay shows " + look.overlay + ", fresh " + fresh.overlay);
  if (fresh.panels != look.panels) note("panels: " + look.panels + "\n      fresh: " + fresh.panels);
  for (std::size_t k = 0; k < std::min(fresh.ropes.size(), look.ropes.size()); ++k) {
    const RopeLook& a = fresh.ropes[k];
    const RopeLook& b = look.ropes[k];
    const std::string rope = "rope " + std::to_string(k) + " (" + a.name + ")";
    if (a.name != b.name) note(rope + " is a " + b.name);
    if (a.particles != b.particles) {
      note(rope + ": " + std::to_string(b.particles) + " particles, fresh " + std::to_string(a.particles));
    }
    if (std::abs(a.restLength - b.restLength) > LengthTolerance) {
      note(rope + ": rest length " + Fixed(b.restLength) + ", fresh " + Fixed(a.restLength));
    }
    double off = 0;
    for (std::size_t i = 0; i < std::min(a.shape.size(), b.shape.size()); ++i) {
      off = std::max(off, static_cast<double>(Vector3::Distance(a.shape[i], b.shape[i])));
    }
    if (off > ShapeTolerance) note(rope + ": resting shape up to " + Fixed(off) + " off the fresh one");
    if (Vector3::Distance(a.pin, b.pin) > ShapeTolerance) note(rope + ": pin at " + Text(b.pin) + ", fresh " + Text(a.pin));
    if (Vector3::Distance(a.basePin, b.basePin) > ShapeTolerance) {
      note(rope + ": base pin at " + Text(b.basePin) + ", fresh " + Text(a.basePin));
    }
    if (a.pinLayer != b.pinLayer || a.pinRendererLayer != b.pinRendererLayer || a.basePinLayer != b.basePinLayer) {
      note(rope + ": pin on another layer");
    }
    if (a.pinTrigger != b.pinTrigger) note(rope + (b.pinTrigger ? ": pin collider a trigger" : ": pin collider solid"));
    if (Vector3::Distance(a.pinScale, b.pinScale) > 1e-4f) note(rope + ": pin scale " + Text(b.pinScale));
    if (a.connected != b.connected) note(rope + (b.connected ? ": connected" : ": not connected"));
    if (a.red != b.red) note(rope + (b.red ? ": red" : ": not red"));
  }
  return out;
}

// A JSON asset of a level: its file ("Levels") or its solution ("Solutions").
Json LevelAsset(const char* folder, int index) {
  const std::string name(tethline::Levels::CatalogueNames[static_cast<std::size_t>(index)]);
  return Json::parse(Resources::LoadText(std::string(folder) + "/" + name).value_or("{}"));
}

// The steps of a level's solution after its start tap, with times from that tap.
Json SolutionMoves(int index) {
  const Json document = LevelAsset("Solutions", index);
  Json moves = Json::array();
  double start = 0;
  for (const Json& step : document["steps"]) {
    if (step.contains("tap") && step["tap"] == "start") {
      start = step["at"].get<double>();
    } else if (!step.contains("quit")) {
      Json moved = step;
      moved["at"] = step["at"].get<double>() - start;
      moves.push_back(moved);
    }
  }
  return moves;
}

int Drops(const Json& steps) {
  return static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const Json& step) { return step.contains("up"); }));
}

// The time limit of a level, 0 for none.
double LevelTime(int index) { return LevelAsset("Levels", index).value("levelTime", 0.0); }

// Runs the program headless and hands every frame to a list of actions, one after another; each
// is called before every frame until it says it is done.
class Director {
 public:
  using Action = std::function<bool(App&)>;

  void Then(Action action) { _actions.push_back(std::move(action)); }

  // Game seconds.
  void Wait(double seconds) {
    auto until = std::make_shared<std::optional<double>>();
    Then([until, seconds](App&) {
      if (!*until) *until = Time::ElapsedTime() + seconds;
      return Time::ElapsedTime() + 1e-6 >= **until;
    });
  }
  // Game seconds from the launch.
  void WaitUntil(double time) {
    Then([time](App&) { return Time::ElapsedTime() + 1e-6 >= time; });
  }
  // Script steps, their times counted from now.
  void Play(Json steps) {
    auto player = std::make_shared<std::optional<ScriptPlayer>>();
    Then([player, steps = std::move(steps)](App& app) {
      if (!*player) {
        Json shifted = steps;
        for (Json& step : shifted) step["at"] = step["at"].get<double>() + Time::ElapsedTime();
        std::string error;
        *player = ScriptPlayer::Parse(Json{{"steps", shifted}}.dump(), TethlineGame().buttons, error);
        if (!*player) {
          app.Fail("a script that cannot be read: " + error);
          return true;
        }
      }
      (*player)->BeforeFrame(app);
      return (*player)->Finished();
    });
  }
  void Tap(const char* button) { Play(Json::array({{{"at", 0.0}, {"tap", button}}})); }
  void Until(std::function<bool()> done, double timeout, std::string what) {
    auto until = std::make_shared<std::optional<double>>();
    Then([=](App& app) {
      if (!*until) *until = Time::ElapsedTime() + timeout;
      if (done()) return true;
      if (Time::ElapsedTime() > **until) {
        app.Fail("gave up waiting: " + what);
        return true;
      }
      return false;
    });
  }
  void Do(std::function<void()> what) {
    Then([what = std::move(what)](App&) {
      what();
      return true;
    });
  }

  // The program from the save record at `level`, until the actions are done.
  int Run(const std::filesystem::path& dataFolder, int level) {
    tethline::GameData record = tethline::GameData::FirstLaunch();
    record.currentLevelNumber = level;
    if (!tethline::testing::StoreSaveRecord(dataFolder, record)) return -1;
    CommandLine options;
    options.headless = true;
    options.dataDir = dataFolder;
    options.seconds = 100000.0f;
    App app(options);
    app.SetBeforeFrame([this](App& running) {
      while (_next < _actions.size() && _actions[_next](running)) ++_next;
      if (_next >= _actions.size()) running.GetEngine().RequestQuit();
    });
    LogCapture capture;
    const int code = app.Run(TethlineGame().scenes);
    for (const LogEntry& entry : capture.Entries()) {
      if (entry.level == LogLevel::Error) errors += "  " + entry.text + "\n";
    }
    return code;
  }

  std::string errors;

 private:
  std::vector<Action> _actions;
  std::size_t _next = 0;
};

tethline::UIState UiNow() { return GameManager::Instance->uIStateMachine->GetCurrentState(); }

// A fresh start of a level: its start screen, and its play right after the start button.
struct FreshLooks {
  BoardLook startScreen, play;
};

// Two launches: the level is built at the first frame, and looked at SettleSeconds later, once
// behind its start screen and once after a start as early as the player can press it.
FreshLooks Fresh(int index, const std::filesystem::path& dataFolder) {
  FreshLooks looks;
  for (const bool play : {false, true}) {
    Director director;
    if (play) {
      director.Wait(0.5);
      director.Tap("start");
    }
    director.WaitUntil(SettleSeconds);
    director.Do([&looks, play] { (play ? looks.play : looks.startScreen) = Look(); });
    EXPECT_EQ(director.Run(dataFolder / (play ? "play" : "start"), index), 0) << director.errors;
  }
  return looks;
}

struct Stretch {
  int first, last;  // catalogue indices, both included
};

class RebuiltBoardTest : public ::testing::TestWithParam<Stretch> {};

TEST_P(RebuiltBoardTest, EveryBuildOfALevelIsItsFreshBuild) {
  const Stretch stretch = GetParam();
  TempFolder folder;
  std::vector<FreshLooks> fresh;
  for (int index = stretch.first; index <= stretch.last; ++index) {
    fresh.push_back(Fresh(index, folder.Path() / ("fresh" + std::to_string(index))));
  }

  struct Seen {
    int index;
    std::string when;
    bool play;
    BoardLook look;
  };
  std::vector<Seen> seen;
  int expectedLooks = 0;
  Director director;
  for (int index = stretch.first; index <= stretch.last; ++index) {
    const Json moves = SolutionMoves(index);
    auto look = [&seen, &director, &expectedLooks, index](std::string when, bool play) {
      ++expectedLooks;
      director.Wait(SettleSeconds);
      director.Do([&seen, index, when, play] { seen.push_back({index, when, play, Look()}); });
    };
    look(index == stretch.first ? "at launch" : "after winning the levels before it", false);
    director.Tap("start");
    // The first move of the solution: its pin picked, dragged and dropped in its hole.
    Json first = Json::array();
    for (const Json& step : moves) {
      first.push_back(step);
      if (step.contains("up")) break;
    }
    for (int r = 1; r <= Restarts; ++r) {
      // A hurried restart: the pin let go part of the way (it flies home) or dropped in its hole
      // (the knock-out rounds and the win check under way), and the restart button pressed at once.
      Json move = first;
      // A level won by its first move keeps its pin short of the hole: the restart is for this level.
      if (r % 2 == 1 || Drops(moves) == 1) {
        for (Json& step : move) {
          if (step.contains("over")) step["over"] = step["over"].get<double>() * r / (Restarts + 1);
          if (step.contains("up")) step["at"] = move.front()["at"].get<double>() + 0.4 * r;
        }
      }
      director.Play(move);
      director.Wait(0.1 * r);
      director.Tap("restart");
      look("after restart " + std::to_string(r), true);
    }
    if (const double levelTime = LevelTime(index); levelTime > 0) {
      // Lost: the first pin picked and let go at once starts the countdown, which runs out; then
      // the lose panel's replay.
      Json pick = Json::array({first.front()});
      pick.push_back({{"at", first.front()["at"].get<double>() + 0.1}, {"up", Json::object()}});
      director.Play(pick);
      director.Until([] { return UiNow() == tethline::UIState::LevelEnd; }, levelTime + 5,
                     "the loss of level index " + std::to_string(index));
      director.Wait(2.6);
      director.Tap("replay");
      look("after a replay", true);
    }
    director.Play(moves);
    director.Until([] { return UiNow() == tethline::UIState::LevelEnd; }, 60, "the win of level index " + std::to_string(index));
    director.Wait(1.6);
    if (index < stretch.last) director.Tap("continue");
  }
  ASSERT_EQ(director.Run(folder.Path() / "session", stretch.first), 0) << director.errors;
  ASSERT_EQ(static_cast<int>(seen.size()), expectedLooks) << "the session ended early";

  for (const Seen& s : seen) {
    const FreshLooks& f = fresh[static_cast<std::size_t>(s.index - stretch.first)];
    const std::string diff = Differences(s.play ? f.play : f.startScreen, s.look);
    EXPECT_TRUE(diff.empty()) << "level index " << s.index << ", " << s.when << ":\n" << diff;
  }
}

std::string StretchName(const ::testing::TestParamInfo<Stretch>& info) {
  return "Levels" + std::to_string(info.param.first + 1) + "To" + std::to_string(info.param.last + 1);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RebuiltBoardTest,
                         ::testing::Values(Stretch{0, 9}, Stretch{10, 19}, Stretch{20, 29}), StretchName);

}  // namespace
}  // namespace engine
