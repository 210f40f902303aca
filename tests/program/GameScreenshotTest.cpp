// Pictures of the real game scene, rendered headless, checked where a person would look: the
// start screen's title reads, and once play starts the board is there and each pin shows its
// rope's colour where it lies.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/HeadlessGlContext.h"
#include "game/HoleRopeCountText.h"
#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "save/GameData.h"
#include "scenes/GameScene.h"
#include "support/GameWorld.h"
#include "support/SaveRecordFile.h"
#include "support/UiFinger.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Luminance() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

class Picture {
 public:
  explicit Picture(const std::filesystem::path& file)
      : _pixels(stbi_load(file.c_str(), &_width, &_height, &_channels, 3), &stbi_image_free) {}
  bool Loaded() const { return _pixels != nullptr; }
  int Width() const { return _width; }
  int Height() const { return _height; }
  // A game screen point (pixels, y up).
  Rgb At(Vector2 point) const {
    const int x = std::clamp(static_cast<int>(point.x), 0, _width - 1);
    const int y = std::clamp(_height - 1 - static_cast<int>(point.y), 0, _height - 1);
    const unsigned char* p = _pixels.get() + (y * _width + x) * 3;
    return {p[0], p[1], p[2]};
  }

 private:
  int _width = 0, _height = 0, _channels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> _pixels;
};

// What the test notes from the running scene while it takes the pictures.
struct Seen {
  Rect title;
  std::vector<Vector2> pins;
  Vector2 openBoard;
  Vector2 offBoard;
};

// Runs of the real game, headless, in a fresh data folder with level files of the test's own.
class GameScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (HeadlessGlContext::Create(HeadlessGlContext::Api::Auto, reason) == nullptr) {
      GTEST_SKIP() << "no headless GL context on this machine (" << reason << ")";
    }
    assets.WriteCatalogue();
  }

  // A headless run of `seconds` on a game screen of `width` x `height`.
  CommandLine Options(int width, int height, float seconds) const {
    CommandLine options;
    options.headless = true;
    options.dataDir = Data();
    options.size = CommandLine::Size{width, height};
    options.seconds = seconds;
    return options;
  }

  // The game scene; the run must end well and log no error.
  static void RunGame(App& app) {
    LogCapture quiet;
    ASSERT_EQ(app.Run([](Engine& engine) {
                tethline::RegisterGameScene(engine);
                engine.LoadScene(tethline::GameSceneBuildIndex);
              }),
              0) << ::testing::PrintToString(quiet.Texts(LogLevel::Error));
  }

  std::filesystem::path Data() const { return folder.Path() / "data"; }

  TempFolder folder;
  tethline::testing::FixtureAssets assets;
};

TEST_F(GameScreenshotTest, TheStartScreenReadsAndThePinsShowTheirColoursOnTheBoard) {
  // Two Blue ropes from one hole (pins to either side of the fan), one target far below.
  assets.WriteLevel("1", tethline::testing::Board({tethline::testing::Source(-1.0f, 3.0f, "1,1"),
                                                    tethline::testing::Target(-1.0f, -3.0f, "1", 2)}));
  App app(Options(540, 960, 3.0f));
  Seen seen;
  app.SetBeforeFrame([&](App& running) {
    const int frame = running.GetEngine().Clock().frameCount;
    if (frame == 15) {
      seen.title = tethline::testing::UiObject("Canvas/StartUI/LevelTitle").GetComponent<RectTransform>()->ScreenRect();
      running.RequestScreenshot(folder.Path() / "start.png");
    } else if (frame == 16) {
      Input::PressPointer(tethline::testing::ScreenCentre(tethline::testing::UiObject("Canvas/StartUI/StartButton")));
    } else if (frame == 17) {
      Input::ReleasePointer(tethline::testing::ScreenCentre(tethline::testing::UiObject("Canvas/StartUI/StartButton")));
    } else if (frame == 45) {
      const Camera* camera = Camera::Main();
      std::vector<tethline::TethlinePoint*> ropes;
      Scene::Active()->FindObjectsOfType(ropes);
      for (const tethline::TethlinePoint* rope : ropes) {
        const Vector3 pin = camera->WorldToScreenPoint(rope->Pin()->GetTransform().Position());
        seen.pins.push_back({pin.x, pin.y});
      }
      const Vector3 open = camera->WorldToScreenPoint({2.4f, 0.0f, 0.5f});
      seen.openBoard = {open.x, open.y};
      const Vector3 off = camera->WorldToScreenPoint({0.0f, 0.0f, 9.0f});  // beyond the far edge
      seen.offBoard = {off.x, off.y};
      running.RequestScreenshot(folder.Path() / "play.png");
      running.GetEngine().RequestQuit();
    }
  });
  RunGame(app);
  if (HasFatalFailure()) return;

  const Picture start(folder.Path() / "start.png");
  ASSERT_TRUE(start.Loaded());
  EXPECT_EQ(start.Width(), 540);
  EXPECT_EQ(start.Height(), 960);
  // The title: ink on a plain ground, strokes covering some but not most of its box.
  ASSERT_GT(seen.title.width, 10.0f);
  int darkest = 255, lightest = 0, samples = 0;
  std::vector<int> levels;
  for (float y = seen.title.y; y < seen.title.y + seen.title.height; y += 2.0f) {
    for (float x = seen.title.x; x < seen.title.x + seen.title.width; x += 2.0f) {
      const int l = start.At({x, y}).Luminance();
      levels.push_back(l);
      darkest = std::min(darkest, l);
      lightest = std::max(lightest, l);
      ++samples;
    }
  }
  EXPECT_GT(lightest - darkest, 120) << "the title stands out from what is behind it";
  const int middle = (lightest + darkest) / 2;
  const auto& ground = start.At({seen.title.x + 1.0f, seen.title.y + 1.0f});  // a corner of the box: no ink
  const bool inkIsDark = ground.Luminance() > middle;
  const auto ink = std::count_if(levels.begin(), levels.end(), [&](int l) { return inkIsDark ? l < middle : l > middle; });
  EXPECT_GT(ink, samples / 50) << "some strokes";
  EXPECT_LT(ink, samples / 2) << "not a filled box";

  const Picture play(folder.Path() / "play.png");
  ASSERT_TRUE(play.Loaded());
  const Rgb board = play.At(seen.openBoard);
  EXPECT_GT(board.Luminance(), 120) << "the light board";
  EXPECT_LT(std::abs(board.r - board.b), 50) << "a grey board";
  const Rgb beyond = play.At(seen.offBoard);
  EXPECT_GT(std::abs(beyond.Luminance() - board.Luminance()) + std::abs(beyond.b - board.b), 30)
      << "the board's edge can be seen";
  ASSERT_EQ(seen.pins.size(), 2u);
  for (const Vector2& pin : seen.pins) {
    const Rgb colour = play.At(pin);
    EXPECT_GT(colour.b, colour.r + 60) << "a Blue pin at " << pin.x << "," << pin.y;
    EXPECT_GT(colour.b, colour.g + 30) << "a Blue pin at " << pin.x << "," << pin.y;
  }
}

// The start screen's veil lies over the whole board: no disc of a hole, no count digit and no
// shadow inside a hole shows through it at more than the veil lets through.
TEST_F(GameScreenshotTest, TheStartScreensVeilCoversTheHolesAndTheirCounts) {
  assets.WriteLevel("1", tethline::testing::Board({tethline::testing::Source(0.0f, 3.0f, "1,4"),
                                                    tethline::testing::Target(-1.5f, -1.0f, "1,4", 2),
                                                    tethline::testing::Target(1.5f, -3.0f, "3")}));
  App app(Options(540, 960, 1.0f));
  std::vector<Rect> looked;  // hole discs and count labels, on the screen
  Color veil;
  app.SetBeforeFrame([&](App& running) {
    if (running.GetEngine().Clock().frameCount != 15) return;
    veil = tethline::testing::Ui<Image>("Canvas/StartUI").color;
    std::vector<tethline::HoleRopeCountText*> labels;
    Scene::Active()->FindObjectsOfType(labels);
    for (const tethline::HoleRopeCountText* label : labels) {
      looked.push_back(label->countText->GetGameObject().GetComponent<RectTransform>()->ScreenRect());
    }
    std::vector<tethline::TargetHole*> holes;
    Scene::Active()->FindObjectsOfType(holes);
    for (const tethline::TargetHole* hole : holes) {
      const Vector3 centre = Camera::Main()->WorldToScreenPoint(hole->GetTransform().Position());
      const Vector3 edge = Camera::Main()->WorldToScreenPoint(hole->GetTransform().Position() + Vector3{0.5f, 0, 0});
      const float r = (edge.x - centre.x) * 0.7f;  // within the coloured disc
      looked.push_back({centre.x - r, centre.y - r, 2 * r, 2 * r});
    }
    running.RequestScreenshot(folder.Path() / "start.png");
    running.GetEngine().RequestQuit();
  });
  RunGame(app);
  if (HasFatalFailure()) return;
  ASSERT_EQ(looked.size(), 4u) << "two count labels and two holes";
  ASSERT_GT(veil.a, 0.5f);

  const Picture start(folder.Path() / "start.png");
  ASSERT_TRUE(start.Loaded());
  // Under a veil of colour v and opacity a, every pixel is v a + (what is under) (1 - a).
  auto veiled = [&](int under, float v) {
    const float low = v * veil.a * 255.0f;
    return under >= low - 3.0f && under <= low + (1.0f - veil.a) * 255.0f + 3.0f;
  };
  for (const Rect& area : looked) {
    int outside = 0, total = 0;
    for (float y = area.y; y < area.y + area.height; y += 1.0f) {
      for (float x = area.x; x < area.x + area.width; x += 1.0f) {
        const Rgb p = start.At({x, y});
        ++total;
        if (!veiled(p.r, veil.r) || !veiled(p.g, veil.g) || !veiled(p.b, veil.b)) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << outside << " of " << total << " pixels at (" << area.x << ", " << area.y
                          << ") show more than the veil lets through";
  }
}

// The box around the pixels of `area` that `ink` picks out (an empty rect when there are none).
template <typename Ink>
Rect InkBox(const Picture& picture, const Rect& area, Ink ink) {
  float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
  for (float y = area.y; y < area.y + area.height; y += 1.0f) {
    for (float x = area.x; x < area.x + area.width; x += 1.0f) {
      if (!ink(picture.At({x, y}))) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1.0f);
      bottom = std::min(bottom, y);
      top = std::max(top, y + 1.0f);
    }
  }
  if (left > right) return {};
  return {left, bottom, right - left, top - bottom};
}

bool Inside(const Rect& inner, const Rect& outer, float slack) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack && inner.y + inner.height <= outer.y + outer.height + slack;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

// After many levels and wins the numbers grow long: the level in the top bar, the money beside
// its coin and the level in the progress circle are drawn smaller and stay in their places.
TEST_F(GameScreenshotTest, LongNumbersStayInsideTheirPlaces) {
  assets.WriteLevel("1", tethline::testing::Board({tethline::testing::Source(-1.0f, 3.0f, "1"),
                                                    tethline::testing::Target(-1.0f, -3.0f, "1")}));
  tethline::GameData record = tethline::GameData::FirstLaunch();
  record.currentLevelNumber = 1233;  // "LEVEL 1234"
  record.currentMoney = 99999;
  ASSERT_TRUE(tethline::testing::StoreSaveRecord(Data(), record));
  App app(Options(1080, 1920, 1.0f));
  Rect title, settingsButton, pill, coin, count, circle, number;
  std::string money;
  app.SetBeforeFrame([&](App& running) {
    if (running.GetEngine().Clock().frameCount != 15) return;
    auto rect = [](const char* path) {
      return tethline::testing::UiObject(path).GetComponent<RectTransform>()->ScreenRect();
    };
    title = rect("Canvas/StartUI/LevelTitle");
    settingsButton = rect("Canvas/StartUI/SettingsButton");
    pill = rect("Canvas/MoneyUI");
    coin = rect("Canvas/MoneyUI/Coin");
    count = rect("Canvas/MoneyUI/Count");
    circle = rect("Canvas/StartUI/Progress/CurrentLevel");
    number = rect("Canvas/StartUI/Progress/CurrentLevel/Number");
    money = tethline::testing::Ui<Text>("Canvas/MoneyUI/Count").text;
    running.RequestScreenshot(folder.Path() / "start.png");
    running.GetEngine().RequestQuit();
  });
  RunGame(app);
  if (HasFatalFailure()) return;
  EXPECT_EQ(money, "99999");

  const Picture start(folder.Path() / "start.png");
  ASSERT_TRUE(start.Loaded());
  auto dark = [](Rgb p) { return p.Luminance() < 100; };
  auto white = [](Rgb p) { return p.Luminance() > 240; };  // brighter than the ring round the circle
  // The title's letters, looked for on the whole bar between the settings button and the money.
  const float barLeft = settingsButton.x + settingsButton.width + 2.0f;
  const Rect bar{barLeft, title.y, pill.x - 2.0f - barLeft, title.height};
  const Rect titleInk = InkBox(start, bar, dark);
  EXPECT_GT(titleInk.width, title.width / 2) << "the title reads";
  EXPECT_TRUE(Inside(titleInk, title, 1.0f)) << Describe(titleInk) << " in " << Describe(title);
  // The money's digits, looked for on the whole pill: none on the coin.
  const Rect countInk = InkBox(start, pill, dark);
  EXPECT_GT(countInk.width, count.width / 2) << "the money reads";
  EXPECT_TRUE(Inside(countInk, count, 1.0f)) << Describe(countInk) << " in " << Describe(count);
  EXPECT_LT(coin.x + coin.width, countInk.x) << "the coin stays clear";
  // The level in the progress circle, looked for across the circle's middle.
  const float r = circle.width / 2.0f;
  const Rect middle{circle.x + 0.05f * r, circle.y + 0.75f * r, 1.9f * r, 0.5f * r};
  const Rect numberInk = InkBox(start, middle, white);
  EXPECT_GT(numberInk.width, number.width / 2) << "the level reads";
  EXPECT_TRUE(Inside(numberInk, number, 1.0f)) << Describe(numberInk) << " in " << Describe(number);
}

}  // namespace
}  // namespace engine
