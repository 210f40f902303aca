// The situational hints (a rope touching an obstacle, ropes knocked out by a crossing), the
// stored switch that turns the tutorials off, and replays of a tutorial level, through the real
// game scene with pointer input on boards of the tests' own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/MainStateMachine.h"
#include "game/RopeManager.h"
#include "platform/core/Log.h"
#include "save/DataManager.h"
#include "support/GameWorld.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialProbe.h"

namespace tethline {
namespace {

using engine::Vector2;
using engine::Vector3;
using testing::All;
using testing::Board;
using testing::DistanceToSegment;
using testing::GameWorld;
using testing::GameWorldOptions;
using testing::HandPoint;
using testing::HandShown;
using testing::HintShown;
using testing::HintText;
using testing::ObstacleAt;
using testing::Pickable;
using testing::PinOf;
using testing::ScreenOf;
using testing::Source;
using testing::Target;
using Type = TutorialManager::TutorialType;

constexpr const char* ObstacleText = "Don't touch obstacles!";
constexpr const char* CrossingText = "Ropes can't intersect with each other.";

// The catalogue with `board` at `savedLevel` (and `next` after it), every other level empty;
// play starts at `savedLevel`.
GameWorldOptions BoardAt(int savedLevel, const std::string& board, const std::string& next = Board({}),
                         bool tutorialsClosed = false) {
  GameWorldOptions options;
  options.levels.assign(static_cast<std::size_t>(savedLevel) + 2, Board({}));
  options.levels[static_cast<std::size_t>(savedLevel)] = board;
  options.levels[static_cast<std::size_t>(savedLevel) + 1] = next;
  options.savedLevel = savedLevel;
  options.tutorialsClosed = tutorialsClosed;
  return options;
}

TethlinePoint& RopeOf(ColorType color, int nth = 0) {
  std::vector<TethlinePoint*> found;
  for (TethlinePoint* rope : All<TethlinePoint>()) {
    if (rope->GetRopeColor() == color) found.push_back(rope);
  }
  return *found.at(static_cast<std::size_t>(nth));
}

// What the save record holds as stored, not as the data manager keeps it.
bool Saved(GameWorld& world, const std::string& member) {
  return world.engine.Settings().GetString("GAME_DATA_KEY").find("\"" + member + "\":true") != std::string::npos;
}

bool Won(GameWorld& world) {
  return world.hub->mainStateMachine->GetCurrentState() == MainState::Finish &&
         world.analytics->entries.back().event == engine::AnalyticsEvent::LevelCompleted;
}
bool Lost(GameWorld& world) {
  return world.hub->mainStateMachine->GetCurrentState() == MainState::Finish &&
         world.analytics->entries.back().event == engine::AnalyticsEvent::LevelFailed;
}

// A rope from (0, 3) to a hole at (2.6, -2.5), an obstacle across the middle of the board. A drag
// straight down crosses the obstacle; one out to the right and down to the hole keeps clear of it.
std::string ObstacleBoard(float levelTime = 0) {
  return Board({Source(0, 3, "1"), ObstacleAt(0, 0, 2.0f, 0.6f), Target(2.6f, -2.5f, "1")}, levelTime);
}
void TouchTheObstacle(GameWorld& world, const TethlinePoint& rope) {
  world.Press(PinOf(rope));
  world.DragTo(0, -2.5f, 1.0f);
}
void ConnectClearOfTheObstacle(GameWorld& world, const TethlinePoint& rope, float side = 1.0f) {
  world.Press(PinOf(rope));
  world.DragTo(2.8f * side, 2.0f, 0.6f, 0.2f);
  world.DragTo(2.6f * side, -2.5f, 0.6f);
  world.Release();
}

TEST(TutorialHintsTest, TheObstacleHintComesAtTheFirstTouchAndIsMarkedDoneAfterTheNextWin) {
  engine::LogCapture quiet;
  GameWorld world(BoardAt(7, ObstacleBoard(4.0f), ObstacleBoard()));
  world.Play();
  EXPECT_FALSE(HintShown());

  // Across the obstacle: the hint. Held there the rope is let go, and the time runs out.
  TouchTheObstacle(world, RopeOf(ColorType::Blue));
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(HintText(), ObstacleText);
  EXPECT_EQ(world.hub->tutorialManager->Type(), Type::Obstacle);
  EXPECT_FALSE(HandShown());
  world.Seconds(4.0f);
  world.Release();
  ASSERT_TRUE(Lost(world));
  EXPECT_FALSE(testing::IsUp(testing::OverlayPanel)) << "the level end closes the hint";
  EXPECT_FALSE(Saved(world, "obstacleTutorialEnd")) << "a lost level marks nothing";

  // The replay is won without a touch; that win marks the hint done.
  world.Seconds(3.0f);  // the lose panel fades in
  testing::Tap(world.engine, "Canvas/EndUI/LevelFailedUI/ReplayButton");
  world.Frames(2);
  EXPECT_FALSE(HintShown());
  ConnectClearOfTheObstacle(world, RopeOf(ColorType::Blue));
  ASSERT_TRUE(Won(world));
  EXPECT_TRUE(Saved(world, "obstacleTutorialEnd"));

  // From then on a touch shows nothing.
  world.Seconds(2.0f);  // the win panel's button becomes tappable
  testing::Tap(world.engine, "Canvas/EndUI/LevelCompletedUI/TapToContinueButton");
  world.Play();
  TouchTheObstacle(world, RopeOf(ColorType::Blue));
  ASSERT_TRUE(RopeOf(ColorType::Blue).ObstacleCollided());
  EXPECT_FALSE(HintShown());
  EXPECT_EQ(world.hub->tutorialManager->Type(), Type::None);
  world.Release();
}

TEST(TutorialHintsTest, TheLevelEndTakesAwayAHandShownAfterASituationalHintClosedTheOverlay) {
  engine::LogCapture quiet;
  // Level 2 as the player counts it, with an obstacle across the board and a hole on either side.
  // The step's hand leads to the hole built last, the left one; a rope in either raises the flag.
  GameWorld world(BoardAt(1, Board({Source(0, 3, "1,1"), ObstacleAt(0, 0, 2.0f, 0.6f), Target(2.6f, -2.5f, "1"),
                                    Target(-2.6f, -2.5f, "1")})));
  world.Play();
  std::vector<TethlinePoint*> ropes = All<TethlinePoint>();
  ASSERT_EQ(ropes.size(), 2u);
  TethlinePoint& first = Pickable(*ropes[0]->Pin()) ? *ropes[0] : *ropes[1];
  TethlinePoint& second = &first == ropes[0] ? *ropes[1] : *ropes[0];

  // The first rope touches the obstacle: its hint replaces the step's text. Then it is taken
  // round, clear of it, into the right hole, which closes the obstacle hint: the type is None.
  TouchTheObstacle(world, first);
  EXPECT_EQ(HintText(), ObstacleText);
  world.Release();
  world.Seconds(0.5f);
  ConnectClearOfTheObstacle(world, first);
  ASSERT_TRUE(first.IsTargeted());
  EXPECT_EQ(world.hub->tutorialManager->Type(), Type::None);
  EXPECT_FALSE(testing::IsUp(testing::OverlayPanel));

  // The step's second hand comes all the same, with the type still None.
  world.Seconds(TutorialManager::PollSeconds);
  EXPECT_EQ(world.hub->tutorialManager->Type(), Type::None);
  EXPECT_TRUE(HandShown());

  ConnectClearOfTheObstacle(world, second, -1.0f);
  ASSERT_TRUE(Won(world));
  EXPECT_FALSE(HandShown());
  EXPECT_FALSE(testing::IsUp(testing::OverlayPanel));
}

TEST(TutorialHintsTest, TheCrossingHintShowsForThreeSecondsUpToLevelTenOnly) {
  // Blue goes straight down on the left; green crosses over it from the right into its own hole,
  // and its drop knocks blue out. A third rope keeps the level from being won.
  const std::string board = Board({Source(-1.0f, 3, "1"), Source(1.6f, 3, "2"), Target(-1.0f, -2.5f, "1"),
                                   Target(-2.6f, -0.5f, "2"), Source(2.6f, -4.5f, "3")});
  for (const int savedLevel : {9, 10}) {
    SCOPED_TRACE("saved level " + std::to_string(savedLevel));
    const bool shows = savedLevel < TutorialManager::CrossingHintLevels;
    engine::LogCapture quiet;
    GameWorld world(BoardAt(savedLevel, board));
    world.Play();
    TethlinePoint& blue = RopeOf(ColorType::Blue);
    TethlinePoint& green = RopeOf(ColorType::Green);
    world.Move(PinOf(blue), -1.0f, -2.5f);
    world.Seconds(1.2f);
    world.Press(PinOf(green));
    world.DragTo(-2.6f, -0.5f, 1.0f, 0.6f);
    world.Release();
    ASSERT_FALSE(blue.IsTargeted()) << "knocked out";

    EXPECT_EQ(world.hub->tutorialManager->Type(), Type::RopeRopeCutting);
    EXPECT_EQ(HintShown(), shows);
    if (shows) {
      EXPECT_EQ(HintText(), CrossingText);
    }
    EXPECT_EQ(Saved(world, "ropeRopeCuttingTutorialEnd"), shows);
    world.Seconds(TutorialManager::CrossingHintSeconds - 0.2f);
    EXPECT_EQ(HintShown(), shows);
    world.Seconds(0.4f);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(world.hub->tutorialManager->Type(), shows ? Type::None : Type::RopeRopeCutting);
  }
}

TEST(TutorialHintsTest, ARestartRightAfterAKnockOutKeepsTheLevelsOwnHint) {
  // The crossing board of the test above, as the first level: its hand glides from a pin to a hole.
  const std::string board = Board({Source(-1.0f, 3, "1"), Source(1.6f, 3, "2"), Target(-1.0f, -2.5f, "1"),
                                   Target(-2.6f, -0.5f, "2"), Source(2.6f, -4.5f, "3")});
  engine::LogCapture quiet;
  GameWorld world(BoardAt(0, board));
  world.Play();
  ASSERT_EQ(world.hub->tutorialManager->Type(), Type::PinSnap);
  world.Move(PinOf(RopeOf(ColorType::Blue)), -1.0f, -2.5f);
  world.Seconds(1.2f);
  world.Press(PinOf(RopeOf(ColorType::Green)));
  world.DragTo(-2.6f, -0.5f, 1.0f, 0.6f);
  world.Release();
  ASSERT_FALSE(RopeOf(ColorType::Blue).IsTargeted()) << "knocked out";
  ASSERT_EQ(HintText(), CrossingText);

  // Half a second into the crossing hint, the player starts the level over.
  world.Seconds(0.5f);
  testing::Tap(world.engine, "Canvas/InGameUI/RestartButton");
  for (const float after : {0.1f, 2.5f, 1.0f}) {  // to 0.1 s, 2.6 s and 3.6 s after the restart
    world.Seconds(after);
    EXPECT_EQ(world.hub->tutorialManager->Type(), Type::PinSnap);
    EXPECT_TRUE(HandShown());
    EXPECT_FALSE(HintShown());
  }
}

TEST(TutorialHintsTest, TutorialCloseOneTurnsEveryHintAndLockOff) {
  for (const int savedLevel : {0, 1, 2, 4, 6, 12, 17}) {
    SCOPED_TRACE("saved level " + std::to_string(savedLevel));
    engine::LogCapture quiet;
    GameWorldOptions options;
    options.levels = testing::ShippedLevels();
    options.savedLevel = savedLevel;
    options.tutorialsClosed = true;
    GameWorld world(options);
    world.Play();
    world.Seconds(1.0f);
    EXPECT_FALSE(testing::IsUp(testing::OverlayPanel));
    EXPECT_EQ(world.hub->tutorialManager->Type(), Type::None);
    for (TethlinePoint* rope : All<TethlinePoint>()) EXPECT_TRUE(Pickable(*rope->Pin()));
  }
  engine::LogCapture quiet;
  GameWorld world(BoardAt(7, ObstacleBoard(), Board({}), true));
  world.Play();
  TouchTheObstacle(world, RopeOf(ColorType::Blue));
  ASSERT_TRUE(RopeOf(ColorType::Blue).ObstacleCollided());
  EXPECT_FALSE(testing::IsUp(testing::OverlayPanel));
  EXPECT_EQ(world.hub->tutorialManager->Type(), Type::None);
  world.Release();
}

TEST(TutorialHintsTest, AReplayOfATutorialLevelTeachesAgain) {
  enum class Replay { RestartButton, LossThenReplay };
  for (const Replay replay : {Replay::RestartButton, Replay::LossThenReplay}) {
    SCOPED_TRACE(replay == Replay::RestartButton ? "restart button" : "loss, then replay");
    engine::LogCapture quiet;
    // Level 2 as the player counts it, with a countdown so that it can be lost.
    GameWorld world(BoardAt(1, Board({Source(0, 3, "1,1"), Target(0, -2.5f, "1", 2)}, 5.0f)));
    world.Play();
    for (int play = 0; play < 2; ++play) {
      SCOPED_TRACE("play " + std::to_string(play + 1));
      std::vector<TethlinePoint*> ropes = All<TethlinePoint>();
      ASSERT_EQ(ropes.size(), 2u);
      ASSERT_NE(Pickable(*ropes[0]->Pin()), Pickable(*ropes[1]->Pin())) << "one pin waits";
      TethlinePoint& first = Pickable(*ropes[0]->Pin()) ? *ropes[0] : *ropes[1];
      TethlinePoint& second = &first == ropes[0] ? *ropes[1] : *ropes[0];
      const Vector2 hole = ScreenOf(All<TargetHole>()[0]->GetGameObject());
      EXPECT_EQ(world.hub->tutorialManager->Type(), Type::PinSnapTwoRopeOneTarget);
      EXPECT_TRUE(HandShown());
      EXPECT_LT(DistanceToSegment(HandPoint(), ScreenOf(*first.Pin()), hole), 0.5f);
      EXPECT_EQ(HintText(), "Some targets can take more than one rope.");

      world.Move(PinOf(first), 0, -2.5f);
      world.Seconds(TutorialManager::PollSeconds);
      EXPECT_TRUE(Pickable(*second.Pin()));
      EXPECT_LT(DistanceToSegment(HandPoint(), ScreenOf(*second.Pin()), hole), 0.5f);
      if (play == 1) break;

      if (replay == Replay::RestartButton) {
        // The overlay lies over the panel and takes no touch: the button is pressed through it.
        testing::Tap(world.engine, "Canvas/InGameUI/RestartButton");
      } else {
        world.Seconds(5.0f);
        ASSERT_TRUE(Lost(world));
        world.Seconds(3.0f);
        testing::Tap(world.engine, "Canvas/EndUI/LevelFailedUI/ReplayButton");
      }
      world.Frames(2);
    }
  }
}

}  // namespace
}  // namespace tethline
