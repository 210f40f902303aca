// The rules of the rope puzzle: crossings, knock-outs, poles, free ropes, the win, the stroke cut.
#include <gtest/gtest.h>

#include <vector>

#include "flow/UIStateMachine.h"
#include "game/FreeTethline.h"
#include "game/GameController.h"
#include "game/Pole.h"
#include "game/RopeManager.h"
#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/rope/RopeActor.h"
#include "support/GameWorld.h"
#include "ui/EndUI.h"

namespace tethline {
namespace {

using engine::Vector3;
using testing::Board;
using testing::FreeRope;
using testing::GameWorld;
using testing::GameWorldOptions;
using testing::ObstacleAt;
using testing::OneLevel;
using testing::PinOf;
using testing::PoleAt;
using testing::Source;
using testing::Target;

std::vector<TethlinePoint*> RopesOf(ColorType color) {
  std::vector<TethlinePoint*> all, out;
  engine::Scene::Active()->FindObjectsOfType(all);
  for (TethlinePoint* r : all) {
    if (r->GetRopeColor() == color) out.push_back(r);
  }
  return out;
}

// The win as the player meets it: play over, the level-end panel up with the win panel, the report sent.
bool Won(GameWorld& world) {
  const EndUI* end = engine::FindObjectOfType<EndUI>();
  return world.hub->mainStateMachine->GetCurrentState() == MainState::Finish &&
         world.hub->uIStateMachine->GetCurrentState() == UIState::LevelEnd && end != nullptr && end->IsWin() &&
         world.analytics->entries.back().event == engine::AnalyticsEvent::LevelCompleted;
}

TEST(RopeRulesTest, TheWinComesAtTheDropThatCompletesTheLevel) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(-1.5f, 3, "1"), Source(1.5f, 3, "2"), Target(-1.5f, -2.5f, "1"),
                                  Target(1.5f, -2.5f, "2")})));
  world.Play();
  world.Move(PinOf(*RopesOf(ColorType::Blue)[0]), -1.5f, -2.5f);
  world.Seconds(1.2f);
  EXPECT_EQ(world.hub->mainStateMachine->GetCurrentState(), MainState::Game);  // one rope still home
  world.Move(PinOf(*RopesOf(ColorType::Green)[0]), 1.5f, -2.5f);
  EXPECT_TRUE(Won(world));
  EXPECT_EQ(world.hub->dataManager->GameData().currentLevelNumber, 1);
  EXPECT_EQ(world.hub->uIStateMachine->GetCurrentState(), UIState::LevelEnd);
}

TEST(RopeRulesTest, AHeldRopeAcrossAConnectedOneMarksBothAndTheDropKnocksItOut) {
  engine::LogCapture quiet;
  // Blue goes straight down on the left; green crosses from the right to the left over it.
  GameWorld world(OneLevel(Board({Source(-1.0f, 3, "1"), Source(1.6f, 3, "2"), Target(-1.0f, -2.5f, "1"),
                                  Target(-2.6f, -0.5f, "2"), Source(2.6f, -4.5f, "3")})));
  world.Play();
  TethlinePoint& blue = *RopesOf(ColorType::Blue)[0];
  TethlinePoint& green = *RopesOf(ColorType::Green)[0];
  world.Move(PinOf(blue), -1.0f, -2.5f);
  world.Seconds(1.2f);
  ASSERT_TRUE(blue.IsTargeted());

  world.Press(PinOf(green));
  world.DragTo(-2.6f, -0.5f, 1.0f, 0.6f);
  EXPECT_TRUE(green.Collided());
  EXPECT_TRUE(blue.Collided());
  EXPECT_EQ(blue.ropeMesh->SharedMaterial(), world.hub->settings->GetMaterial(ColorType::Red));
  world.Release();
  world.Seconds(0.2f);
  EXPECT_TRUE(green.IsTargeted());
  EXPECT_FALSE(blue.IsTargeted());  // knocked out of its hole by the drop
  world.Seconds(0.5f);
  EXPECT_LT(engine::Vector3::Distance(PinOf(blue), blue.DefaultPinPosition()), 1e-3f);
}

TEST(RopeRulesTest, ARopeHeldAcrossAnotherThatIsStillHomeMarksNothing) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(-1.0f, 3, "1"), Source(1.6f, 3, "2"), Target(-2.6f, -0.5f, "2"),
                                  Source(2.6f, -4.5f, "3")})));
  world.Play();
  TethlinePoint& blue = *RopesOf(ColorType::Blue)[0];
  TethlinePoint& green = *RopesOf(ColorType::Green)[0];
  world.Press(PinOf(green));
  world.DragTo(-2.6f, 1.9f, 1.0f, 0.6f);  // across blue's rope near its hole
  EXPECT_FALSE(green.Collided());
  EXPECT_FALSE(blue.Collided());
  world.Release();
}

TEST(RopeRulesTest, ALevelWithAPoleIsNotWonWhileThePoleIsUntouched) {
  engine::LogCapture quiet;
  // Hole A is up to the left, clear of the pole; hole B is reached by taking the rope round it.
  GameWorld world(OneLevel(Board({Source(0, 3, "1"), PoleAt(0, 0), Target(-2.4f, 2.0f, "1"),
                                  Target(-1.5f, -2.5f, "1")})));
  world.Play();
  TethlinePoint& blue = *RopesOf(ColorType::Blue)[0];
  std::vector<Pole*> poles;
  engine::Scene::Active()->FindObjectsOfType(poles);
  world.Move(PinOf(blue), -2.4f, 2.0f);
  world.Seconds(1.5f);
  EXPECT_TRUE(blue.IsTargeted());
  EXPECT_FALSE(poles[0]->Contacted());
  EXPECT_EQ(world.hub->mainStateMachine->GetCurrentState(), MainState::Game);

  world.Press(PinOf(blue));
  world.DragTo(1.2f, 0.0f, 0.6f, 0.1f);   // right of the pole
  world.DragTo(0.0f, -1.4f, 0.5f, 0.1f);  // below it
  world.DragTo(-1.5f, -2.5f, 0.5f);       // on to hole B, the rope bent round the pole
  world.Release();
  world.Seconds(0.3f);
  EXPECT_TRUE(poles[0]->Contacted());
  EXPECT_TRUE(Won(world));
}

TEST(RopeRulesTest, AFreeRopeCountsAsConnectedOnlyWithBothPinsInHoles) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({testing::FreeRope(0, 1.0f, 1, 180), Target(-2.0f, -3.0f, "1"),
                                  Target(2.0f, -3.0f, "1")})));
  world.Play();
  std::vector<FreeTethline*> free;
  engine::Scene::Active()->FindObjectsOfType(free);
  ASSERT_EQ(free.size(), 1u);
  FreeTethline& rope = *free[0];
  EXPECT_TRUE(rope.IsFreeRope());
  EXPECT_EQ(rope.SourceDistance(), 2);
  world.Move(PinOf(rope), -2.0f, -3.0f);
  world.Seconds(1.5f);
  EXPECT_TRUE(rope.IsTargeted());
  EXPECT_FALSE(rope.IsBaseTargeted());
  EXPECT_EQ(world.hub->mainStateMachine->GetCurrentState(), MainState::Game);
  world.Move(rope.GetBasePin()->GetTransform().Position(), 2.0f, -3.0f);
  world.Seconds(0.3f);
  EXPECT_TRUE(rope.IsBaseTargeted());
  EXPECT_TRUE(Won(world));
}

TEST(RopeRulesTest, TheStrokeCutDarkensWhileDrawnAndReleasesWhenFinished) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(0, 3, "1"), Target(0, -2.5f, "1"), Source(2.6f, -4.5f, "2")})));
  world.Play();
  TethlinePoint& blue = *RopesOf(ColorType::Blue)[0];
  world.Move(PinOf(blue), 0, -2.5f);
  world.Seconds(1.0f);
  ASSERT_TRUE(blue.IsTargeted());
  const auto normal = blue.ropeMesh->SharedMaterial();
  RopeManager& manager = *world.hub->ropeManager;
  const engine::Vector2 left = GameWorld::Screen({-2.0f, 0, 0.2f});
  const engine::Vector2 right = GameWorld::Screen({2.0f, 0, 0.2f});
  const engine::Vector2 missLeft = GameWorld::Screen({-2.0f, 0, 4.8f});
  const engine::Vector2 missRight = GameWorld::Screen({2.0f, 0, 4.8f});

  manager.ControlCancelTethline(left, right, false);
  EXPECT_EQ(blue.ropeMesh->SharedMaterial(), world.hub->settings->GetDarkMaterial(ColorType::Blue));
  manager.ControlCancelTethline(missLeft, missRight, false);  // a stroke that misses undoes the look
  EXPECT_EQ(blue.ropeMesh->SharedMaterial(), normal);
  const std::size_t played = world.haptics->played.size();
  manager.ControlCancelTethline(missLeft, missRight, true);
  EXPECT_EQ(world.haptics->played.size(), played);  // nothing crossed: nothing played or saved
  EXPECT_FALSE(world.hub->dataManager->GameData().ropeLineCuttingTutorialEnd);

  manager.ControlCancelTethline(left, right, true);
  EXPECT_FALSE(blue.IsTargeted());
  EXPECT_EQ(world.haptics->played.back(), engine::HapticPattern::Warning);
  EXPECT_TRUE(world.hub->dataManager->GameData().ropeLineCuttingTutorialEnd);
}

TEST(RopeRulesTest, ALevelWithAPoleAnObstacleACrossingAndAFreeRopeIsWonByPointerInputAlone) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({
      Source(-1.8f, 3.4f, "1"), Target(-1.2f, -3.0f, "1"), ObstacleAt(-2.6f, 0.2f, 0.8f, 0.6f),
      Source(1.2f, 3.4f, "2"), testing::PoleAt(1.2f, 0.4f), Target(1.2f, -3.0f, "2"),
      Target(2.8f, 1.2f, "1"),  // a second home for blue, on the wrong side
      FreeRope(0, -4.4f, 3, 90), Target(2.6f, -4.7f, "3"), Target(-2.4f, -4.7f, "3")})));
  world.Play();
  TethlinePoint& blue = *RopesOf(ColorType::Blue)[0];
  TethlinePoint& green = *RopesOf(ColorType::Green)[0];
  std::vector<FreeTethline*> free;
  engine::Scene::Active()->FindObjectsOfType(free);
  ASSERT_EQ(free.size(), 1u);
  auto playing = [&] { return world.hub->mainStateMachine->GetCurrentState() == MainState::Game; };

  world.Move(PinOf(blue), 2.8f, 1.2f);  // blue to the wrong hole, across green's way down
  world.Seconds(1.2f);
  ASSERT_TRUE(blue.IsTargeted());
  world.Move(PinOf(green), 1.2f, -3.0f, 0.8f);  // green over the pole and across blue
  world.Seconds(0.3f);
  EXPECT_TRUE(green.IsTargeted());
  EXPECT_FALSE(blue.IsTargeted());  // knocked out by the crossing
  EXPECT_TRUE(playing());
  world.Seconds(1.0f);

  world.Move(PinOf(blue), -1.2f, -3.0f);  // the right way, clear of the obstacle
  world.Seconds(1.2f);
  EXPECT_TRUE(blue.IsTargeted());
  EXPECT_FALSE(blue.ObstacleCollided());
  EXPECT_TRUE(playing());  // the free rope is not connected yet
  world.Move(PinOf(*free[0]), 2.6f, -4.7f);
  world.Seconds(1.2f);
  EXPECT_TRUE(playing());  // one of its pins is not enough
  world.Move(free[0]->GetBasePin()->GetTransform().Position(), -2.4f, -4.7f);
  world.Seconds(0.3f);
  EXPECT_TRUE(Won(world));
  world.Seconds(2.0f);
  EXPECT_TRUE(world.hub->uIStateMachine->GetCurrentState() == UIState::LevelEnd);
}

TEST(RopeRulesTest, TheGridPassMarksWhatAWalkOverEveryParticleMarks) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(-2.0f, 3, "1,2,3"), Source(1.6f, 3, "4,1"), Target(-2.0f, -3.0f, "1"),
                                  Target(0.2f, -3.0f, "2"), Target(2.6f, -1.0f, "3,4"), Target(-2.8f, 0.5f, "1")})));
  world.Play();
  // Connect a few ropes across each other, then hold one across them.
  auto rootX = [](const TethlinePoint* r) { return r->GetTransform().Position().x; };
  std::vector<TethlinePoint*> blues = RopesOf(ColorType::Blue);
  TethlinePoint* left = rootX(blues[0]) < rootX(blues[1]) ? blues[0] : blues[1];
  TethlinePoint* right = left == blues[0] ? blues[1] : blues[0];
  world.Move(PinOf(*left), -2.0f, -3.0f);
  world.Move(PinOf(*RopesOf(ColorType::Green)[0]), 0.2f, -3.0f);
  world.Move(PinOf(*RopesOf(ColorType::Yellow)[0]), 2.6f, -1.0f);
  world.Seconds(1.2f);
  TethlinePoint& held = *right;  // from the right-hand hole across the two ropes of the left one
  world.Press(PinOf(held));
  world.DragTo(-2.8f, -1.5f, 1.0f, 0.3f);
  GameController& controller = *engine::FindObjectOfType<GameController>();
  auto snapshot = [&] {
    std::vector<int> marks{held.TouchRopeParticleCount()};
    for (const auto& rope : controller.Ropes()) marks.push_back(controller.CollisionState(rope.Get()));
    return marks;
  };
  controller.PassBruteForce();
  const std::vector<int> walked = snapshot();
  controller.Pass();
  EXPECT_EQ(snapshot(), walked);
  EXPECT_GT(walked[0], 0);  // the board does hold close pairs
  world.Release();
}

TEST(RopeRulesTest, SegmentIntersectionFollowsItsEdgeCases) {
  using V = engine::Vector2;
  const struct {
    V a, b, c, d;
    bool meet;
    float r, s;
  } cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, -1, -1},    // parallel, overlapping: d is 0
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, -1, -1},    // parallel apart
      {{1, 0}, {1, 2}, {0, 0}, {2, 0}, false, -1, -1},    // A on the line CD: n is 0
      {{0, 2}, {2, 0}, {0, 0}, {2, 2}, true, 0.5f, 0.5f},
      {{0, 1}, {2, 1}, {2, 0}, {2, 2}, true, 1.0f, 0.5f},  // touching at B
      {{0, 1}, {2, 1}, {1, 1}, {1, 3}, true, 0.5f, 0.0f},  // touching at C
      {{0, 1}, {2, 1}, {1, 3}, {1, 1}, true, 0.5f, 1.0f},  // touching at D
      {{0, 0}, {1, 1}, {3, 0}, {2, 1}, false, 1.5f, 1.5f},  // the lines meet beyond both
  };
  for (const auto& c : cases) {
    float r = 7, s = 7;
    EXPECT_EQ(RopeManager::SegmentSegmentIntersection(c.a, c.b, c.c, c.d, r, s), c.meet);
    EXPECT_NEAR(r, c.r, 1e-5);
    EXPECT_NEAR(s, c.s, 1e-5);
  }
}

}  // namespace
}  // namespace tethline
