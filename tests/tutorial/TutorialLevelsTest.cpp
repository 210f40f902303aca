// The seven tutorial levels as they ship, played through the real game scene with pointer input:
// what the hand and the hint text show at the start of play, how the two-step tutorials hand over
// to their second pin, and that the level end takes the overlay away.
#include <gtest/gtest.h>

#include <vector>

#include "flow/MainStateMachine.h"
#include "game/FreeTethline.h"
#include "game/RopeManager.h"
#include "platform/core/Log.h"
#include "support/GameWorld.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialProbe.h"

namespace tethline {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using testing::All;
using testing::DistanceToSegment;
using testing::GameWorld;
using testing::GameWorldOptions;
using testing::HandPoint;
using testing::HandShown;
using testing::HintShown;
using testing::HintText;
using testing::Pickable;
using testing::ScreenOf;
using Type = TutorialManager::TutorialType;

constexpr int FramesPerSecond = 30;

GameWorldOptions Shipped(int savedLevel) {
  GameWorldOptions options;
  options.levels = testing::ShippedLevels();
  options.savedLevel = savedLevel;
  options.tutorialsClosed = false;
  return options;
}

// Every pin of the board with the rope it belongs to (a free rope has two).
struct PinOfRope {
  GameObject* pin;
  TethlinePoint* rope;
};
std::vector<PinOfRope> Pins() {
  std::vector<PinOfRope> pins;
  for (TethlinePoint* rope : All<TethlinePoint>()) {
    pins.push_back({rope->Pin(), rope});
    if (auto* free = dynamic_cast<FreeTethline*>(rope)) pins.push_back({free->basePin.Get(), rope});
  }
  return pins;
}

// The hole that would take this rope now (colour, room, and the tutorial's own conditions).
TargetHole* AcceptingHole(TethlinePoint& rope) {
  for (TargetHole* hole : All<TargetHole>()) {
    if (hole->CanTargeted(rope.GetRopeColor(), &rope)) return hole;
  }
  return nullptr;
}

// Drags a pin onto a hole and lets go.
void Connect(GameWorld& world, const GameObject& pin, const TargetHole& hole) {
  const Vector3 to = hole.GetTransform().Position();
  world.Move(pin.GetTransform().Position(), to.x, to.z);
}

// Drags a pin past the pole on the side away from the straight line to the hole, round behind
// it, then into the hole, so that the rope bends round the pole; lets go.
void WrapAroundAndConnect(GameWorld& world, const GameObject& pin, const Pole& pole, const TargetHole& hole) {
  const Vector3 p3 = pin.GetTransform().Position(), c3 = pole.GetTransform().Position(),
                h3 = hole.GetTransform().Position();
  const Vector2 a{p3.x, p3.z}, c{c3.x, c3.z}, b{h3.x, h3.z};
  const Vector2 along = (b - a).Normalized();
  const Vector2 normal{-along.y, along.x};
  const float side = Vector2::Dot(c - a, normal) < 0.0f ? -1.0f : 1.0f;
  const Vector2 beside = c + normal * side;
  const Vector2 behind = c + normal * (0.6f * side) + along;
  world.Press(p3);
  world.DragTo(beside.x, beside.y, 0.6f, 0.1f);
  world.DragTo(behind.x, behind.y, 0.3f, 0.1f);
  world.DragTo(b.x, b.y, 0.6f);
  world.Release();
}

bool Won(GameWorld& world) { return world.hub->mainStateMachine->GetCurrentState() == MainState::Finish; }

// The hand lies on the glide from a to b (within half a pixel) and has not got past `share` of it.
::testing::AssertionResult GlidesBetween(Vector2 a, Vector2 b, float share = 1.0f) {
  const Vector2 hand = HandPoint();
  const float off = DistanceToSegment(hand, a, b);
  const float along = Vector2::Distance(hand, a) / Vector2::Distance(a, b);
  if (off < 0.5f && along <= share) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "hand at (" << hand.x << ", " << hand.y << "): " << off
                                       << " px off the glide, " << along << " of the way";
}

TEST(TutorialLevelsTest, EveryTutorialLevelShowsItsFirstStepWhenPlayStarts) {
  enum class Hand { None, Glide, Path };
  const struct Case {
    int savedLevel;
    Type type;
    Hand hand;
    const char* text;  // empty: no text
    int lockedPins;
  } cases[] = {
      {0, Type::PinSnap, Hand::Glide, "", 0},
      {1, Type::PinSnapTwoRopeOneTarget, Hand::Glide, "Some targets can take more than one rope.", 1},
      {2, Type::Stick, Hand::Path, "Ropes can be wrapped around stick.", 1},
      {4, Type::StickUse, Hand::None, "All sticks must be used to solve a level.", 0},
      {6, Type::DifferentColor, Hand::Glide, "Ropes can only connect to same color targets.", 1},
      {12, Type::FreeRope, Hand::Glide, "Some ropes can need 2 connections.", 1},
      {17, Type::MultiColor, Hand::None, "Some targets can take more than one color.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("saved level " + std::to_string(c.savedLevel));
    engine::LogCapture quiet;
    GameWorld world(Shipped(c.savedLevel));
    EXPECT_FALSE(HandShown() || HintShown()) << "nothing before play starts";
    world.Play();
    EXPECT_EQ(world.hub->tutorialManager->Type(), c.type);
    EXPECT_EQ(HintShown(), *c.text != '\0');
    if (*c.text != '\0') {
      EXPECT_EQ(HintText(), c.text);
    }
    EXPECT_EQ(HandShown(), c.hand != Hand::None);

    std::vector<PinOfRope> pickable, locked;
    for (const PinOfRope& p : Pins()) (Pickable(*p.pin) ? pickable : locked).push_back(p);
    EXPECT_EQ(static_cast<int>(locked.size()), c.lockedPins);
    if (c.hand == Hand::Glide) {
      // From the one pin that can be picked first to the hole that takes it.
      ASSERT_FALSE(pickable.empty());
      const PinOfRope& first = pickable.front();
      TargetHole* hole = AcceptingHole(*first.rope);
      ASSERT_NE(hole, nullptr);
      EXPECT_TRUE(GlidesBetween(ScreenOf(*first.pin), ScreenOf(hole->GetGameObject()), 0.2f));
    }
  }
}

TEST(TutorialLevelsTest, LevelsWithoutATutorialShowNothingAndLockNothing) {
  // Neighbours of the tutorial levels (as saved, counted from 0) and the 1-based numbers of the
  // tutorial constants, which must not be mistaken for saved numbers.
  for (const int savedLevel : {3, 5, 7, 11, 13, 16, 18, 29}) {
    SCOPED_TRACE("saved level " + std::to_string(savedLevel));
    engine::LogCapture quiet;
    GameWorld world(Shipped(savedLevel));
    world.Play();
    world.Seconds(1.0f);
    EXPECT_EQ(world.hub->tutorialManager->Type(), Type::None);
    EXPECT_FALSE(testing::IsUp(testing::OverlayPanel));
    for (TethlinePoint* rope : All<TethlinePoint>()) EXPECT_TRUE(Pickable(*rope->Pin()));
  }
}

TEST(TutorialLevelsTest, LevelOneGlidesTheHandFromThePinToTheHoleEveryTwoSecondsUntilTheWin) {
  engine::LogCapture quiet;
  GameWorld world(Shipped(0));
  world.Play();
  ASSERT_EQ(All<TethlinePoint>().size(), 1u);
  ASSERT_EQ(All<TargetHole>().size(), 1u);
  TethlinePoint& rope = *All<TethlinePoint>()[0];
  TargetHole& hole = *All<TargetHole>()[0];
  const Vector2 pin = ScreenOf(*rope.Pin());
  const Vector2 target = ScreenOf(hole.GetGameObject());

  // Three glides, frame by frame: always on the line, each from the pin all the way to the hole,
  // the hand jumping back to the pin every 2 s.
  std::vector<float> along;
  for (int frame = 0; frame < 3 * 2 * FramesPerSecond; ++frame) {
    ASSERT_TRUE(GlidesBetween(pin, target)) << "frame " << frame;
    along.push_back(Vector2::Distance(HandPoint(), pin) / Vector2::Distance(pin, target));
    world.Frames(1);
  }
  std::vector<int> restarts;
  for (std::size_t i = 1; i < along.size(); ++i) {
    if (along[i] < along[i - 1] - 0.5f) {
      restarts.push_back(static_cast<int>(i));
      EXPECT_GT(along[i - 1], 0.97f) << "the glide reached the hole";
      EXPECT_LT(along[i], 0.06f) << "and started again at the pin";
    }
  }
  ASSERT_GE(restarts.size(), 2u);
  for (std::size_t i = 1; i < restarts.size(); ++i) EXPECT_NEAR(restarts[i] - restarts[i - 1], 2 * FramesPerSecond, 1);

  // The player follows the hand; the win closes the overlay for good.
  Connect(world, *rope.Pin(), hole);
  ASSERT_TRUE(Won(world));
  EXPECT_FALSE(HandShown());
  EXPECT_FALSE(testing::IsUp(testing::OverlayPanel));
  EXPECT_EQ(world.hub->tutorialManager->Type(), Type::None);
  world.Seconds(3.0f);
  EXPECT_FALSE(testing::IsUp(testing::OverlayPanel));
}

TEST(TutorialLevelsTest, TwoStepLevelsUnlockTheSecondPinOnceTheFirstRopeIsInAHole) {
  for (int savedLevel : {1, 6, 12}) {
    SCOPED_TRACE("saved level " + std::to_string(savedLevel));
    engine::LogCapture quiet;
    GameWorld world(Shipped(savedLevel));
    world.Play();
    const std::string text = HintText();
    std::vector<PinOfRope> pickable, locked;
    for (const PinOfRope& p : Pins()) (Pickable(*p.pin) ? pickable : locked).push_back(p);
    ASSERT_EQ(pickable.size(), 1u);
    ASSERT_EQ(locked.size(), 1u);
    const PinOfRope first = pickable[0];
    const PinOfRope second = locked[0];

    // The waiting pin does not come up under the finger.
    world.Press(second.pin->GetTransform().Position());
    EXPECT_EQ(world.hub->ropeManager->GetCurrentRope(), nullptr);
    world.Release();

    TargetHole* firstHole = AcceptingHole(*first.rope);
    ASSERT_NE(firstHole, nullptr);
    Connect(world, *first.pin, *firstHole);
    ASSERT_TRUE(first.rope->IsTargeted());
    world.Seconds(TutorialManager::PollSeconds);

    // Within one poll the second pin can be picked and the hand points from it; the text stays.
    EXPECT_TRUE(Pickable(*second.pin));
    TargetHole* secondHole = AcceptingHole(*second.rope);
    ASSERT_NE(secondHole, nullptr);
    EXPECT_TRUE(HandShown());
    EXPECT_TRUE(GlidesBetween(ScreenOf(*second.pin), ScreenOf(secondHole->GetGameObject())));
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(HintText(), text);

    world.Seconds(0.5f);  // the first rope settles in its hole while the finger moves over
    world.Press(second.pin->GetTransform().Position());
    EXPECT_EQ(world.hub->ropeManager->GetCurrentRope(), second.rope);
    const Vector3 to = secondHole->GetTransform().Position();
    world.DragTo(to.x, to.z);
    world.Release();
    EXPECT_TRUE(Won(world));
    EXPECT_FALSE(testing::IsUp(testing::OverlayPanel));
  }
}

TEST(TutorialLevelsTest, LevelThreeLeadsPastThePoleThenShowsTheSecondPinAlone) {
  engine::LogCapture quiet;
  GameWorld world(Shipped(2));
  world.Play();
  ASSERT_EQ(All<Pole>().size(), 1u);
  ASSERT_EQ(All<TargetHole>().size(), 1u);
  std::vector<PinOfRope> pickable, locked;
  for (const PinOfRope& p : Pins()) (Pickable(*p.pin) ? pickable : locked).push_back(p);
  ASSERT_EQ(pickable.size(), 1u);
  ASSERT_EQ(locked.size(), 1u);
  const Pole& pole = *All<Pole>()[0];
  const TargetHole& hole = *All<TargetHole>()[0];
  const Vector2 pin = ScreenOf(*pickable[0].pin);
  const Vector2 middle = ScreenOf(pole.GetGameObject());
  const Vector2 end = ScreenOf(hole.GetGameObject());

  // Over two loops of the path the hand stays on pin -> pole -> hole, away from the straight
  // line at the pole, and gets to the hole before it starts again.
  float farthestFromStraight = 0.0f;
  bool reachedHole = false;
  for (int frame = 0; frame < 2 * 3 * FramesPerSecond; ++frame) {
    const Vector2 hand = HandPoint();
    ASSERT_LT(std::min(DistanceToSegment(hand, pin, middle), DistanceToSegment(hand, middle, end)), 0.5f)
        << "frame " << frame;
    farthestFromStraight = std::max(farthestFromStraight, DistanceToSegment(hand, pin, end));
    reachedHole = reachedHole || Vector2::Distance(hand, end) < 0.03f * Vector2::Distance(pin, end);
    world.Frames(1);
  }
  EXPECT_GT(farthestFromStraight, 0.6f * DistanceToSegment(middle, pin, end));
  EXPECT_TRUE(reachedHole);
  EXPECT_EQ(HintText(), "Ropes can be wrapped around stick.");

  // The player takes the first rope round the far side of the pole and on into the hole.
  WrapAroundAndConnect(world, *pickable[0].pin, pole, hole);
  ASSERT_TRUE(pickable[0].rope->IsTargeted());
  world.Seconds(TutorialManager::PollSeconds);

  EXPECT_FALSE(HintShown()) << "the stick text is gone";
  EXPECT_TRUE(HandShown());
  EXPECT_TRUE(GlidesBetween(ScreenOf(*locked[0].pin), end));
  EXPECT_TRUE(Pickable(*locked[0].pin));
}

}  // namespace
}  // namespace tethline
