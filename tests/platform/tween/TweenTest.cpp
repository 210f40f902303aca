/*
 * Runs tweens inside a real engine and looks at the objects after a counted number of frames. A
 * Tweens call registers a tween with the current engine and returns a handle for options and
 * callbacks; values are written later, while frames run. A tween made between frames counts the
 * next frame's time, but one made by a component during a frame first writes its start value and
 * counts from the frame after. The fixture supplies the engine and one object; the last two tests
 * do without it, because they watch what happens when no engine exists.
 */
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/VectorNear.h"

namespace engine {
namespace {

constexpr float Frame = 1.0f / 30.0f;

// An engine with one object to tween; frames run at 1/30 s.
class TweenTest : public ::testing::Test {
 protected:
  Transform& NewTransform(const char* name = "o") { return engine.ActiveScene().CreateObject(name).GetTransform(); }

  Engine engine;
  // Must stay below engine: members are initialised in order, and this one already creates an
  // object in the engine's scene.
  Transform& box = NewTransform("box");
};

TEST_F(TweenTest, AMoveFollowsItsCurveFromWhereTheObjectIsToTheTarget) {
  struct Case {
    Ease ease;
    int frames;  // of 1/30 s into a 1 s move
  };
  const Case cases[] = {{Ease::Linear, 6},      {Ease::OutQuad, 15}, {Ease::OutSine, 9},
                        {Ease::InOutCubic, 24}, {Ease::OutFlash, 3}, {Ease::OutBack, 20}};
  for (const Case& c : cases) {
    // A new object for each case, as the tween of the case before may still be running on its own.
    Transform& t = NewTransform();
    t.SetPosition({1, 2, 3});
    Tweens::Move(t, {11, -2, 3}, 1.0f).SetEase(c.ease);
    engine.RunFrames(c.frames);
    // Six frames of the linear case give e = 0.2, so the object stands at {3, 1.2, 3}. OutBack at
    // 20 frames is at about 1.09, and the position has to follow it beyond the target.
    const float e = Easing::Evaluate(c.ease, static_cast<float>(c.frames) / 30.0f);
    ExpectNear(t.Position(), {1 + 10 * e, 2 - 4 * e, 3});
  }
}

TEST_F(TweenTest, TheDefaultEaseIsOutQuadAndTheEndValueIsExact) {
  box.SetPosition({0, 0, 0});
  const Vector3 to{0.1f, 0.7f, 1.0f / 3.0f};
  Tweens::Move(box, to, 1.0f);
  engine.RunFrames(15);
  ExpectNear(box.Position(), to * 0.75f);
  engine.RunFrames(15);
  // Compared exactly: thirty float steps of 1/30 s must finish on the target itself, not on an
  // interpolated value close to it.
  EXPECT_EQ(box.Position(), to);
}

TEST_F(TweenTest, EveryShortcutWritesItsValue) {
  Transform& parent = NewTransform("parent");
  // The parent is moved and scaled so that the child's world y differs from its local y.
  parent.SetPosition({0, 10, 0});
  parent.SetLocalScale({2, 2, 2});
  Transform& child = engine.ActiveScene().CreateObject("child", &parent).GetTransform();
  GameObject& ui = engine.ActiveScene().CreateObject("canvas");
  ui.AddComponent<Canvas>();
  GameObject& element = engine.ActiveScene().CreateObject("element", &ui.GetTransform());
  auto& rect = element.AddComponent<RectTransform>();
  auto& group = element.AddComponent<CanvasGroup>();
  auto& image = element.AddComponent<Image>();
  GameObject& label = engine.ActiveScene().CreateObject("label", &ui.GetTransform());
  auto& text = label.AddComponent<Text>();
  float value = 0.0f;

  child.SetPosition({1, 2, 3});
  rect.SetAnchoredPosition({5, 40});
  group.alpha = 0.0f;
  image.fillAmount = 1.0f;
  text.color = Color{1, 0, 0, 1};

  Tweens::MoveY(child, 6.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::Rotate(box, Vector3{0, 90, 0}, 0.5f).SetEase(Ease::Linear);
  Tweens::Scale(box, 3.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::AnchorPosY(rect, -60.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::Fade(group, 1.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::Fade(text, 0.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::FillAmount(image, 0.5f, 0.5f).SetEase(Ease::Linear);
  Tweens::Float(10.0f, 20.0f, 0.5f, [&](float v) { value = v; }).SetEase(Ease::Linear);

  // At 40 % the child's y is 2 + 0.4 * 4 = 3.6, the anchored y is 40 - 0.4 * 100 = 0 and the
  // text's alpha is 1 - 0.4 = 0.6.
  engine.RunFrames(6);                         // 0.2 s: 40 %
  ExpectNear(child.Position(), {1, 3.6f, 3});  // only y moves, in world units under the scaled parent
  EXPECT_NEAR(Quaternion::Angle(box.Rotation(), Quaternion::identity), 36.0f, 1e-2f);
  ExpectNear(box.LocalScale(), {1.8f, 1.8f, 1.8f});
  EXPECT_NEAR(rect.AnchoredPosition().y, 0.0f, 1e-3f);
  EXPECT_NEAR(rect.AnchoredPosition().x, 5.0f, 1e-4f);
  EXPECT_NEAR(group.alpha, 0.4f, 1e-4f);
  EXPECT_NEAR(text.color.a, 0.6f, 1e-4f);
  EXPECT_EQ(text.color.r, 1.0f);
  EXPECT_NEAR(image.fillAmount, 0.8f, 1e-4f);
  EXPECT_NEAR(value, 14.0f, 1e-4f);

  // Nine more frames make 0.5 s, the full duration, so the end values are due and no tween may be
  // left.
  engine.RunFrames(9);
  ExpectNear(child.Position(), {1, 6, 3});
  EXPECT_TRUE(box.Rotation() == Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(box.LocalScale(), (Vector3{3, 3, 3}));
  EXPECT_EQ(rect.AnchoredPosition().y, -60.0f);
  EXPECT_EQ(group.alpha, 1.0f);
  EXPECT_EQ(text.color.a, 0.0f);
  EXPECT_EQ(image.fillAmount, 0.5f);
  EXPECT_EQ(value, 20.0f);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, LocalMoveAndVectorScaleWorkInTheParentsSpace) {
  Transform& parent = NewTransform("parent");
  parent.SetPosition({100, 0, 0});
  Transform& child = engine.ActiveScene().CreateObject("child", &parent).GetTransform();
  Tweens::LocalMove(child, {0, 4, 0}, 0.2f);
  Tweens::Scale(child, Vector3{1, 2, 3}, 0.2f);
  engine.RunFrames(6);
  EXPECT_EQ(child.LocalPosition(), (Vector3{0, 4, 0}));
  ExpectNear(child.Position(), {100, 4, 0});
  EXPECT_EQ(child.LocalScale(), (Vector3{1, 2, 3}));
}

TEST_F(TweenTest, TheDelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
  box.SetPosition({0, 0, 0});
  int updates = 0;
  Tweens::Move(box, {10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnUpdate([&] { ++updates; });
  engine.RunFrames(10);
  EXPECT_EQ(box.Position(), Vector3::zero);
  EXPECT_EQ(updates, 0);
  box.SetPosition({4, 0, 0});  // moved by something else during the delay
  engine.RunFrames(5);         // 0.5 s: the tween starts here, from x = 4
  EXPECT_EQ(updates, 1);
  ExpectNear(box.Position(), {4, 0, 0});
  engine.RunFrames(15);  // half way
  // (4 + 10) / 2 = 7; a start value read when the tween was made would give 5.
  ExpectNear(box.Position(), {7, 0, 0});
  engine.RunFrames(15);
  EXPECT_EQ(box.Position(), (Vector3{10, 0, 0}));
}

TEST_F(TweenTest, RestartLoopsJumpBackToTheStartAndCompleteAfterTheLastLoop) {
  box.SetPosition({0, 0, 0});
  int completions = 0;
  Tweens::Move(box, {3, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
  engine.RunFrames(45);  // 1.5 loops
  ExpectNear(box.Position(), {1.5f, 0, 0});
  engine.RunFrames(30);  // 2.5 loops
  ExpectNear(box.Position(), {1.5f, 0, 0});
  EXPECT_EQ(completions, 0);
  // Frame 90 is exactly three loops. It has to count as the end of the third, at x = 3, and not as
  // the start of a fourth at 0.
  engine.RunFrames(15);
  EXPECT_EQ(box.Position(), (Vector3{3, 0, 0}));
  EXPECT_EQ(completions, 1);
  engine.RunFrames(30);
  EXPECT_EQ(box.Position(), (Vector3{3, 0, 0}));  // stays at the end
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteAndKeepRestarting) {
  box.SetPosition({0, 0, 0});
  bool completed = false;
  const Tween tween =
      Tweens::Move(box, {2, 0, 0}, 2.0f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { completed = true; });
  for (int loop = 0; loop < 5; ++loop) {
    engine.RunFrames(15);  // a quarter into this loop
    ExpectNear(box.Position(), {0.5f, 0, 0});
    engine.RunFrames(45);
  }
  EXPECT_FALSE(completed);
  EXPECT_TRUE(tween.IsActive());
}

TEST_F(TweenTest, YoyoLoopsPlayEveryOtherLoopBackwards) {
  box.SetPosition({0, 0, 0});
  Tweens::Move(box, {4, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  engine.RunFrames(45);
  ExpectNear(box.Position(), {2, 0, 0});
  engine.RunFrames(9);
  // 54 frames are 1.8 loops: 0.8 into the backward one leaves 4 * (1 - 0.8) = 0.8.
  ExpectNear(box.Position(), {0.8f, 0, 0});
  engine.RunFrames(6);
  EXPECT_EQ(box.Position(), Vector3::zero);
}

TEST_F(TweenTest, KillByTargetStopsWithoutCallbacksAndLeavesOthersRunning) {
  Transform& other = NewTransform("other");
  box.SetPosition({0, 0, 0});
  std::vector<std::string> calls;
  Tweens::Move(box, {10, 0, 0}, 1.0f).OnUpdate([&] { calls.push_back("move update"); }).OnComplete([&] {
    calls.push_back("move done");
  });
  Tweens::Scale(box, 2.0f, 1.0f).OnComplete([&] { calls.push_back("scale done"); });
  Tweens::Scale(other, 2.0f, 0.5f).OnComplete([&] { calls.push_back("other done"); });
  engine.RunFrames(6);
  const Vector3 where = box.Position();
  const Vector3 size = box.LocalScale();
  // Drops the updates from before the kill, so that only later calls are compared.
  calls.clear();

  EXPECT_EQ(Tweens::Kill(box), 2);
  EXPECT_EQ(Tweens::Kill(box), 0);
  engine.RunFrames(60);
  EXPECT_EQ(box.Position(), where);
  EXPECT_EQ(box.LocalScale(), size);
  EXPECT_EQ(calls, std::vector<std::string>{"other done"});
  EXPECT_EQ(other.LocalScale(), (Vector3{2, 2, 2}));
}

TEST_F(TweenTest, KillFindsTweensByTheTargetTheyWereGiven) {
  GameObject& hand = engine.ActiveScene().CreateObject("hand");
  auto& rect = hand.AddComponent<RectTransform>();
  int key = 0;
  float value = 0.0f;
  const Tween move = Tweens::Move(hand.GetTransform(), {1, 1, 0}, 1.0f);
  const Tween anchored = Tweens::AnchorPosY(rect, 50.0f, 1.0f);
  // Only the address of key serves as the target; nothing here reads the int.
  const Tween byKey = Tweens::Float(0, 1, 1.0f, [&](float v) { value = v; }).SetTarget(&key);
  const Tween byObject = Tweens::Float(0, 1, 1.0f, [&](float v) { value = v; }).SetTarget(box);

  EXPECT_EQ(Tweens::Kill(&key), 1);
  EXPECT_FALSE(byKey.IsActive());
  EXPECT_TRUE(byObject.IsActive());
  EXPECT_EQ(Tweens::Kill(rect), 2);  // a rect transform stands for its Transform as well
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(anchored.IsActive());
  EXPECT_EQ(Tweens::Kill(box), 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, AKillFromACallbackStopsTheTweensOfThatTarget) {
  box.SetPosition({0, 0, 0});
  int completions = 0;
  Tweens::Move(box, {10, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  // Without a setter the tween is a plain 0.1 s timer. Its callback kills the other tween in the
  // middle of the tween update, in frame 3.
  Tweens::Float(0, 1, 0.1f, nullptr).OnComplete([&] { Tweens::Kill(box); });
  engine.RunFrames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_LT(box.Position().x, 10.0f);
}

TEST_F(TweenTest, UnscaledTweensRunWhileGameTimeStands) {
  GameObject& panel = engine.ActiveScene().CreateObject("panel");
  auto& fading = panel.AddComponent<CanvasGroup>();
  auto& frozen = panel.AddComponent<CanvasGroup>();
  fading.alpha = frozen.alpha = 0.0f;
  bool fadingDone = false, frozenDone = false;
  Time::SetTimeScale(0.0f);
  // Real time needs 15 frames for the delay and 15 for the fade, so frame 15 still shows 0 and
  // frame 30 shows 1.
  Tweens::Fade(fading, 1.0f, 0.5f).SetUpdate(true).SetDelay(0.5f).OnComplete([&] { fadingDone = true; });
  Tweens::Fade(frozen, 1.0f, 0.5f).OnComplete([&] { frozenDone = true; });
  engine.RunFrames(14);
  EXPECT_EQ(fading.alpha, 0.0f);  // still in its delay, which is real time too
  engine.RunFrame();
  EXPECT_NEAR(fading.alpha, 0.0f, 1e-5f);  // starting now
  engine.RunFrames(15);
  EXPECT_EQ(fading.alpha, 1.0f);
  EXPECT_TRUE(fadingDone);
  EXPECT_EQ(frozen.alpha, 0.0f);
  EXPECT_FALSE(frozenDone);
  Time::SetTimeScale(1.0f);
  // The frozen fade spent none of its 0.5 s while time stood, so it needs the full 15 frames now.
  engine.RunFrames(15);
  EXPECT_TRUE(frozenDone);
}

TEST_F(TweenTest, GameTimeTweensFollowTheTimeScale) {
  box.SetPosition({0, 0, 0});
  Tweens::Move(box, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Time::SetTimeScale(0.5f);
  engine.RunFrames(30);
  ExpectNear(box.Position(), {0.5f, 0, 0});
}

TEST_F(TweenTest, TwoTweensOnOneObjectRunSideBySideAndTheNewerWriteWins) {
  box.SetPosition({0, 0, 0});
  Tweens::Move(box, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  engine.RunFrames(15);
  // Starts in the next frame's update, after the older one has written x = 16 / 3 there.
  Tweens::Move(box, {5, 5, 0}, 0.2f).SetEase(Ease::Linear);
  // The newer tween runs from x = 16 / 3 to 5 in six frames, so after three it has written (16 / 3
  // + 5) / 2 = 5 + 1 / 6. The older one writes first in each frame and is overwritten, in y as
  // well.
  engine.RunFrames(3);
  ExpectNear(box.Position(), {5 + 1.0f / 6.0f, 2.5f, 0});
  engine.RunFrames(3);
  EXPECT_EQ(box.Position(), (Vector3{5, 5, 0}));  // the newer one ends here...
  engine.RunFrames(1);
  // The older tween has kept its own time: 22 frames at 1/3 unit each.
  ExpectNear(box.Position(), {22.0f / 3.0f, 0, 0});  // ...and the older one writes again
  engine.RunFrames(8);
  EXPECT_EQ(box.Position(), (Vector3{10, 0, 0}));
}

TEST_F(TweenTest, CallbacksRunInTheOrderTheTweensWereMade) {
  std::vector<std::string> calls;
  Tweens::Float(0, 1, 0.2f, nullptr).OnUpdate([&] { calls.push_back("a update"); }).OnComplete([&] {
    calls.push_back("a done");
  });
  Tweens::Float(0, 1, 0.1f, nullptr).OnComplete([&] { calls.push_back("b done"); });
  Tweens::Float(0, 1, 0.2f, nullptr).OnComplete([&] { calls.push_back("c done"); });
  engine.RunFrames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"a update", "a update", "a update", "b done"}));
  calls.clear();
  engine.RunFrames(3);
  // Frame 6 completes two tweens: a's update comes before its own completion, and c, made last,
  // reports last.
  EXPECT_EQ(calls, (std::vector<std::string>{"a update", "a update", "a update", "a done", "c done"}));
}

TEST_F(TweenTest, PunchScaleSwingsAroundTheStartAndEndsExactlyOnIt) {
  const Vector3 start{1.3f, 0.7f, 1.0f};
  const Vector3 punch{-0.05f, -0.05f, -0.05f};
  box.SetLocalScale(start);
  std::vector<Vector3> seen;
  Tweens::PunchScale(box, punch, 1.2f, 1, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
    seen.push_back(box.LocalScale());
  });
  engine.RunFrames(36);
  // Asserted, as the indices below would otherwise run past the end. Entry i belongs to frame i +
  // 1 of 36, so index 8 is progress 9/36.
  ASSERT_EQ(seen.size(), 36u);
  ExpectNear(seen[8], start + punch);                     // a quarter in: the whole punch
  ExpectNear(seen[17], start);                            // half way: back through the start
  ExpectNear(seen[26], start - punch * (0.25f / 0.75f));  // the decayed swing beyond it
  EXPECT_EQ(box.LocalScale(), start);
}

TEST_F(TweenTest, PunchScaleWithTheDefaultEaseAlsoEndsOnTheStartScale) {
  box.SetLocalScale({0.7f, 0.7f, 0.7f});
  Tweens::PunchScale(box, {0.2f, 0.2f, 0.2f}, 0.4f, 2, 1.0f);
  // The punch takes twelve frames. OutQuad turns the first one's 1/12 into 1 - (11/12)² = 0.16,
  // just past the first peak at 1/8, so most of the 0.2 has been added by now.
  engine.RunFrame();
  EXPECT_GT(box.LocalScale().x, 0.8f);
  engine.RunFrames(11);
  EXPECT_EQ(box.LocalScale(), (Vector3{0.7f, 0.7f, 0.7f}));
}

TEST_F(TweenTest, APathRunsFromTheStartThroughEveryPointAtAnEvenSpeed) {
  box.SetPosition({0, 0, 0});
  const std::vector<Vector3> points{{3, 0, 0}, {3, 4, 0}, {3, 4, 3}};  // 3 + 4 + 3 = 10 units
  // The current position becomes the first point, which makes legs of 3, 4 and 3 units. At 1/3
  // unit per frame, frame 15 is 5 units along: past the first leg and 2 up the second. Giving each
  // leg a third of the time would miss these marks.
  Tweens::Path(box, points, 1.0f, PathType::Linear, 10).SetEase(Ease::Linear).SetLoops(-1);
  struct Mark {
    int frames;  // since the previous mark
    Vector3 expected;
  };
  const Mark marks[] = {{6, {2, 0, 0}}, {3, {3, 0, 0}},   {6, {3, 2, 0}}, {9, {3, 4, 1}},
                        {3, {3, 4, 2}}, {6, {1.0f, 0, 0}}};  // the last one a tenth into the second loop
  for (const Mark& m : marks) {
    engine.RunFrames(m.frames);
    ExpectNear(box.Position(), m.expected, 1e-3f);
  }
}

TEST_F(TweenTest, APathThroughItsOwnStartPointHasNoStandingStart) {
  box.SetPosition({0, 0, 0});
  const std::vector<Vector3> points{{100, 100, 0}, {200, 100, 0}};
  // Made first, so it puts the box on points[0] before the path reads its start in the same
  // update. The path's first leg then has no length. If that leg still took a share of the time,
  // the box would stand at x = 100 after this frame instead of having gone 100 / 30 units.
  Tweens::Move(box, points[0], 0.0f);
  Tweens::Path(box, points, 1.0f).SetEase(Ease::Linear);
  engine.RunFrame();
  ExpectNear(box.Position(), {100 + 100.0f / 30.0f, 100, 0}, 1e-3f);
}

TEST_F(TweenTest, AZeroDurationMoveLandsOnItsFirstUpdateAndCompletes) {
  box.SetPosition({0, 0, 0});
  bool completed = false;
  Tweens::Move(box, {7, 8, 9}, 0.0f).OnComplete([&] { completed = true; });
  EXPECT_EQ(box.Position(), Vector3::zero);  // nothing happens inside the call
  engine.RunFrame();
  EXPECT_EQ(box.Position(), (Vector3{7, 8, 9}));
  EXPECT_TRUE(completed);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Starts a tween inside its first Update, as game code does.
struct Starter : Component {
  std::function<void()> start;
  void Update() override {
    // Empties start before the call, so the tweens are made once although Update runs in each
    // frame.
    if (start) std::exchange(start, nullptr)();
  }
};

TEST_F(TweenTest, ATweenMadeDuringAFrameWritesItsStartThereAndCountsTimeFromTheNextFrame) {
  box.SetPosition({0, 0, 0});
  int updates = 0;
  bool landed = false;
  auto& starter = engine.ActiveScene().CreateObject("starter").AddComponent<Starter>();
  starter.start = [&] {
    Tweens::Move(box, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnUpdate([&] { ++updates; });
    Tweens::Scale(box, 0.7f, 0.0f).OnComplete([&] { landed = true; });
  };
  engine.RunFrame();
  EXPECT_EQ(updates, 1);  // the start value, written in the frame it was made
  EXPECT_EQ(box.Position(), Vector3::zero);
  EXPECT_TRUE(landed);  // duration 0: on the scale before the frame ends
  EXPECT_EQ(box.LocalScale(), (Vector3{0.7f, 0.7f, 0.7f}));
  engine.RunFrames(3);
  // Three counted frames give x = 1. Had the frame of its making counted too, it would be 4 / 3.
  ExpectNear(box.Position(), {1, 0, 0});
  engine.RunFrames(27);
  EXPECT_EQ(box.Position(), (Vector3{10, 0, 0}));
}

TEST_F(TweenTest, TweensMadeInACallbackJoinTheRunningUpdate) {
  box.SetLocalScale({1, 1, 1});
  // No frame follows the third, so the scale made here has to be applied in the update that is
  // already going through its tweens.
  Tweens::Float(0, 1, 0.1f, nullptr).OnComplete([&] { Tweens::Scale(box, 0.0f, 0.0f); });
  engine.RunFrames(3);
  EXPECT_EQ(box.LocalScale(), Vector3::zero);
}

TEST_F(TweenTest, ATweenOnADestroyedObjectIsDroppedQuietly) {
  Transform& doomed = NewTransform("doomed");
  bool called = false;
  Tweens::Move(doomed, {1, 0, 0}, 1.0f).OnComplete([&] { called = true; });
  // Ties a tween that writes through a plain callback to the object; its delay of three frames
  // keeps it unstarted when the object goes.
  Tweens::Float(0, 1, 1.0f, [&](float) { called = true; }).SetTarget(doomed.GetGameObject()).SetDelay(0.1f);
  engine.RunFrame();
  DestroyImmediate(doomed.GetGameObject());
  LogCapture capture;
  engine.RunFrames(40);
  EXPECT_FALSE(called);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(TweenTest, AnExceptionInACallbackIsLoggedAndTheTweenGoesOn) {
  LogCapture capture;
  int updates = 0;
  bool completed = false;
  Tweens::Float(0, 1, 0.1f, [&](float) {
    // Throws in the first of three updates. Completing in frame 3 shows that the error neither
    // stopped the tween nor cost it time.
    if (++updates == 1) throw std::runtime_error("boom");
  }).OnComplete([&] { completed = true; });
  engine.RunFrames(3);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
}

TEST_F(TweenTest, AHandleIgnoresCallsOnceItsTweenHasEnded) {
  box.SetPosition({0, 0, 0});
  const Tween tween = Tweens::Move(box, {1, 0, 0}, 0.1f);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_FLOAT_EQ(tween.Duration(), 0.1f);
  engine.RunFrames(3);
  EXPECT_FALSE(tween.IsActive());
  bool called = false;
  tween.SetLoops(-1).OnComplete([&] { called = true; });  // the slot may hold a newer tween now
  const Tween next = Tweens::Move(box, {2, 0, 0}, 0.1f);
  // The ended handle must not reach the newer tween, even if that one now uses the same slot.
  tween.Kill();
  EXPECT_TRUE(next.IsActive());
  engine.RunFrames(3);
  EXPECT_EQ(box.Position(), (Vector3{2, 0, 0}));
  EXPECT_FALSE(called);
  EXPECT_FALSE(Tween{}.IsActive());
}

TEST(TweenEngineTest, TweensEndWithTheirEngineAndANewEngineStartsClean) {
  // Outlives the first engine, to show that a handle from it stays dead.
  Tween old;
  {
    Engine engine;
    Transform& t = engine.ActiveScene().CreateObject("o").GetTransform();
    old = Tweens::Move(t, {1, 0, 0}, 10.0f);
    engine.RunFrame();
    EXPECT_EQ(Tweens::ActiveCount(), 1);
  }
  EXPECT_EQ(TweenManager::Current(), nullptr);
  // Counting without an engine gives 0, while making a tween without one throws, as the last test
  // shows.
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  Engine engine;
  Transform& t = engine.ActiveScene().CreateObject("o").GetTransform();
  Tweens::Move(t, {1, 0, 0}, 0.1f);
  // Asked once the new engine has a tween of its own, which the old handle must not take for the
  // one it was given.
  EXPECT_FALSE(old.IsActive());
  engine.RunFrames(3);
  EXPECT_EQ(t.Position(), (Vector3{1, 0, 0}));
}

TEST(TweenEngineTest, MakingATweenWithoutAnEngineThrows) {
  EXPECT_THROW(Tweens::Float(0, 1, 1, nullptr), std::logic_error);
}

}  // namespace
}  // namespace engine
