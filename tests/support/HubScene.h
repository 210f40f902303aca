#pragma once
// Test support: the game scene's hub with every manager, on a running engine, built the way the
// scene builds it (objects first, Awake after wiring, Start on the first frame). The level
// catalogue comes from a temporary assets folder of 30 small boards; analytics and haptics go to
// recorders.

#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "effects/FXManager.h"
#include "flow/AnalyticsManager.h"
#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "flow/InputManager.h"
#include "flow/MainStateMachine.h"
#include "flow/TimeManager.h"
#include "flow/UIStateMachine.h"
#include "game/GameController.h"
#include "game/RopeManager.h"
#include "level/Level.h"
#include "level/LevelManager.h"
#include "level/Levels.h"
#include "level/ObjectPool.h"
#include "platform/loop/Engine.h"
#include "platform/resources/Resources.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "save/DataManager.h"
#include "save/EconomyManager.h"
#include "support/TempFolder.h"
#include "tutorial/TutorialManager.h"
#include "ui/EndUI.h"
#include "ui/InGameUI.h"
#include "ui/SettingsUI.h"
#include "ui/StartUI.h"
#include "utils/FPSFix.h"

namespace tethline::testing {

// A temporary assets folder; the resources root points at it while it lives.
class FixtureAssets {
 public:
  FixtureAssets() : _previousRoot(engine::Resources::Root()) {
    std::filesystem::create_directories(_folder / "Levels");
    engine::Resources::SetRoot(_folder.Path());
  }
  ~FixtureAssets() { engine::Resources::SetRoot(_previousRoot); }
  FixtureAssets(const FixtureAssets&) = delete;
  FixtureAssets& operator=(const FixtureAssets&) = delete;

  void WriteLevel(std::string_view name, std::string_view text) const {
    std::ofstream(_folder / "Levels" / (std::string(name) + ".json")) << text;
  }
  // Every catalogue file as an empty board; the level at catalogue index i gets levelTime(i).
  void WriteCatalogue(const std::function<float(int)>& levelTime = [](int) { return 0.0f; }) const {
    for (std::size_t i = 0; i < Levels::CatalogueNames.size(); ++i) {
      WriteLevel(Levels::CatalogueNames[i],
                 "{\"levelTime\":" + std::to_string(levelTime(static_cast<int>(i))) + ",\"levelObjects\":[]}");
    }
  }
  const std::filesystem::path& Root() const { return _folder.Path(); }

 private:
  engine::TempFolder _folder;
  std::filesystem::path _previousRoot;
};

struct HubOptions {
  std::filesystem::path settingsFile;                           // empty: settings in memory
  std::function<void(engine::StoredSettings&)> beforeBuild;    // what is stored before the scene exists
  std::function<float(int)> levelTime = [](int) { return 0.0f; };
  struct PoolEntry {
    PoolTags tag;
    engine::Template prefab;
    int size;
  };
  std::vector<PoolEntry> pools;  // besides the level root's
};

// The level-root template: a root with Level, whose solver is the root itself and whose
// controller sits on it.
inline engine::Template LevelRootTemplate() {
  return {"Level", [](engine::GameObject& root) {
            auto& level = root.AddComponent<Level>();
            level.solver = &root.GetTransform();
            level.controller = &root.AddComponent<GameController>();
          }};
}

class HubScene {
 public:
  explicit HubScene(HubOptions options = {})
      : engine(engine::Engine::Options{options.settingsFile, 0}),
        analytics(std::make_shared<engine::RecordingAnalytics>()),
        haptics(std::make_shared<engine::RecordingHaptics>()),
        _previousAnalytics(engine::Analytics::SetSink(analytics)),
        _previousHaptics(engine::Haptics::SetBackend(haptics)) {
    assets.WriteCatalogue(options.levelTime);
    for (auto& entry : options.pools) _pools.push_back(std::move(entry));
    if (options.beforeBuild) options.beforeBuild(engine.Settings());
    engine.RegisterScene(1, "Game", [this](engine::Scene& scene) { Build(scene); });
    engine.LoadScene(1);
  }
  ~HubScene() {
    engine::Analytics::SetSink(_previousAnalytics);
    engine::Haptics::SetBackend(_previousHaptics);
  }

  // The first frame: Start runs, the hub initialises everything and sets the first level up.
  void Start() { engine.RunFrame(); }
  void Frames(int n) { engine.RunFrames(n); }

  FixtureAssets assets;  // before the engine: the catalogue must be there when the hub starts
  engine::Engine engine;
  std::shared_ptr<engine::RecordingAnalytics> analytics;
  std::shared_ptr<engine::RecordingHaptics> haptics;
  engine::Template levelTemplate = LevelRootTemplate();
  std::shared_ptr<GameSettings> settings = std::make_shared<GameSettings>();

  engine::Ref<GameManager> hub;
  engine::Ref<MainStateMachine> mainMachine;
  engine::Ref<UIStateMachine> uiMachine;
  engine::Ref<LevelManager> levelManager;
  engine::Ref<DataManager> dataManager;
  engine::Ref<EconomyManager> economy;
  engine::Ref<FXManager> fx;
  engine::Ref<ObjectPool> pool;
  engine::Ref<RopeManager> ropeManager;
  engine::Ref<InputManager> input;
  engine::Ref<AnalyticsManager> analyticsManager;
  engine::Ref<TimeManager> time;
  engine::Ref<TutorialManager> tutorial;
  engine::Ref<StartUI> startUI;
  engine::Ref<InGameUI> inGameUI;
  engine::Ref<EndUI> endUI;
  engine::Ref<SettingsUI> settingsUI;

 private:
  void Build(engine::Scene& scene) {
    settings->levels = std::make_shared<Levels>();
    auto& hubObject = scene.CreateObject("GameManager");
    hub = &hubObject.AddComponent<GameManager>();
    auto make = [&scene](const char* name) -> engine::GameObject& { return scene.CreateObject(name); };
    startUI = &make("StartUI").AddComponent<StartUI>();
    inGameUI = &make("InGameUI").AddComponent<InGameUI>();
    endUI = &make("EndUI").AddComponent<EndUI>();
    settingsUI = &make("SettingsUI").AddComponent<SettingsUI>();
    mainMachine = &make("MainStateMachine").AddComponent<MainStateMachine>();
    uiMachine = &make("UIStateMachine").AddComponent<UIStateMachine>(startUI, inGameUI, endUI, settingsUI);
    levelManager = &make("LevelManager").AddComponent<LevelManager>();
    dataManager = &make("DataManager").AddComponent<DataManager>();
    economy = &make("EconomyManager").AddComponent<EconomyManager>();
    fx = &make("FXManager").AddComponent<FXManager>();
    pool = &make("ObjectPool").AddComponent<ObjectPool>();
    pool->pools.push_back({PoolTags::Level, &levelTemplate, 2, nullptr});
    for (const auto& entry : _pools) pool->pools.push_back({entry.tag, &entry.prefab, entry.size, nullptr});
    ropeManager = &make("RopeManager").AddComponent<RopeManager>();
    input = &make("InputManager").AddComponent<InputManager>();
    analyticsManager = &make("AnalyticsManager").AddComponent<AnalyticsManager>();
    time = &make("TimeManager").AddComponent<TimeManager>(inGameUI);
    tutorial = &make("TutorialManager").AddComponent<TutorialManager>();
    make("FPSFix").AddComponent<FPSFix>();

    GameManager& h = *hub;
    h.mainStateMachine = mainMachine;
    h.uIStateMachine = uiMachine;
    h.levelManager = levelManager;
    h.dataManager = dataManager;
    h.economyManager = economy;
    h.fxManager = fx;
    h.settings = settings;
    h.objectPool = pool;
    h.ropeManager = ropeManager;
    h.inputManager = input;
    h.analyticsManager = analyticsManager;
    h.timeManager = time;
    h.tutorialManager = tutorial;
  }

  std::list<HubOptions::PoolEntry> _pools;  // a list: the pool keeps pointers to the templates
  std::shared_ptr<engine::AnalyticsSink> _previousAnalytics;
  std::shared_ptr<engine::HapticBackend> _previousHaptics;
};

}  // namespace tethline::testing
