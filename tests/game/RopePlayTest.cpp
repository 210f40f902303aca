// The rope pieces played through the real game scene and pointer input, as a player would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/MainStateMachine.h"
#include "game/FreeTethline.h"
#include "game/GameController.h"
#include "game/HoleRopeCountText.h"
#include "game/Pole.h"
#include "game/RopeManager.h"
#include "game/SourceHole.h"
#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "flow/GameSettings.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/rope/RopeActor.h"
#include "platform/scene/Layers.h"
#include "platform/ui/Text.h"
#include "support/GameWorld.h"

namespace tethline {
namespace {

using engine::HapticPattern;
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

constexpr int Blue = 1, Green = 2, Pink = 3;

// Searches the active scene, so it is called once a world is playing its level.
std::vector<TethlinePoint*> Ropes() {
  std::vector<TethlinePoint*> ropes;
  engine::Scene::Active()->FindObjectsOfType(ropes);
  return ropes;
}

// Matches on x and z within 0.01 and ignores height. It gives null when nothing matches and the
// callers dereference the result, so they must pass the coordinates used on the board.
TargetHole* HoleAt(float x, float z) {
  std::vector<TargetHole*> holes;
  engine::Scene::Active()->FindObjectsOfType(holes);
  for (TargetHole* h : holes) {
    const Vector3 p = h->GetTransform().Position();
    if (std::abs(p.x - x) < 0.01f && std::abs(p.z - z) < 0.01f) return h;
  }
  return nullptr;
}

TEST(RopePlayTest, ARopeIsConnectedByPointerInputAlone) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(0, 3, "1"), Target(0, -2.5f, "1")})));
  world.Play();
  ASSERT_EQ(Ropes().size(), 1u);
  TethlinePoint& rope = *Ropes()[0];
  TargetHole& hole = *HoleAt(0, -2.5f);
  EXPECT_EQ(hole.CountText()->countText->text, "1");
  // Taken before the press as the baseline for how much rope is paid out.
  const float restBefore = rope.GetRope()->RestLength();

  world.Press(PinOf(rope));
  EXPECT_EQ(world.hub->ropeManager->GetCurrentRope(), &rope);
  EXPECT_EQ(world.haptics->played.back(), HapticPattern::Selection);
  world.DragTo(0, -2.5f, 0.8f);
  // The hole is 5.5 from the source and a rope at rest is about 2.04 long, so roughly 3.5 more is
  // needed. The margin of 2 is deliberately loose.
  EXPECT_GT(rope.GetRope()->RestLength(), restBefore + 2.0f);  // the rope paid out as it was pulled
  EXPECT_TRUE(hole.targetedEffect->ActiveSelf());              // the hole under the pin lights up
  world.Release();
  // The pin needs time to settle into the hole before its position is compared.
  world.Seconds(0.5f);

  EXPECT_TRUE(rope.IsTargeted());
  const Vector3 pin = PinOf(rope);
  EXPECT_NEAR(pin.x, 0, 1e-3);
  EXPECT_NEAR(pin.z, -2.5f, 1e-3);
  EXPECT_NEAR(pin.y, 0.5f, 1e-3);
  // The text shows the room left, not the pins held, so it drops from 1 to 0.
  EXPECT_EQ(hole.CountText()->countText->text, "0");
  EXPECT_FALSE(hole.targetedEffect->ActiveSelf());
  EXPECT_EQ(world.haptics->played.back(), HapticPattern::Medium);
  EXPECT_EQ(world.hub->ropeManager->GetCurrentRope(), nullptr);
}

// Ropes left alone sleep; the one the player takes wakes at the touch and follows the finger,
// while the other does not move by a hair, and both sleep again once the taken one is home.
TEST(RopePlayTest, RopesAtRestSleepAndTheOneTakenWakesAtTheTouch) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(
      Board({Source(-1.2f, 3, "1"), Source(1.2f, 3, "2"), Target(-1.2f, -2.5f, "1"), Target(1.2f, -2.5f, "2")})));
  world.Play();
  TethlinePoint* taken = nullptr;
  TethlinePoint* left = nullptr;
  for (TethlinePoint* r : Ropes()) (r->GetRopeColor() == ColorType::Blue ? taken : left) = r;
  ASSERT_TRUE(taken != nullptr && left != nullptr);
  world.Seconds(3.0f);  // laid out, they settle in a second or two
  EXPECT_TRUE(taken->GetRope()->IsAsleep());
  EXPECT_TRUE(left->GetRope()->IsAsleep());
  const auto lying = left->GetRope()->Positions();
  const std::vector<engine::Vector4> before(lying.begin(), lying.end());

  world.Press(PinOf(*taken));
  world.Frames(1);
  EXPECT_FALSE(taken->GetRope()->IsAsleep());
  world.DragTo(-1.2f, -2.5f, 0.8f, 0.0f);
  const auto end = taken->GetRope()->Positions().back();
  EXPECT_LT(Vector3::Distance({end.x, end.y, end.z}, taken->GetRope()->endAttachment->Position()), 1e-3f);
  const auto still = left->GetRope()->Positions();
  ASSERT_EQ(still.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(still[i].x, before[i].x);
    EXPECT_EQ(still[i].y, before[i].y);
    EXPECT_EQ(still[i].z, before[i].z);
  }
  world.Release();
  world.Seconds(4.0f);
  EXPECT_TRUE(taken->IsTargeted());
  EXPECT_TRUE(taken->GetRope()->IsAsleep());
  EXPECT_TRUE(left->GetRope()->IsAsleep());
}

TEST(RopePlayTest, APinDroppedElsewhereFliesHome) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(0, 3, "1"), Target(0, -2.5f, "1")})));
  world.Play();
  TethlinePoint& rope = *Ropes()[0];
  // Read before the move, because PinOf gives the pin's current position.
  const Vector3 home = PinOf(rope);
  world.Move(home, 2.0f, 0.0f);
  EXPECT_FALSE(rope.IsTargeted());
  EXPECT_EQ(world.haptics->played.back(), HapticPattern::Light);
  // The pin is home within 0.3 s, but the rope takes longer to shrink, so its length is checked
  // only after a further second.
  world.Seconds(0.3f);
  EXPECT_LT(engine::Vector3::Distance(PinOf(rope), home), 1e-3f);
  EXPECT_NEAR(rope.Pin()->GetTransform().LossyScale().x, 1.0f, 1e-3);
  world.Seconds(1.0f);
  EXPECT_NEAR(rope.GetRope()->RestLength(), 2.04f, 0.05f);  // the rope drawn back in
}

TEST(RopePlayTest, AHoleStacksItsPinsAndRestacksWhenTheTopOneLeaves) {
  engine::LogCapture quiet;
  // A fourth rope stays home, so connecting the three does not end the level.
  GameWorld world(OneLevel(Board({Source(-1.2f, 3, "1"), Source(0, 3, "1"), Source(1.2f, 3, "1"),
                                  Target(0, -2.5f, "1", 3), Source(2.5f, -4.5f, "2")})));
  world.Play();
  std::vector<TethlinePoint*> ropes;
  // Leaves out the fourth rope, which has another colour and stays home.
  for (TethlinePoint* r : Ropes()) {
    if (r->GetRopeColor() == ColorType::Blue) ropes.push_back(r);
  }
  ASSERT_EQ(ropes.size(), 3u);
  TargetHole& hole = *HoleAt(0, -2.5f);
  for (TethlinePoint* rope : ropes) {
    world.Move(PinOf(*rope), 0, -2.5f);
    // Lets each pin settle before the next rope is picked up.
    world.Seconds(0.3f);
  }
  ASSERT_EQ(hole.TargetedRopes().size(), 3u);
  EXPECT_EQ(hole.CountText()->countText->text, "0");
  const int defaultLayer = engine::Layers::NameToLayer("Default");
  const int pickLayer = engine::Layers::NameToLayer("TethlinePoint");
  const int buried = engine::Layers::NameToLayer("SpecialUI");
  // Slots are 0.4 apart with the top one at 0.5, and the list runs from bottom to top. Each
  // arrival pushes the earlier pins down, so the first pin sinks from 0.5 to 0.1 and then to -0.3.
  const float heights[] = {-0.3f, 0.1f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    const TethlinePoint& rope = *hole.TargetedRopes()[static_cast<std::size_t>(i)];
    EXPECT_NEAR(PinOf(rope).y, heights[i], 1e-3) << "rope " << i;
    // Only the top pin is on the layer for picking. The pins below it are moved to Default so that
    // they cannot be picked from under it.
    EXPECT_EQ(rope.Pin()->Layer(), i == 2 ? pickLayer : defaultLayer);
    EXPECT_EQ(rope.pinRenderer->GetGameObject().Layer(), i == 2 ? defaultLayer : buried);
  }
  // The top pin is picked again: the stack moves up and the one below becomes the top.
  TethlinePoint& top = *hole.TargetedRopes()[2];
  // Both references are taken before the press, because picking the top pin takes it out of the
  // stack they are read from.
  TethlinePoint& second = *hole.TargetedRopes()[1];
  world.Press(PinOf(top));
  world.Seconds(0.3f);
  // Room is given back at the pick, while the pin is still held, not at the later drop.
  EXPECT_EQ(hole.CountText()->countText->text, "1");
  EXPECT_NEAR(PinOf(second).y, 0.5f, 1e-3);
  EXPECT_EQ(second.Pin()->Layer(), pickLayer);
  EXPECT_EQ(second.pinRenderer->GetGameObject().Layer(), defaultLayer);
  world.Release();
}

TEST(RopePlayTest, AHoleDoesNotTakeTheOtherPinOfARopeItHolds) {
  engine::LogCapture quiet;
  // Room for two in the hole, so only the rule about holding the rope can refuse the second pin.
  GameWorld world(OneLevel(Board({FreeRope(0, 1.0f, 1, 180), Target(-2.0f, -3.0f, "1", 2),
                                  Target(2.0f, -3.0f, "1")})));
  world.Play();
  std::vector<FreeTethline*> free;
  engine::Scene::Active()->FindObjectsOfType(free);
  ASSERT_EQ(free.size(), 1u);
  FreeTethline& rope = *free[0];
  TargetHole& hole = *HoleAt(-2.0f, -3.0f);
  world.Move(PinOf(rope), -2.0f, -3.0f);
  world.Seconds(1.5f);
  ASSERT_TRUE(rope.IsTargeted());
  // One of the two places is used, so the refusal below cannot be due to a full hole.
  EXPECT_EQ(hole.CountText()->countText->text, "1");

  // Read while the base pin is still at home, to have a place to compare with after the refused
  // drop.
  const engine::Vector3 baseHome = rope.GetBasePin()->GetTransform().Position();
  world.Move(baseHome, -2.0f, -3.0f);
  world.Seconds(1.0f);
  EXPECT_FALSE(rope.IsBaseTargeted());
  // A refused pin must leave both the list of ropes and the remaining room as they were.
  EXPECT_EQ(hole.TargetedRopes().size(), 1u);
  EXPECT_EQ(hole.CountText()->countText->text, "1");
  EXPECT_LT(engine::Vector3::Distance(rope.GetBasePin()->GetTransform().Position(), baseHome), 1e-3f);
  EXPECT_EQ(world.haptics->played.back(), HapticPattern::Light);
  // The second hole is still empty and the base pin is loose, so the level goes on.
  EXPECT_EQ(world.hub->mainStateMachine->GetCurrentState(), MainState::Game);
}

// A pin dropped into a hole snaps into it over the settings' pin-snap time, with their ease: the
// rope of a source hole, and either pin of a free rope.
TEST(RopePlayTest, PinsSnapIntoTheirHolesAsTheSettingsSay) {
  const struct {
    const char* what;
    std::vector<std::string> board;
    bool basePin;
  } cases[] = {
      {"a source hole's rope", {Source(0, 3, "1"), Target(0, -2.5f, "1")}, false},
      {"a free rope's pin", {FreeRope(0, 1.0f, Blue, 180), Target(0, -2.5f, "1"), Target(2, 3, "1")}, false},
      {"a free rope's base pin", {FreeRope(0, 1.0f, Blue, 180), Target(0, -2.5f, "1"), Target(2, 3, "1")}, true},
  };
  constexpr float SnapTime = 0.6f;
  for (const auto& c : cases) {
    engine::LogCapture quiet;
    GameWorld world(OneLevel(Board(c.board)));
    world.hub->settings->pinSnapTime = SnapTime;
    world.hub->settings->pinSnapEase = engine::Ease::Linear;
    world.hub->RestartLevel(true);  // the ropes set up again under these settings
    world.Frames(2);
    ASSERT_EQ(Ropes().size(), 1u) << c.what;
    TethlinePoint& rope = *Ropes()[0];
    engine::Transform& pin =
        c.basePin ? static_cast<FreeTethline&>(rope).GetBasePin()->GetTransform() : rope.Pin()->GetTransform();
    world.Press(pin.Position());
    world.DragTo(0, -2.5f);
    world.Release();
    ASSERT_TRUE(c.basePin ? static_cast<FreeTethline&>(rope).IsBaseTargeted() : rope.IsTargeted()) << c.what;
    // From the held height down into the hole, evenly over the snap time.
    const float from = pin.Position().y;
    ASSERT_GT(from - 0.5f, 0.05f) << c.what;
    world.Frames(9);  // 0.3 s: half the snap
    EXPECT_NEAR(pin.Position().y, from + (0.5f - from) * 0.5f, 2e-3f) << c.what;
    world.Frames(10);  // 0.63 s
    EXPECT_NEAR(pin.Position().y, 0.5f, 1e-4f) << c.what;
  }
}

TEST(RopePlayTest, AHoleOfAnotherColourDoesNotLightOrTakeTheRope) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(0, 3, "1"), Target(0, -2.5f, "2,3", 2)})));
  world.Play();
  TethlinePoint& rope = *Ropes()[0];
  TargetHole& hole = *HoleAt(0, -2.5f);
  world.Press(PinOf(rope));
  world.DragTo(0, -2.5f);
  // The hole takes colours 2 and 3 and the rope is 1. The light follows the same colour rule as
  // the drop, so it stays off while the pin hovers.
  EXPECT_FALSE(hole.targetedEffect->ActiveSelf());
  world.Release();
  EXPECT_FALSE(rope.IsTargeted());
  EXPECT_EQ(world.haptics->played.back(), HapticPattern::Light);
  EXPECT_EQ(hole.CountText()->countText->text, "2");
}

TEST(RopePlayTest, TouchingAnObstacleTurnsTheRopeRedUntilItIsClear) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(0, 3, "1"), ObstacleAt(0, 0, 2.0f, 0.6f), Target(0, -2.5f, "1")})));
  world.Play();
  TethlinePoint& rope = *Ropes()[0];
  // Kept as a shared pointer, so the later check proves that the very same material comes back.
  const auto normal = rope.ropeMesh->SharedMaterial();
  world.Press(PinOf(rope));
  world.DragTo(0, -2.5f, 1.0f);  // straight across the obstacle
  EXPECT_TRUE(rope.ObstacleCollided());
  EXPECT_EQ(rope.ropeMesh->SharedMaterial(), world.hub->settings->GetMaterial(ColorType::Red));
  // Entry 0 is the pick's Selection and entry 1 must be the Heavy of the contact. With fewer than
  // two entries the expression gives Selection, so the check fails instead of reading past the
  // end.
  EXPECT_EQ(world.haptics->played.size() >= 2 ? world.haptics->played[1] : HapticPattern::Selection,
            HapticPattern::Heavy);
  // The pin ends at z 2.6, close to the source at z 3, so the rope no longer runs down over the
  // obstacle at z 0.
  world.DragTo(2.8f, 2.6f, 0.6f);  // around and back off it
  world.Seconds(0.2f);
  EXPECT_FALSE(rope.ObstacleCollided());
  EXPECT_EQ(rope.ropeMesh->SharedMaterial(), normal);
  world.Release();
}

TEST(RopePlayTest, AHeldRopeThatStaysRedForThreeSecondsIsLetGo) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(0, 3, "1"), ObstacleAt(0, 0.5f, 3.0f, 0.6f), Target(0, -2.5f, "1")})));
  world.Play();
  TethlinePoint& rope = *Ropes()[0];
  world.Press(PinOf(rope));
  // Stops at z -1.5, past the obstacle but short of the hole, so the rope stays red and the pin
  // has nowhere to go.
  world.DragTo(0, -1.5f, 0.5f, 0.2f);
  ASSERT_TRUE(rope.ObstacleCollided());
  world.Seconds(2.5f);
  EXPECT_EQ(world.hub->ropeManager->GetCurrentRope(), &rope);  // still held before 3 s
  // This brings the wait after the drag to 3.2 s, so the limit has passed even if the rope turned
  // red only as the drag ended.
  world.Seconds(0.7f);
  EXPECT_EQ(world.hub->ropeManager->GetCurrentRope(), nullptr);  // let go as if released
  // The pointer was still down when the rope was let go. Lifting it now must not disturb the pin's
  // way home.
  world.Release();
  world.Seconds(0.5f);
  EXPECT_LT(engine::Vector3::Distance(PinOf(rope), rope.DefaultPinPosition()), 1e-3f);
}

// A quick drag leaves the rope lying in the curve of its trail, longer than the way it takes;
// once dropped it draws that in and lies taut round the pole, which it goes on touching.
TEST(RopePlayTest, AfterAQuickDragTheDroppedRopeTightensRoundThePole) {
  // Runs the same path at two speeds, and the trace names the one that fails.
  for (const float segmentSeconds : {0.2f, 0.4f}) {
    SCOPED_TRACE(segmentSeconds);
    engine::LogCapture quiet;
    // A second rope stays home, so the level goes on after the drop.
    GameWorld world(OneLevel(Board({Source(0, 3, "1"), PoleAt(0, 0), Target(-1.5f, -2.5f, "1"),
                                    Source(2.5f, -4.5f, "2")})));
    world.Play();
    TethlinePoint* rope = nullptr;
    for (TethlinePoint* r : Ropes()) {
      if (r->GetRopeColor() == ColorType::Blue) rope = r;
    }
    ASSERT_NE(rope, nullptr);
    std::vector<Pole*> poles;
    engine::Scene::Active()->FindObjectsOfType(poles);
    ASSERT_EQ(poles.size(), 1u);
    world.Press(PinOf(*rope));
    world.DragTo(1.2f, 0.0f, segmentSeconds, 0.0f);
    world.DragTo(0.0f, -1.4f, segmentSeconds, 0.0f);
    world.DragTo(-1.5f, -2.5f, segmentSeconds, 0.1f);
    world.Release();
    world.Seconds(3.0f);
    ASSERT_TRUE(rope->IsTargeted());
    // Tightening must not pull the rope off the pole. The length check after this guards against
    // the opposite, slack that is never drawn in.
    EXPECT_TRUE(poles[0]->Contacted());
    // Hole to pole 2.9, pole to source 3, a little round the pole: about 6.2 when taut.
    EXPECT_LT(rope->GetRope()->RestLength(), 6.5f);
  }
}

TEST(RopePlayTest, ARopeDraggedAroundAPoleWrapsIt) {
  engine::LogCapture quiet;
  GameWorld world(OneLevel(Board({Source(0, 3, "1"), PoleAt(0, 0), Target(-1.5f, -2.5f, "1")})));
  world.Play();
  TethlinePoint& rope = *Ropes()[0];
  std::vector<Pole*> poles;
  engine::Scene::Active()->FindObjectsOfType(poles);
  ASSERT_EQ(poles.size(), 1u);
  Pole& pole = *poles[0];
  EXPECT_FALSE(pole.Contacted());
  // Read before any contact, so the colour change can be told from the starting colour.
  const engine::Color normal = pole.renderer->GetColor();
  world.Press(PinOf(rope));
  // The detour matters: a straight line from the source to the hole passes z 0 at x -0.82, left of
  // the pole. Going right first makes the rope bend round it.
  world.DragTo(1.2f, 0.0f, 0.5f, 0.1f);   // right of the pole
  world.DragTo(0.0f, -1.4f, 0.5f, 0.1f);  // below it
  world.DragTo(-1.5f, -2.5f, 0.5f);       // and on to the hole, the rope bent around the pole
  EXPECT_TRUE(pole.Contacted());
  // Without this check the next one would also pass if the contact colour happened to equal the
  // normal one.
  EXPECT_NE(pole.renderer->GetColor(), normal);
  EXPECT_EQ(pole.renderer->GetColor(), world.hub->settings->collidedPoleColor);
  world.Release();
  // Gives the dropped rope time to draw in, so the contact is checked on a settled rope and not on
  // the drag's slack.
  world.Seconds(1.0f);
  EXPECT_TRUE(rope.IsTargeted());
  EXPECT_TRUE(pole.Contacted());  // the connected rope still rests against it
}

}  // namespace
}  // namespace tethline
