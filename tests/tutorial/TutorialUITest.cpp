// The tutorial overlay of the real game scene driven directly: which hints leave the hand and the
// text shown, how the hand moves, and where the overlay sits among the panels and on the screen.
#include "tutorial/TutorialUI.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/GameWorld.h"
#include "tutorial/TutorialProbe.h"

namespace tethline {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using testing::DistanceToSegment;
using testing::GameWorld;
using testing::HandPoint;
using testing::HandShown;
using testing::HintShown;
using testing::HintText;
using testing::Overlay;
using testing::ScreenOf;

// The scene with tutorials off (the manager leaves the overlay alone) and four marks on the board.
class TutorialUITest : public ::testing::Test {
 protected:
  // Both `world` and `marks` are built before this body runs, so the marks go into the scene that
  // `world` has set up. Marks 0 and 2 lie on the far side of the board (z = 3), 1 and 3 on the
  // near side, which gives two separate glides: 0 to 1 and 2 to 3.
  TutorialUITest() {
    const Vector3 places[] = {{-2.0f, 0, 3.0f}, {1.5f, 0, -2.5f}, {2.0f, 0, 3.0f}, {-1.5f, 0, -2.0f}};
    for (const Vector3& place : places) {
      GameObject& mark = engine::Scene::Active()->CreateObject("Mark");
      mark.GetTransform().SetPosition(place);
      marks.push_back(&mark);
    }
  }

  // Declared ahead of `world`, so it is built first and destroyed last and spans the scene's whole
  // life. `marks` holds plain pointers and owns nothing.
  engine::LogCapture quiet;
  GameWorld world;
  std::vector<GameObject*> marks;
};

TEST_F(TutorialUITest, EachHintShowsItsPartAndLeavesTheOtherAsItWas) {
  enum Op { Glide, Path, Say, Close, GlideToNothing };
  const struct Case {
    std::vector<Op> ops;
    bool hand, text;
  } cases[] = {
      {{Glide, Say}, true, true},   {{Say, Glide}, true, true},          {{Path, Say}, true, true},
      {{Say}, false, true},         {{Glide}, true, false},              {{Glide, Say, Close}, false, false},
      {{Say, Close, Glide}, true, false}, {{Say, Close, Path}, true, false}, {{GlideToNothing}, false, false},
      {{Say, GlideToNothing}, false, true},
  };
  for (const Case& c : cases) {
    // All cases share one scene, so each starts from a closed overlay. Without this, the text of
    // one case would still be up in the next.
    Overlay().CloseTutorial();
    for (Op op : c.ops) {
      switch (op) {
        case Glide: Overlay().SetTapAndHoldTutorial(marks[0], marks[1]); break;
        case Path: Overlay().SetMultiPointTapAndHoldTutorial(std::vector<GameObject*>{marks[0], marks[2], marks[1]}); break;
        case Say: Overlay().SetTextTutorial("Some ropes can need 2 connections."); break;
        case Close: Overlay().CloseTutorial(); break;
        // A missing end point must start no hand, yet must not take away a text that is already
        // up: Say then GlideToNothing expects hand false, text true.
        case GlideToNothing: Overlay().SetTapAndHoldTutorial(marks[0], nullptr); break;
      }
    }
    world.Frames(3);
    const std::string at = "case " + std::to_string(&c - cases);
    EXPECT_EQ(HandShown(), c.hand) << at;
    EXPECT_EQ(HintShown(), c.text) << at;
    if (c.text) {
      EXPECT_EQ(HintText(), "Some ropes can need 2 connections.") << at;
    }
    // The panel is up exactly when at least one of its two parts is.
    EXPECT_EQ(testing::IsUp(testing::OverlayPanel), c.hand || c.text) << at;
  }
}

TEST_F(TutorialUITest, ASecondGlideReplacesTheFirstAndAClosedHandStaysStill) {
  Overlay().SetTapAndHoldTutorial(marks[0], marks[1]);
  world.Frames(10);
  // Counted while the first glide runs. Were that glide left alive, the second call would raise
  // the number and the equality below would fail.
  const int running = engine::Tweens::ActiveCount();
  Overlay().SetTapAndHoldTutorial(marks[2], marks[3]);
  EXPECT_EQ(engine::Tweens::ActiveCount(), running) << "the first glide is stopped, not left running under it";
  const Vector2 from = ScreenOf(*marks[2]), to = ScreenOf(*marks[3]);
  // Compared before any frame has run, so the call itself has to place the hand on the new start.
  EXPECT_EQ(HandPoint(), from);
  // At 30 frames a second 75 frames are 2.5 s, longer than one two-second glide, so the jump back
  // to the start is checked too.
  for (int frame = 0; frame < 75; ++frame) {
    world.Frames(1);
    ASSERT_LT(DistanceToSegment(HandPoint(), from, to), 0.5f) << "frame " << frame;
  }
  Overlay().CloseTutorial();
  const Vector2 stopped = HandPoint();
  world.Frames(20);
  EXPECT_EQ(HandPoint(), stopped);
  EXPECT_FALSE(HandShown());
}

TEST_F(TutorialUITest, TheHandsPointsAreTakenWhenTheHintIsSet) {
  Overlay().SetTapAndHoldTutorial(marks[0], marks[1]);
  // Both screen points are read before the mark moves. A hand that followed the mark would leave
  // this old segment.
  const Vector2 from = ScreenOf(*marks[0]), to = ScreenOf(*marks[1]);
  marks[1]->GetTransform().SetPosition({3.0f, 0, 4.0f});
  float farthest = 0.0f;
  // One frame short of the 60 that a two-second glide takes, so the hand comes close to the end
  // without jumping back.
  for (int frame = 0; frame < 59; ++frame) {
    world.Frames(1);
    ASSERT_LT(DistanceToSegment(HandPoint(), from, to), 0.5f) << "frame " << frame;
    farthest = std::max(farthest, Vector2::Distance(HandPoint(), from));
  }
  EXPECT_GT(farthest, 0.97f * Vector2::Distance(from, to));
}

TEST_F(TutorialUITest, EveryShowPutsTheOverlayAboveTheOtherPanels) {
  engine::Transform& overlay = Overlay().GetTransform();
  engine::Transform& canvas = *overlay.Parent();
  for (int round = 0; round < 2; ++round) {
    // Sent to the bottom in each round, so that only the call under test can have brought it to
    // the top.
    overlay.SetAsFirstSibling();
    if (round == 0) {
      Overlay().SetTextTutorial("Don't touch obstacles!");
    } else {
      Overlay().SetTapAndHoldTutorial(marks[0], marks[1]);  // shown already: it rises again
    }
    EXPECT_EQ(overlay.GetSiblingIndex(), canvas.ChildCount() - 1) << "round " << round;
    EXPECT_TRUE(testing::IsFullyShown(testing::OverlayPanel)) << "round " << round;
  }
}

TEST_F(TutorialUITest, ALongHintTakesTwoLinesAtFullSizeAndOnlyALongerOneShrinks) {
  auto& label = testing::Ui<engine::Text>(testing::HintTextPath);
  // Read before any hint is set, as the size the shrunk text is measured against.
  const float full = label.fontSize;
  const struct {
    const char* text;
    bool wrap;
    bool shrunk;
  } cases[] = {
      {"Don't touch obstacles!", false, false},
      {"Ropes can only connect to same color targets.", true, false},
      {"A hint far too long for two lines of the card: it goes on and on, and on again, until even a "
       "small font has trouble keeping it in.",
       true, true},
      {"Ropes can't intersect with each other.", true, false},
  };
  // The order matters: the last text follows the one that shrinks, so it also proves that the font
  // returns to full size.
  for (const auto& c : cases) {
    Overlay().SetTextTutorial(c.text);
    EXPECT_EQ(label.wrap, c.wrap) << c.text;
    EXPECT_EQ(label.fontSize < full, c.shrunk) << c.text;
  }
}

TEST_F(TutorialUITest, TheHintCardStaysOnTheScreenAndClearOfTheInGamePanelAtEveryPortraitSize) {
  Overlay().SetTextTutorial("You can cut a rope by dragging your finger across it.");
  const char* inGame[] = {"Canvas/InGameUI/RestartButton", "Canvas/InGameUI/LevelLabel",
                          "Canvas/InGameUI/TimerSection", "Canvas/MoneyUI"};
  const struct {
    int width, height;
  } sizes[] = {{1080, 1920}, {1080, 2340}, {1080, 1440}, {1440, 2560}};
  for (const auto& size : sizes) {
    // The screen size is global state. The text is not set again, so the card has to follow each
    // new size by itself, with one frame to do it.
    engine::Screen::SetSize(size.width, size.height);
    world.Frames(1);
    const engine::Rect card = testing::UiObject(testing::HintCardPath).GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Rect screen{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
    EXPECT_TRUE(screen.Contains(card.Min()) && screen.Contains(card.Max())) << size.width << "x" << size.height;
    for (const char* path : inGame) {
      const engine::Rect other = testing::UiObject(path).GetComponent<engine::RectTransform>()->ScreenRect();
      // The comparisons are strict, so rectangles that merely share an edge do not overlap: a card
      // ending at y = 200 is clear of a panel starting at 200.
      const bool overlap = card.x < other.x + other.width && other.x < card.x + card.width &&
                           card.y < other.y + other.height && other.y < card.y + card.height;
      EXPECT_FALSE(overlap) << size.width << "x" << size.height << " " << path;
    }
  }
  // Puts the shared size back for the tests that run later in this process.
  engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
}

}  // namespace
}  // namespace tethline
