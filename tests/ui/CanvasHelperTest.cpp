/*
 * Checks how a canvas group is shown and hidden, at once or by a delayed fade, by running engine
 * frames and reading the group's state between them. The fixture's group starts out active, opaque
 * and taking touches. The timed calls take the fade length first and the delay second, in seconds.
 * Frame counts are chosen to land just before, within or just after a fade, so a changed time
 * means recounting the frames.
 */
#include "utils/CanvasHelper.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace tethline {
namespace {

// active, alpha, interactable, blocks raycasts
using GroupState = std::tuple<bool, float, bool, bool>;

// Compared exactly, alpha included, so a fade has to land on 0 or 1 and not merely near it.
constexpr GroupState Shown{true, 1.0f, true, true};
constexpr GroupState Hidden{false, 0.0f, false, false};

// One panel with its group on a screen canvas; frames of 1/30 s.
class CanvasHelperTest : public ::testing::Test {
 protected:
  GroupState State() const {
    return {group.GetGameObject().ActiveSelf(), group.alpha, group.interactable, group.blocksRaycasts};
  }
  void Frames(int n) { engine.RunFrames(n); }

  // Declared first because members are initialised in order: the canvas is created in this
  // engine's scene, and the panel under that canvas.
  engine::Engine engine;
  engine::GameObject& canvas = [this]() -> engine::GameObject& {
    engine::GameObject& o = engine.ActiveScene().CreateObject("Canvas");
    o.AddComponent<engine::Canvas>();
    return o;
  }();
  engine::CanvasGroup& group = [this]() -> engine::CanvasGroup& {
    engine::GameObject& o = engine.ActiveScene().CreateObject("Panel", &canvas.GetTransform());
    o.AddComponent<engine::RectTransform>();
    return o.AddComponent<engine::CanvasGroup>();
  }();
};

TEST_F(CanvasHelperTest, InstantShowAndHideTakeEffectWithinTheCall) {
  group.GetGameObject().SetActive(false);
  group.alpha = 0;
  CanvasHelper::Show(group);
  EXPECT_EQ(State(), Shown);
  CanvasHelper::Hide(group);
  EXPECT_EQ(State(), Hidden);
}

TEST_F(CanvasHelperTest, SetHiddenLeavesTheActivationAlone) {
  // The group carries over from row to row and isHidden alternates, so each call has to change
  // alpha and both switches.
  const struct {
    bool active;
    bool isHidden;
    GroupState expected;
  } cases[] = {{true, true, {true, 0.0f, false, false}},
               {false, false, {false, 1.0f, true, true}},
               {false, true, {false, 0.0f, false, false}},
               {true, false, {true, 1.0f, true, true}}};
  for (const auto& c : cases) {
    group.GetGameObject().SetActive(c.active);
    CanvasHelper::SetHidden(group, c.isHidden);
    EXPECT_EQ(State(), c.expected) << c.active << c.isHidden;
  }
}

TEST_F(CanvasHelperTest, AFadedShowTakesTouchesOnlyAtFullAlphaAndRunsOnRealTime) {
  // At time scale 0 scaled time stands still, so only a fade on unscaled time can finish in the
  // second pass.
  for (const float timeScale : {1.0f, 0.0f}) {
    engine::Time::SetTimeScale(timeScale);
    CanvasHelper::Hide(group);
    CanvasHelper::Show(group, 0.5f, 1.0f);
    EXPECT_EQ(State(), (GroupState{true, 0.0f, false, false})) << timeScale;
    Frames(29);  // 0.97 s: still waiting
    EXPECT_EQ(State(), (GroupState{true, 0.0f, false, false})) << timeScale;
    Frames(7);  // 1.2 s: fading in, touches still pass through
    EXPECT_GT(group.alpha, 0.0f);
    EXPECT_LT(group.alpha, 1.0f);
    EXPECT_FALSE(group.interactable || group.blocksRaycasts);
    Frames(10);  // 1.53 s
    EXPECT_EQ(State(), Shown) << timeScale;
  }
}

TEST_F(CanvasHelperTest, AFadedShowOfAShownGroupKeepsItOpaqueAndSetsTheSwitchesAtTheEnd) {
  group.interactable = false;
  group.blocksRaycasts = false;
  // A 0.3 s fade lasts 9 frames: the loop checks alpha after 0 to 7 of them, and the end state is
  // read after 10.
  CanvasHelper::Show(group, 0.3f, 0.0f);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(group.alpha, 1.0f);
    Frames(1);
  }
  Frames(2);
  EXPECT_EQ(State(), Shown);
}

TEST_F(CanvasHelperTest, AFadedHideTakesTouchesUntilItsEnd) {
  CanvasHelper::Hide(group, 0.5f, 0.3f);
  Frames(8);  // 0.27 s: nothing yet
  EXPECT_EQ(State(), Shown);
  Frames(15);  // 0.77 s: fading, still touchable
  EXPECT_GT(group.alpha, 0.0f);
  EXPECT_LT(group.alpha, 1.0f);
  EXPECT_TRUE(group.interactable && group.blocksRaycasts && group.GetGameObject().ActiveSelf());
  Frames(2);  // 0.83 s
  EXPECT_EQ(State(), Hidden);
}

TEST_F(CanvasHelperTest, ARunningFadedHideUndoesALaterInstantShow) {
  // The fade needs 15 frames. The instant show comes after 6 and does not cancel it, so by frame
  // 17 the group is hidden again.
  CanvasHelper::Hide(group, 0.5f, 0.0f);
  Frames(6);
  CanvasHelper::Show(group);
  EXPECT_EQ(State(), Shown);
  Frames(1);
  EXPECT_LT(group.alpha, 1.0f);  // the fade goes on from where it is
  Frames(10);
  EXPECT_EQ(State(), Hidden);
}

TEST_F(CanvasHelperTest, TwoFadesOnOneGroupEachApplyTheirEnd) {
  CanvasHelper::Hide(group);
  CanvasHelper::Show(group, 0.2f, 0.0f);
  // Runs from 0.6 s to 0.8 s, while the show ends at 0.2 s; frame 9 falls in the gap between them.
  CanvasHelper::Hide(group, 0.2f, 0.6f);
  Frames(9);  // 0.3 s: the show has ended
  EXPECT_EQ(State(), Shown);
  Frames(18);  // 0.9 s: and so has the hide
  EXPECT_EQ(State(), Hidden);
}

}  // namespace
}  // namespace tethline
