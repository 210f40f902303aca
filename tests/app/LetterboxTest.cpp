#include "app/Letterbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr int GameWidth = 1080;
constexpr int GameHeight = 1920;

std::string Name(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

TEST(LetterboxTest, FitsTheGameScreenWithBarsOnTheSpareSides) {
  struct Case {
    int windowWidth, windowHeight;
    int x, y, width, height;
  };
  const std::vector<Case> cases = {
      {540, 960, 0, 0, 540, 960},        // the default window: no bars
      {1080, 1920, 0, 0, 1080, 1920},
      {1000, 960, 230, 0, 540, 960},     // wide: bars left and right
      {540, 1200, 0, 120, 540, 960},     // tall: bars above and below
      {1920, 1080, 656, 0, 608, 1080},   // a landscape monitor
      {333, 500, 26, 0, 281, 500},       // rounding to whole units
      {541, 961, 0, 0, 541, 961},        // a unit off: no one-unit bar
  };
  for (const Case& c : cases) {
    const Letterbox box = Letterbox::Fit(c.windowWidth, c.windowHeight, GameWidth, GameHeight);
    const std::string what = Name(c.windowWidth, c.windowHeight);
    EXPECT_EQ(box.x, c.x) << what;
    EXPECT_EQ(box.y, c.y) << what;
    EXPECT_EQ(box.width, c.width) << what;
    EXPECT_EQ(box.height, c.height) << what;
    EXPECT_NEAR(box.height * GameWidth, box.width * GameHeight, GameHeight) << what << ": the aspect is kept";
  }
}

TEST(LetterboxTest, MapsWindowPointsToGamePixelsWithYUp) {
  struct Case {
    int windowWidth, windowHeight;
    Vector2 point;                  // window units, y down
    std::optional<Vector2> game;    // nullopt: on a bar
    Vector2 clamped;
  };
  const std::vector<Case> cases = {
      {540, 960, {0, 0}, Vector2{0, 1920}, {0, 1920}},          // top-left corner of the picture
      {540, 960, {540, 960}, Vector2{1080, 0}, {1080, 0}},      // bottom-right corner
      {540, 960, {270, 480}, Vector2{540, 960}, {540, 960}},    // centre
      {540, 960, {135, 720}, Vector2{270, 480}, {270, 480}},
      {1000, 960, {500, 480}, Vector2{540, 960}, {540, 960}},   // centre of a wide window
      {1000, 960, {230, 0}, Vector2{0, 1920}, {0, 1920}},       // the picture's own corner
      {1000, 960, {100, 480}, std::nullopt, {0, 960}},          // left bar
      {1000, 960, {990, 100}, std::nullopt, {1080, 1720}},      // right bar
      {540, 1200, {270, 50}, std::nullopt, {540, 1920}},        // top bar
      {540, 1200, {400, 1150}, std::nullopt, {800, 0}},         // bottom bar
      {540, 1200, {270, 120}, Vector2{540, 1920}, {540, 1920}}, // the picture's top edge
      {540, 960, {-30, 1000}, std::nullopt, {0, 0}},            // outside the window
  };
  for (const Case& c : cases) {
    const Letterbox box = Letterbox::Fit(c.windowWidth, c.windowHeight, GameWidth, GameHeight);
    const std::string what = Name(c.windowWidth, c.windowHeight) + " at " + std::to_string(c.point.x) + "," +
                             std::to_string(c.point.y);
    const std::optional<Vector2> game = box.ToGame(c.point);
    EXPECT_EQ(box.Contains(c.point), c.game.has_value()) << what;
    ASSERT_EQ(game.has_value(), c.game.has_value()) << what;
    if (game) {
      EXPECT_TRUE(Vector2::Approximately(*game, *c.game, 0.01f)) << what << " gave " << *game;
    }
    EXPECT_TRUE(Vector2::Approximately(box.ToGameClamped(c.point), c.clamped, 0.01f))
        << what << " clamped to " << box.ToGameClamped(c.point);
  }
}

TEST(LetterboxTest, AnEmptyWindowHasNoPicture) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 0}, {0, 960}, {540, -1}}) {
    const Letterbox box = Letterbox::Fit(w, h, GameWidth, GameHeight);
    EXPECT_TRUE(box.Empty()) << Name(w, h);
    EXPECT_FALSE(box.ToGame({0, 0}).has_value()) << Name(w, h);
    EXPECT_EQ(box.ToGameClamped({10, 10}), Vector2::zero) << Name(w, h);
  }
}

TEST(LetterboxTest, GlYCountsFromTheWindowBottom) {
  EXPECT_EQ(Letterbox::Fit(540, 1200, GameWidth, GameHeight).GlY(1200), 120);
  EXPECT_EQ(Letterbox::Fit(540, 1201, GameWidth, GameHeight).GlY(1201), 121);  // the odd unit goes below
}

}  // namespace
}  // namespace engine
