// Every shipped level is won by its solution, assets/Solutions/<file>.json, which the program's
// scripted mode plays into the real game, headless, from a save record at that level with the
// tutorials on, as a first-time player meets the level. A referee watches every frame: the level
// is won at the last drop and not before, every drop puts its pin in a hole, no connected rope is
// knocked out unless the solution says so ("knockouts"), a timed level is won in at most half its
// time, and the save record's level number and money move on. The peak memory of all 30 played
// in one process is a benchmark (bench/SolutionsBench.cpp).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/ScriptPlayer.h"
#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "game/FreeTethline.h"
#include "game/Pole.h"
#include "game/RopeManager.h"
#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "level/LevelManager.h"
#include "level/Levels.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/json/Json.h"
#include "platform/loop/Engine.h"
#include "platform/resources/Resources.h"
#include "program/TethlineGame.h"
#include "save/GameData.h"
#include "scenes/GameScene.h"
#include "support/SaveRecordFile.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

using tethline::FreeTethline;
using tethline::GameManager;
using tethline::TethlinePoint;

constexpr int MoneyBefore = 100;
constexpr double FrameSeconds = App::HeadlessFrameSeconds;
constexpr double WinCheckSeconds = 1.0;  // a drop's win check looks for this long
constexpr double LongestRun = 300.0;     // game seconds; a run still going then has gone wrong

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

const char* ColourName(tethline::ColorType color) {
  switch (color) {
    case tethline::ColorType::Blue: return "Blue";
    case tethline::ColorType::Green: return "Green";
    case tethline::ColorType::Pink: return "Pink";
    case tethline::ColorType::Yellow: return "Yellow";
    case tethline::ColorType::Red: return "Red";
    default: return "colourless";
  }
}

// "free Blue rope (home 1.00, -0.50)": colour and home of the pin, as the level file places it.
std::string NameOf(const TethlinePoint& rope) {
  const Vector3 home = rope.DefaultPinPosition();
  return std::string(rope.IsFreeRope() ? "free " : "") + ColourName(rope.GetRopeColor()) + " rope (home " +
         Fixed(home.x) + ", " + Fixed(home.z) + ")";
}

int PinsInHoles(const TethlinePoint& rope) {
  int pins = rope.IsTargeted() ? 1 : 0;
  if (const auto* free = dynamic_cast<const FreeTethline*>(&rope)) pins += free->IsBaseTargeted() ? 1 : 0;
  return pins;
}

// What a solution file says besides its steps.
struct Solution {
  std::filesystem::path file;
  int knockouts = 0;  // connected ropes the solution means to knock out
  int drops = 0;      // releases of the pointer that are not the end of a button tap
  std::string error;  // why the file cannot be used
};

Solution ReadSolution(std::string_view name) {
  Solution solution;
  solution.file = Resources::AssetPath("Solutions/" + std::string(name) + ".json");
  std::ifstream in(solution.file);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
  if (!in || document.is_discarded() || !document.is_object() || !document.contains("steps")) {
    solution.error = "cannot read the solution " + solution.file.string();
    return solution;
  }
  if (document.contains("knockouts")) solution.knockouts = document["knockouts"].get<int>();
  for (const auto& step : document["steps"]) {
    if (step.contains("key")) solution.error = "a solution wins by drags alone: no key presses (F books a win)";
    if (step.contains("up")) ++solution.drops;
  }
  return solution;
}

// Watches the game between frames. Observe runs before every frame, after the script's steps for
// that frame have fed the input, so it sees what the previous frame did and what this one will do.
class Referee {
 public:

  void Observe(App& app) {
    ++_frame;
    const double now = _frame * FrameSeconds;
    if (!GameManager::Instance || !GameManager::Instance->ropeManager) return;
    GameManager& hub = *GameManager::Instance;
    if (!_listening) {
      hub.EndAction.AddListener([this](bool isWin) { OnLevelEnd(isWin); });
      reward = hub.settings->defaultLevelEarnMoneyCount;
      levelTime = hub.levelManager->CurrentLevel().levelTime;
      _listening = true;
    }
    TethlinePoint* held = hub.ropeManager->GetCurrentRope();
    if (!ended) Watch(hub, held, now);
    if (held != nullptr && !firstPick) firstPick = now;
    if (held != nullptr && Input::GetMouseButtonUp(0)) {
      ++drops;
      lastDropFrame = _frame;
      _dropped = held;
      _dropPins = PinsInHoles(*held);
      const Vector3 pin = held->GetActivePin()->GetTransform().Position();
      Note(now, "drop of the " + NameOf(*held) + " at " + Fixed(pin.x) + ", " + Fixed(pin.z));
    }
    _heldBefore = held;
    // A solution ends with a quit; a run that goes on regardless is stopped.
    if (!_doneAt && _scriptDone()) _doneAt = now;
    const bool overdue = now > LongestRun || (_doneAt && now > *_doneAt + 2.0);
    if (overdue && !app.GetEngine().QuitRequested()) {
      Note(now, "the run is stopped");
      app.GetEngine().RequestQuit();
    }
  }

  void SetScriptDone(std::function<bool()> done) { _scriptDone = std::move(done); }

  std::string Trace() const {
    std::string text;
    for (const std::string& line : _trace) text += "  " + line + "\n";
    return text;
  }

  // Filled as the run goes.
  int drops = 0;
  int knockouts = 0;
  int failedDrops = 0;
  int ends = 0;
  bool won = false;
  bool ended = false;
  int winDrops = -1;  // drops made when the level was won
  long long winFrame = -1;
  long long lastDropFrame = -1;
  std::optional<double> firstPick;
  double winAt = 0;
  float levelTime = 0;
  int reward = 0;

 private:
  // Connections made and lost since the last frame.
  void Watch(GameManager& hub, TethlinePoint* held, double now) {
    if (_dropped) {
      // The frame of the drop has run: its pin is in a hole, or it went home.
      if (PinsInHoles(*_dropped) == _dropPins + 1) {
        Note(now, "  in a hole; " + Board(hub));
      } else {
        ++failedDrops;
        Note(now, "  the pin went home; " + Board(hub));
      }
      _dropped = nullptr;
    }
    for (const Ref<TethlinePoint>& ref : hub.ropeManager->Tethlines()) {
      if (!ref) continue;
      TethlinePoint& rope = *ref;
      const int pins = PinsInHoles(rope);
      auto [entry, added] = _pins.try_emplace(&rope, pins);
      // Fewer pins in holes, and not because the player picked one up in the last frame.
      const bool picked = held == &rope && _heldBefore != &rope;
      if (!added && pins < entry->second && !picked) {
        ++knockouts;
        Note(now, "knock-out of the " + NameOf(rope));
      }
      entry->second = pins;
    }
    for (const Ref<tethline::Pole>& ref : hub.ropeManager->Poles()) {
      if (!ref) continue;
      auto [entry, added] = _poles.try_emplace(ref.Get(), ref->Contacted());
      if (!added && entry->second != ref->Contacted()) {
        const Vector3 at = ref->GetTransform().Position();
        Note(now, std::string(ref->Contacted() ? "a rope touches" : "no rope touches") + " the pole at " +
                      Fixed(at.x) + ", " + Fixed(at.z));
      }
      entry->second = ref->Contacted();
    }
  }

  // The board after a drop: connections, red ropes and untouched poles.
  static std::string Board(GameManager& hub) {
    int ropes = 0, connected = 0;
    std::string red;
    for (const Ref<TethlinePoint>& ref : hub.ropeManager->Tethlines()) {
      if (!ref) continue;
      ++ropes;
      const auto* free = dynamic_cast<const FreeTethline*>(ref.Get());
      connected += ref->IsTargeted() && (!free || free->IsBaseTargeted()) ? 1 : 0;
      if (ref->Collided()) red += " " + NameOf(*ref) + " crossing;";
      if (ref->ObstacleCollided()) red += " " + NameOf(*ref) + " on an obstacle;";
    }
    int untouched = 0;
    for (const Ref<tethline::Pole>& pole : hub.ropeManager->Poles()) untouched += pole && !pole->Contacted() ? 1 : 0;
    return std::to_string(connected) + " of " + std::to_string(ropes) + " ropes connected," + red + " " +
           std::to_string(untouched) + " poles untouched";
  }

  void OnLevelEnd(bool isWin) {
    ++ends;
    ended = true;
    won = isWin;
    winDrops = drops;
    winFrame = _frame;
    winAt = _frame * FrameSeconds;
    Note(winAt, isWin ? "the level is won" : "the level is lost");
  }

  void Note(double at, const std::string& what) { _trace.push_back(Fixed(at) + " s: " + what); }

  long long _frame = 0;
  bool _listening = false;
  TethlinePoint* _heldBefore = nullptr;
  TethlinePoint* _dropped = nullptr;
  int _dropPins = 0;
  std::map<const TethlinePoint*, int> _pins;
  std::map<const tethline::Pole*, bool> _poles;
  std::vector<std::string> _trace;
  std::function<bool()> _scriptDone = [] { return false; };
  std::optional<double> _doneAt;
};

// One level played by its solution: the referee's account and the program's exit code.
struct Playthrough {
  int exitCode = -1;
  std::unique_ptr<Referee> referee;
  std::string errors;  // error lines the run logged
};

Playthrough Play(const Solution& solution, const std::filesystem::path& dataFolder) {
  Playthrough result;
  result.referee = std::make_unique<Referee>();
  Referee& referee = *result.referee;
  CommandLine options;
  options.headless = true;
  options.dataDir = dataFolder;
  options.script = solution.file;
  App app(options);
  // The program's script player, kept in reach so the referee knows when it is done.
  app.SetButtons(TethlineGame().buttons);
  app.SetScriptLoader([&referee](const std::filesystem::path& file, const App::ButtonTable& buttons,
                                 std::string& error) -> App::FrameCallback {
    std::optional<ScriptPlayer> loaded = ScriptPlayer::Load(file, buttons, error);
    if (!loaded) return nullptr;
    auto player = std::make_shared<ScriptPlayer>(std::move(*loaded));
    referee.SetScriptDone([player] { return player->Finished(); });
    return [player](App& running) { player->BeforeFrame(running); };
  });
  app.SetBeforeFrame([&referee](App& running) { referee.Observe(running); });
  LogCapture capture;
  result.exitCode = app.Run(TethlineGame().scenes);
  for (const LogEntry& entry : capture.Entries()) {
    if (entry.level == LogLevel::Error) result.errors += "  " + entry.text + "\n";
  }
  return result;
}

class SolutionsTest : public ::testing::TestWithParam<int> {};

TEST_P(SolutionsTest, TheSolutionWinsTheLevelAtItsLastDrop) {
  const int index = GetParam();
  const std::string_view name = tethline::Levels::CatalogueNames[static_cast<std::size_t>(index)];
  const Solution solution = ReadSolution(name);
  ASSERT_TRUE(solution.error.empty()) << solution.error;
  ASSERT_GT(solution.drops, 0) << "the solution drops no pin";
  TempFolder folder;
  const std::filesystem::path data = folder.Path() / "data";
  tethline::GameData record = tethline::GameData::FirstLaunch();
  record.currentLevelNumber = index;
  record.currentMoney = MoneyBefore;
  ASSERT_TRUE(tethline::testing::StoreSaveRecord(data, record));

  const Playthrough run = Play(solution, data);
  const Referee& referee = *run.referee;
  const std::string story = "level index " + std::to_string(index) + ", file " + std::string(name) + ":\n" +
                            referee.Trace() + run.errors;
  ASSERT_EQ(run.exitCode, 0) << story;
  EXPECT_TRUE(run.errors.empty()) << story;
  ASSERT_EQ(referee.ends, 1) << story;
  ASSERT_TRUE(referee.won) << story;
  EXPECT_EQ(referee.drops, solution.drops) << "every drop of the solution is made\n" << story;
  EXPECT_EQ(referee.winDrops, solution.drops) << "won at the last drop, not before\n" << story;
  EXPECT_GE(referee.winFrame, referee.lastDropFrame) << story;
  EXPECT_LE((referee.winFrame - referee.lastDropFrame) * FrameSeconds, WinCheckSeconds + FrameSeconds) << story;
  EXPECT_EQ(referee.failedDrops, 0) << "every drop puts its pin in a hole\n" << story;
  EXPECT_EQ(referee.knockouts, solution.knockouts) << story;
  if (referee.levelTime > 0) {
    ASSERT_TRUE(referee.firstPick);
    EXPECT_LE(2 * (referee.winAt - *referee.firstPick), referee.levelTime)
        << "a first-time player gets at least twice the solution's time\n" << story;
  }

  const std::optional<tethline::GameData> saved = tethline::testing::ReadSaveRecord(data);
  ASSERT_TRUE(saved) << "no readable save record in " << tethline::testing::PrefsFile(data);
  EXPECT_EQ(saved->currentLevelNumber, index + 1);
  EXPECT_EQ(saved->currentMoney, MoneyBefore + referee.reward);
  EXPECT_GT(referee.reward, 0);
}

std::string LevelName(const ::testing::TestParamInfo<int>& info) {
  return "Index" + std::to_string(info.param) + "_File" +
         std::string(tethline::Levels::CatalogueNames[static_cast<std::size_t>(info.param)]);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SolutionsTest, ::testing::Range(0, 30), LevelName);

}  // namespace
}  // namespace engine
