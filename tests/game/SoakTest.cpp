// Long play: a bot plays the shipped levels in the real game scene for thousands of frames, with
// random picks, drags and drops, restarts, settings, booked wins (key F) and lost levels, from a
// fixed seed. Nothing may crash, the pools may not grow once every level has been played, and
// the live tweens, waiting tasks, routines and scene objects stay within bounds.
//
// TETHLINE_SOAK_FRAMES sets the number of frames (10,000 by default), for longer runs by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "level/LevelManager.h"
#include "level/Levels.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tweens.h"
#include "scenes/GameInterface.h"
#include "scenes/GameScene.h"
#include "support/GameWorld.h"
#include "support/PanelProbe.h"

namespace tethline {
namespace {

using engine::Vector2;
using engine::Vector3;

// Highest counts the game may reach at any frame of play. The figures seen over 10,000 frames
// of this bot are in the comments; the bounds leave room for other play, not for growth.
constexpr int MaxTweens = 40;         // seen: 12 in the first round of levels, 14 later (16 in 60,000)
constexpr int MaxWaitingTasks = 60;   // seen: 15, then 25 (27 in 60,000)
constexpr int MaxRoutines = 10;       // seen: 2
constexpr int MaxSceneObjects = 600;  // seen: 388 throughout

int Frames() {
  const char* value = std::getenv("TETHLINE_SOAK_FRAMES");
  const int frames = value != nullptr ? std::atoi(value) : 0;
  return frames > 0 ? frames : 10'000;
}

std::vector<std::string> ShippedLevels() {
  std::vector<std::string> texts;
  for (std::string_view name : Levels::CatalogueNames) {
    texts.push_back(engine::Resources::LoadText("Levels/" + std::string(name)).value_or(""));
  }
  return texts;
}

template <class T>
std::vector<T*> Active() {
  std::vector<T*> found;
  engine::Scene::Active()->FindObjectsOfType(found);
  return found;
}

struct Peaks {
  int tweens = 0, waits = 0, routines = 0, objects = 0;
  void Take(engine::Engine& engine) {
    tweens = std::max(tweens, engine::Tweens::ActiveCount());
    waits = std::max(waits, static_cast<int>(engine.Tasks().PendingWaits()));
    routines = std::max(routines, static_cast<int>(engine.Tasks().RoutineCount()));
    objects = std::max(objects, engine.ActiveScene().ObjectCount());
  }
};

// Plays by the screen, as a player's finger would, and counts every frame it runs.
class Bot {
 public:
  Bot(testing::GameWorld& world, unsigned seed) : _world(world), _random(seed) {}

  int frames = 0;
  int restarts = 0, drags = 0, bookedWins = 0;
  Peaks firstRound, later;  // before and after every catalogue level has been set up once

  void Step() {
    if (testing::IsFullyShown(testing::StartPanel)) {
      if (Chance(0.1)) return Settings();
      return Tap("start");
    }
    if (testing::IsFullyShown(testing::WinPanel)) return Tap("continue");
    if (testing::IsFullyShown(testing::LosePanel)) return Tap(Chance(0.5) ? "replay" : "home");
    if (testing::IsFullyShown(testing::InGamePanel)) return Play();
    Frame();  // a panel on its way in or out
  }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(_random) < p; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }
  float Between(float low, float high) { return std::uniform_real_distribution<float>(low, high)(_random); }

  void Frame() {
    _world.engine.RunFrame();
    ++frames;
    if (_world.hub->levelManager->CurrentLevelNo() >= static_cast<int>(Levels::CatalogueNames.size())) {
      _secondRound = true;
    }
    (_secondRound ? later : firstRound).Take(_world.engine);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void TapAt(Vector2 point) {
    engine::Input::PressPointer(point);
    Frame();
    engine::Input::ReleasePointer(point);
    Frame();
  }
  void Tap(std::string_view button) {
    TapAt(testing::ScreenCentre(testing::UiObject(ButtonPath(button))));
    Frames(Between(0, 3));
  }
  void Settings() {
    Tap("settings");
    Frames(Between(5, 15));
    if (Chance(0.5)) Tap("sound");
    if (Chance(0.5)) Tap("haptic");
    Tap("close");
  }

  void Play() {
    const double roll = Between(0.0f, 1.0f);
    if (roll < 0.55) return Drag();
    if (roll < 0.70) {  // a win booked by key, wherever play stands
      ++bookedWins;
      engine::Input::PressKey(engine::KeyCode::F);
      Frame();
      engine::Input::ReleaseKey(engine::KeyCode::F);
      return Frames(Between(0, 5));
    }
    if (roll < 0.78) {
      ++restarts;
      return Tap("restart");
    }
    if (roll < 0.85) {  // a stray touch anywhere on the screen
      return TapAt({Between(0.0f, 1080.0f), Between(0.0f, 1920.0f)});
    }
    Frames(Between(1, 20));
  }

  // Picks a rope's pin (or misses it a little) and drags it to a target hole or anywhere on the
  // board, then lets go, at a random pace.
  void Drag() {
    const std::vector<TethlinePoint*> ropes = Active<TethlinePoint>();
    if (ropes.empty()) return Frames(Between(1, 10));
    TethlinePoint& rope = *ropes[static_cast<std::size_t>(Between(0, static_cast<int>(ropes.size()) - 1))];
    engine::GameObject* pin = rope.GetActivePin();
    if (pin == nullptr) return Frame();
    ++drags;
    Vector2 finger = testing::GameWorld::Screen(pin->GetTransform().Position());
    if (Chance(0.2)) finger += Vector2{Between(-60.0f, 60.0f), Between(-60.0f, 60.0f)};
    engine::Input::PressPointer(finger);
    Frame();

    Vector3 to{Between(-GameSceneLayout::BoardHalfWidth, GameSceneLayout::BoardHalfWidth), 0,
               Between(GameSceneLayout::BoardNear, GameSceneLayout::BoardFar)};
    const std::vector<TargetHole*> holes = Active<TargetHole>();
    if (!holes.empty() && Chance(0.6)) {
      to = holes[static_cast<std::size_t>(Between(0, static_cast<int>(holes.size()) - 1))]->GetTransform().Position();
    }
    const Vector2 target = testing::GameWorld::FingerFor(to.x, to.z);
    const int steps = Between(1, 25);
    const Vector2 from = finger;
    for (int i = 1; i <= steps; ++i) {
      finger = from + (target - from) * (static_cast<float>(i) / static_cast<float>(steps));
      engine::Input::MovePointer(finger);
      Frame();
    }
    Frames(Between(0, 12));
    engine::Input::ReleasePointer(finger);
    Frame();
    Frames(Between(0, 10));
  }

  testing::GameWorld& _world;
  std::mt19937 _random;
  bool _secondRound = false;
};

TEST(SoakTest, ABotPlaysTheShippedLevelsWithinBounds) {
  const int frames = Frames();
  engine::LogCapture quiet;
  testing::GameWorldOptions options;
  options.levels = ShippedLevels();
  options.tutorialsClosed = false;  // the first run's tutorials are part of the play
  testing::GameWorld world(options);
  Bot bot(world, 20240611);
  while (bot.frames < frames) bot.Step();

  EXPECT_EQ(quiet.Count(engine::LogLevel::Error), 0) << (quiet.Count(engine::LogLevel::Error) ? quiet.Texts(engine::LogLevel::Error)[0] : "");
  const Peaks& a = bot.firstRound;
  const Peaks& b = bot.later;
  std::cout << "[ figures  ] " << bot.frames << " frames, " << world.hub->levelManager->CurrentLevelNo()
            << " levels reached, " << bot.bookedWins << " booked wins, "
            << bot.restarts << " restarts, " << bot.drags << " drags\n"
            << "[ figures  ] peaks in the first round / later: tweens " << a.tweens << " / " << b.tweens
            << ", waiting tasks " << a.waits << " / " << b.waits << ", routines " << a.routines << " / "
            << b.routines << ", scene objects " << a.objects << " / " << b.objects << "\n";
  ASSERT_GE(world.hub->levelManager->CurrentLevelNo(), static_cast<int>(Levels::CatalogueNames.size()))
      << "the bot did not get round every level";
  EXPECT_LE(b.objects, a.objects) << "the pools grew after the first round of levels";
  for (const Peaks& p : {a, b}) {
    EXPECT_LE(p.tweens, MaxTweens);
    EXPECT_LE(p.waits, MaxWaitingTasks);
    EXPECT_LE(p.routines, MaxRoutines);
    EXPECT_LE(p.objects, MaxSceneObjects);
  }
}

}  // namespace
}  // namespace tethline
