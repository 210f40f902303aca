/*
 * Renders a small scene off screen and judges the picture by sampling pixels at places worked out
 * from the scene itself. The fixture builds camera, box and ball once per test; Draw adds the rope
 * and the label, renders and captures into the shared picture, which the checks then read through
 * screen or projected world positions. Colours are compared loosely where light and shadow act on
 * them and tightly where a flat colour is expected. The whole set runs once for each GL flavour
 * and skips those the machine cannot provide.
 */
#include "app/GameView.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/HeadlessGlContext.h"
#include "app/Painter2D.h"
#include "app/SceneRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TempFolder.h"

namespace engine {

// Test names in the listings: "DesktopGl" and "Gles".
static void PrintTo(HeadlessGlContext::Api api, std::ostream* out) {
  *out << (api == HeadlessGlContext::Api::Gles ? "Gles" : "DesktopGl");
}

namespace {

constexpr Color Background{0.16f, 0.22f, 0.32f, 1.0f};
constexpr Color LabelColor{1.0f, 0.85f, 0.2f, 1.0f};

bool Reddish(Color c) { return c.r > 0.5f && c.g < 0.3f && c.b < 0.3f; }
bool Bluish(Color c) { return c.b > 0.5f && c.r < 0.3f && c.g < 0.45f; }
bool Greenish(Color c) { return c.g > 0.45f && c.r < 0.35f && c.b < 0.35f; }
float Brightness(Color c) { return (c.r + c.g + c.b) / 3.0f; }
// Compares channel by channel and ignores alpha.
bool Near(Color a, Color b, float tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
std::string Describe(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A board seen from above and in front, as a level is: a red box, a blue ball, a green rope lying
// on the board and a label at the top of the screen. Every API the machine offers is tried.
class GameViewTest : public ::testing::TestWithParam<HeadlessGlContext::Api> {
 protected:
  // The screen size is global and one test changes it, so each test puts the default back for the
  // next.
  ~GameViewTest() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }

  void SetUp() override {
    std::string reason;
    _context = HeadlessGlContext::Create(GetParam(), reason);
    // A missing context is the machine's affair and skips the test; a view that cannot be made on
    // a working context is a failure. Either one ends the set-up, and the test body is not run.
    if (!_context) GTEST_SKIP() << "no headless GL context on this machine (" << reason << ")";
    _view = GameView::Create(*_context, reason);
    ASSERT_NE(_view, nullptr) << reason;

    Scene& scene = engine.ActiveScene();
    GameObject& cameraObject = scene.CreateObject("camera");
    // From 16 units up and 7.5 back, tilted down by 64 degrees, the line of sight meets the board
    // near z = 0.3 (-7.5 + 16 / tan 64), which is about the middle of the objects.
    cameraObject.GetTransform().SetPosition({0.0f, 16.0f, -7.5f});
    cameraObject.GetTransform().SetEulerAngles({64.0f, 0.0f, 0.0f});
    camera = &cameraObject.AddComponent<Camera>();
    camera->backgroundColor = Background;

    GameObject& box = scene.CreateObject("box");
    box.GetTransform().SetPosition(boxCentre);
    box.GetTransform().SetLocalScale({1.5f, 1.0f, 1.5f});
    box.AddComponent<Renderer>(MeshKind::Box, Material::Create("red", Color{0.85f, 0.12f, 0.1f, 1.0f}));

    GameObject& ball = scene.CreateObject("ball");
    ball.GetTransform().SetPosition(ballCentre);
    ball.GetTransform().SetLocalScale({1.2f, 1.2f, 1.2f});
    ball.AddComponent<Renderer>(MeshKind::Sphere, Material::Create("blue", Color{0.15f, 0.3f, 0.9f, 1.0f}));
    engine.RunFrame();
  }

  // The rope and the label are handed to the view again for each picture, so a test may call this
  // as often as it needs. It must come before any look at picture or label.
  void Draw() {
    _view->Scene().DrawRopeTube(rope, RopeRadius, Color{0.1f, 0.75f, 0.25f, 1.0f});
    TextStyle style;
    style.size = 110.0f;
    style.color = LabelColor;
    style.weight = FontWeight::Bold;
    label = _view->Painter().DrawText("Level 12", labelAnchor, style);
    ASSERT_TRUE(_view->Render());
    _view->Capture(picture);
  }

  GameView& View() { return *_view; }

  // Samples the pixel where a world point lands. Both the projection and Picture::At count y from
  // the bottom of the screen, so no flip is needed. The point must be on a surface the camera
  // sees, or the pixel belongs to whatever is in front of it.
  Color AtWorld(Vector3 world) const {
    const Vector3 screen = camera->WorldToScreenPoint(world);
    return picture.At(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }

  static constexpr float RopeRadius = 0.18f;
  Engine engine;
  Camera* camera = nullptr;
  // The centres are half an object's height above the board: 0.5 for the box scaled to 1 and 0.6
  // for the ball scaled to 1.2.
  const Vector3 boxCentre{-2.0f, 0.5f, 2.5f};
  const Vector3 ballCentre{2.2f, 0.6f, 2.0f};
  // Each point is one radius above the board, so the tube rests on it.
  const std::vector<Vector3> rope{{-3.5f, RopeRadius, -3.0f}, {-1.5f, RopeRadius, -1.0f}, {0.5f, RopeRadius, -3.5f},
                                  {2.5f, RopeRadius, -2.0f}, {3.5f, RopeRadius, -4.5f}};
  const Vector2 labelAnchor{540.0f, 1800.0f};
  TextBox label;
  Picture picture;

 private:
  std::unique_ptr<HeadlessGlContext> _context;  // declared first: outlives the view
  std::unique_ptr<GameView> _view;
};

TEST_P(GameViewTest, TheScreenshotShowsBoardObjectsRopeAndLabel) {
  Draw();
  ASSERT_EQ(picture.width, Screen::Width());
  ASSERT_EQ(picture.height, Screen::Height());

  // Beyond the far edge of the board: the camera's background.
  EXPECT_TRUE(Near(picture.At(20, Screen::Height() - 20), Background, 0.02f))
      << Describe(picture.At(20, Screen::Height() - 20));
  // Open board: a light, neutral surface.
  const Color board = AtWorld({0.0f, 0.0f, 5.5f});
  EXPECT_GT(Brightness(board), 0.7f) << Describe(board);
  EXPECT_LT(std::abs(board.r - board.b), 0.15f) << Describe(board);

  // The tops are sampled, not the centres, because they are the surfaces that face the camera.
  const Color boxTop = AtWorld(boxCentre + Vector3{0.0f, 0.5f, 0.0f});
  const Color ballTop = AtWorld(ballCentre + Vector3{0.0f, 0.6f, 0.0f});
  EXPECT_TRUE(Reddish(boxTop)) << Describe(boxTop);
  EXPECT_TRUE(Bluish(ballTop)) << Describe(ballTop);
  // Adding another radius moves from the rope's axis to the top of the tube.
  for (const Vector3& point : rope) {
    EXPECT_TRUE(Greenish(AtWorld(point + Vector3{0.0f, RopeRadius, 0.0f})))
        << "rope point " << point.x << ", " << point.z << ": " << Describe(AtWorld(point + Vector3{0, RopeRadius, 0}));
  }
  // Between two rope points the tube bends through the smoothed path, not off into the board.
  EXPECT_TRUE(Greenish(AtWorld(Vector3::Lerp(rope[1], rope[2], 0.5f) + Vector3{0.0f, RopeRadius, 0.0f})));

  // The light comes from the upper left: the box's shadow lies on the board to its lower right.
  const Color shaded = AtWorld(boxCentre + Vector3{0.95f, -0.5f, -0.95f});
  EXPECT_LT(Brightness(shaded), Brightness(board) * 0.85f)
      << "shadow " << Describe(shaded) << " board " << Describe(board);
  // The same on the opposite side, 0.45 past the edge, where the board must keep its brightness.
  const Color lit = AtWorld(boxCentre + Vector3{-1.2f, -0.5f, 1.2f});
  EXPECT_GT(Brightness(lit), Brightness(board) * 0.9f) << "the side toward the light is lit " << Describe(lit);

  // The label: some of its box in its colour, and not all of it.
  int inked = 0;
  int total = 0;
  for (int y = static_cast<int>(label.min.y); y < static_cast<int>(label.max.y); ++y) {
    for (int x = static_cast<int>(label.min.x); x < static_cast<int>(label.max.x); ++x) {
      ++total;
      if (Near(picture.At(x, y), LabelColor, 0.1f)) ++inked;
    }
  }
  EXPECT_GT(label.max.x - label.min.x, 300.0f);
  EXPECT_GT(inked, total / 10) << inked << " of " << total;
  EXPECT_LT(inked, total * 7 / 10) << inked << " of " << total;
}

TEST_P(GameViewTest, ParticlesShowAsSquaresOfTheirColourInFrontOfTheScene) {
  GameObject& emitter = engine.ActiveScene().CreateObject("confetti");
  emitter.GetTransform().SetPosition(ballCentre + Vector3{0.0f, 3.0f, 0.0f});  // over the ball
  ParticleSystem& particles = emitter.AddComponent<ParticleSystem>();
  // With no speed and a fixed size the particles stay at the emitter, so the place to sample is
  // known.
  particles.startSpeed = {0.0f, 0.0f};
  particles.startSize = {1.0f, 1.0f};
  particles.startColors = {Color{1.0f, 0.1f, 0.9f, 1.0f}};
  // One burst of three at time 0 and no steady rate give exactly three particles after the short
  // Simulate step.
  particles.bursts = {{0.0f, 3}};
  particles.rateOverTime = 0.0f;
  particles.simulationSpace = ParticleSimulationSpace::World;
  particles.Play();
  particles.Simulate(0.01f);
  ASSERT_EQ(particles.ParticleCount(), 3);
  Draw();
  const Color seen = AtWorld(ballCentre + Vector3{0.0f, 3.0f, 0.0f});
  EXPECT_TRUE(seen.r > 0.6f && seen.g < 0.3f && seen.b > 0.5f) << Describe(seen);
  // The ball lies three units below squares one unit wide, so it must still show in its own
  // colour.
  const Color aside = AtWorld(ballCentre);
  EXPECT_TRUE(Bluish(aside)) << "the ball a square's width away: " << Describe(aside);

  // The same spot without particles: the colour seen before must have come from them and not from
  // the scene.
  particles.Clear();
  Draw();
  const Color after = AtWorld(ballCentre + Vector3{0.0f, 3.0f, 0.0f});
  EXPECT_FALSE(after.r > 0.6f && after.g < 0.3f && after.b > 0.5f) << "cleared, nothing is left: " << Describe(after);
}

TEST_P(GameViewTest, TheWrittenPngHoldsThePicture) {
  Draw();
  TempFolder folder;
  // The shots folder does not exist yet, so writing the file has to create it.
  const std::filesystem::path file = folder / "shots/view.png";
  ASSERT_TRUE(picture.WritePng(file));
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(file.c_str(), &width, &height, &channels, 3),
                                                         &stbi_image_free);
  ASSERT_NE(pixels, nullptr) << file;
  ASSERT_EQ(width, picture.width);
  ASSERT_EQ(height, picture.height);
  // PNG is lossless, so the bytes must match exactly. stb returns the top row first, and the
  // picture's own buffer has to be in that order too.
  EXPECT_EQ(std::vector<unsigned char>(pixels.get(), pixels.get() + width * height * 3), picture.rgb);
}

TEST_P(GameViewTest, TheScreenFollowsTheGameScreenSize) {
  // A smaller screen of the same 9:16 shape. The box is found through the camera again, so this
  // also checks that projection and picture agree on the new size.
  Screen::SetSize(270, 480);
  Draw();
  EXPECT_EQ(picture.width, 270);
  EXPECT_EQ(picture.height, 480);
  EXPECT_TRUE(Reddish(AtWorld(boxCentre + Vector3{0.0f, 0.5f, 0.0f})));
}

TEST_P(GameViewTest, CanvasesDrawTheirPanelsShapesTextAndDiscs) {
  Draw();
  // A copy of the picture without any canvas, used below to tell what lies under the panel and
  // which pixels must not change.
  const Picture before = picture;

  Scene& scene = engine.ActiveScene();
  GameObject& canvasObject = scene.CreateObject("canvas");
  canvasObject.AddComponent<Canvas>();
  // Positions are offsets from the parent's middle: on a 1080 x 1920 screen {0, -600} puts the
  // panel's centre at 540, 960 - 600 = 360.
  auto element = [&](const char* name, Transform& parent, Vector2 position, Vector2 size) -> GameObject& {
    GameObject& object = scene.CreateObject(name, &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
  };
  // A half-transparent white panel low on the screen (centre 540, 360) with a black label on it.
  GameObject& panel = element("panel", canvasObject.GetTransform(), {0, -600}, {800, 300});
  auto& panelImage = panel.AddComponent<Image>();
  panelImage.sprite = "RoundedRect";
  panelImage.color = Color{1, 1, 1, 0.5f};
  auto& label = element("label", panel.GetTransform(), {0, 0}, {700, 200}).AddComponent<Text>();
  label.text = "PLAY";
  label.fontSize = 120;
  label.color = Color::black;
  // A green disc filled clockwise from the top by half (centre 540, 1260): its right half.
  auto& dial = element("dial", canvasObject.GetTransform(), {0, 300}, {300, 300}).AddComponent<Image>();
  dial.sprite = "Circle";
  dial.color = Color{0.1f, 0.8f, 0.2f, 1.0f};
  dial.fillMethod = ImageFillMethod::Radial360;
  dial.fillOrigin = RadialOrigin::Top;
  dial.fillAmount = 0.5f;
  // A sprite without a shape: a rectangle, and one warning.
  element("odd", canvasObject.GetTransform(), {-400, 800}, {60, 60}).AddComponent<Image>().sprite = "Banana";
  // A world-space canvas lying on the board with a magenta disc two units wide.
  GameObject& worldCanvas = scene.CreateObject("hole canvas");
  // Raised by 0.01 so that the canvas does not share its depth with the board and flicker into it;
  // the turn by 90 degrees lays it flat.
  worldCanvas.GetTransform().SetPosition({-3.0f, 0.01f, 6.0f});
  worldCanvas.GetTransform().SetEulerAngles({90, 0, 0});
  worldCanvas.AddComponent<Canvas>(CanvasRenderMode::WorldSpace);
  worldCanvas.AddComponent<RectTransform>().SetSizeDelta({2, 2});
  auto& disc = element("slice", worldCanvas.GetTransform(), {0, 0}, {2, 2}).AddComponent<Image>();
  disc.sprite = "Circle";
  disc.color = Color::magenta;
  engine.RunFrame();

  // Listens from here on. Drawing twice must still give a single warning, so an unknown sprite is
  // reported once and not for each frame.
  LogCapture log;
  Draw();
  Draw();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << ::testing::PrintToString(log.Texts(LogLevel::Warning));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Banana"));

  // The panel lets half of what is under it through.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{200, 300}, {850, 420}, {300, 470}}) {
    const Color under = before.At(x, y);
    const Color mixed = picture.At(x, y);
    EXPECT_TRUE(Near(mixed, Color::Lerp(under, Color::white, 0.5f), 0.03f))
        << x << "," << y << ": " << Describe(mixed) << " over " << Describe(under);
  }
  // Looks at 280 x 120 = 33600 pixels round the middle of the label; the black letters must darken
  // more than 3000 of them.
  int dark = 0;
  for (int y = 300; y < 420; ++y) {
    for (int x = 400; x < 680; ++x) dark += Brightness(picture.At(x, y)) < 0.2f ? 1 : 0;
  }
  EXPECT_GT(dark, 3000) << "the label's letters";
  // The dial's radius is 150. The first point is 80 right of its centre, the second only 20 right
  // but 80 below, so the fill has to run nearly down to the bottom. The third, 80 to the left,
  // must look as it did before.
  EXPECT_TRUE(Greenish(picture.At(620, 1260))) << Describe(picture.At(620, 1260));
  EXPECT_TRUE(Greenish(picture.At(560, 1180))) << Describe(picture.At(560, 1180));
  EXPECT_TRUE(Near(picture.At(460, 1260), before.At(460, 1260), 0.02f)) << "the unfilled half";
  EXPECT_TRUE(Near(picture.At(1000, 1100), before.At(1000, 1100), 0.02f)) << "outside the disc";
  // The disc on the board: its colour at its centre and just inside its rim, the board beyond it.
  for (const Vector3& inside : {Vector3{-3.0f, 0.0f, 6.0f}, Vector3{-2.1f, 0.0f, 6.0f}, Vector3{-3.0f, 0.0f, 5.1f}}) {
    EXPECT_TRUE(Near(AtWorld(inside), Color::magenta, 0.05f)) << inside << ": " << Describe(AtWorld(inside));
  }
  const Vector3 beyond = camera->WorldToScreenPoint({-1.8f, 0.0f, 6.0f});
  const int bx = static_cast<int>(beyond.x);
  const int by = static_cast<int>(beyond.y);
  EXPECT_TRUE(Near(picture.At(bx, by), before.At(bx, by), 0.02f)) << Describe(picture.At(bx, by));
}

// A hole of one colour shows its slice as a whole radial disc: no pixel of it may fall short,
// wherever the disc lies on the screen (the fill amount reaches the pixels interpolated).
TEST_P(GameViewTest, AWholeRadialDiscShowsNoSeam) {
  Scene& scene = engine.ActiveScene();
  // Three places across the board, since the rounding of the interpolated fill amount depends on
  // where the disc falls on the screen.
  const std::vector<Vector3> places = {{-2.6f, 0.01f, 6.0f}, {0.4f, 0.01f, 6.5f}, {2.6f, 0.01f, 5.0f}};
  for (const Vector3& place : places) {
    GameObject& worldCanvas = scene.CreateObject("hole canvas");
    worldCanvas.GetTransform().SetPosition(place);
    worldCanvas.GetTransform().SetEulerAngles({90, 0, 0});
    worldCanvas.AddComponent<Canvas>(CanvasRenderMode::WorldSpace);
    worldCanvas.AddComponent<RectTransform>().SetSizeDelta({1.6f, 1.6f});
    GameObject& slice = scene.CreateObject("slice", &worldCanvas.GetTransform());
    slice.AddComponent<RectTransform>().SetSizeDelta({1.6f, 1.6f});
    auto& disc = slice.AddComponent<Image>();
    disc.sprite = "Circle";
    disc.color = Color::magenta;
    disc.fillMethod = ImageFillMethod::Radial360;
    disc.fillOrigin = RadialOrigin::Top;
    disc.fillAmount = 1.0f;
  }
  engine.RunFrame();
  Draw();
  for (const Vector3& place : places) {
    const Vector3 centre = camera->WorldToScreenPoint(place);
    // Seen at a slant, the disc is an ellipse that is shorter from top to bottom. Its rim is
    // therefore taken along z, the short way, and a circle of 0.8 times that length stays inside
    // the disc in every direction.
    const Vector3 rim = camera->WorldToScreenPoint(place + Vector3{0.0f, 0.0f, 0.8f});
    const float reach = 0.8f * std::abs(rim.y - centre.y);  // well inside the rim on the screen
    int off = 0;
    for (int dy = -static_cast<int>(reach); dy <= static_cast<int>(reach); ++dy) {
      for (int dx = -static_cast<int>(reach); dx <= static_cast<int>(reach); ++dx) {
        // Leaves out the corners of the scanned square, which lie beyond the circle.
        if (static_cast<float>(dx * dx + dy * dy) > reach * reach) continue;
        const Color c = picture.At(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
        off += Near(c, Color::magenta, 0.05f) ? 0 : 1;
      }
    }
    // A single wrong pixel fails the test, because a seam may be just one pixel wide.
    EXPECT_EQ(off, 0) << "disc at " << place;
  }
}

TEST_P(GameViewTest, EverySpriteOfTheInterfaceHasItsShape) {
  struct Case {
    const char* sprite;
    bool centreFilled;  // the middle of the shape is in the colour
  };
  const std::vector<Case> cases = {
      {"Circle", true},      {"Ring", false},         {"RoundedRect", true},  {"Pill", true},
      {"Badge", true},       {"BadgeCurrent", true},  {"Gear", false},        {"RestartArrow", false},
      {"Home", true},        {"Clock", true},        {"SpeakerOn", false},   {"SpeakerOff", false},
      {"PhoneVibrate", false}, {"PhoneStill", true},  {"Check", false},       {"Cross", true},
      {"Coin", true},        {"", true},
  };
  // Squares of 200 at steps of 250 leave gaps of 50, so a shape that spills over shows up in a gap
  // and not in its neighbour.
  constexpr float Cell = 200.0f;
  // Its green is 0.1 against 1 for the white ground, so the green channel alone tells ink from
  // ground in the checks below.
  constexpr Color Ink{0.9f, 0.1f, 0.6f, 1.0f};
  Painter2D& painter = View().Painter();
  // Covers the scene with white, so that nothing but the shapes is counted.
  painter.FillRect({0, 0}, {1080, 1920}, Color::white);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::optional<Shape> shape = Painter2D::ShapeOfSprite(cases[i].sprite);
    ASSERT_TRUE(shape.has_value()) << cases[i].sprite;
    // Four shapes to a row: case 6 is column 2 of row 1, at x = 600 and y = 350.
    const float x = 100.0f + static_cast<float>(i % 4) * 250.0f;
    const float y = 100.0f + static_cast<float>(i / 4) * 250.0f;
    // The corners go round from the lower left, up first, then right and down.
    painter.DrawShape(PaintSpace::Screen, {Vector3{x, y, 0}, Vector3{x, y + Cell, 0}, Vector3{x + Cell, y + Cell, 0},
                                           Vector3{x + Cell, y, 0}},
                      {Cell, Cell}, *shape, Ink);
  }
  EXPECT_FALSE(Painter2D::ShapeOfSprite("Banana").has_value());
  ASSERT_TRUE(View().Render());
  View().Capture(picture);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int x = 100 + static_cast<int>(i % 4) * 250;
    const int y = 100 + static_cast<int>(i / 4) * 250;
    int inked = 0;
    for (int py = y; py < y + static_cast<int>(Cell); ++py) {
      for (int px = x; px < x + static_cast<int>(Cell); ++px) inked += picture.At(px, py).g < 0.5f ? 1 : 0;
    }
    // Share of the square's 40000 pixels that are inked. The lower limit, 3200 pixels, catches a
    // shape that draws nothing or next to nothing. A filled disc comes to about 0.79, well under
    // the upper limit, which catches a shape that falls back to a full rectangle.
    const float share = static_cast<float>(inked) / (Cell * Cell);
    EXPECT_GT(share, 0.08f) << cases[i].sprite;
    if (*cases[i].sprite != '\0') {
      EXPECT_LT(share, 0.97f) << cases[i].sprite << " fills its whole square";
    }
    const Color centre = picture.At(x + static_cast<int>(Cell / 2), y + static_cast<int>(Cell / 2));
    EXPECT_EQ(centre.g < 0.5f, cases[i].centreFilled) << cases[i].sprite << " " << Describe(centre);
    // A point 20 pixels outside the lower left corner, within the gap, must still be white.
    EXPECT_GT(picture.At(x - 20, y - 20).g, 0.95f) << cases[i].sprite << " spills out of its square";
  }
}

INSTANTIATE_TEST_SUITE_P(Apis, GameViewTest,
                         ::testing::Values(HeadlessGlContext::Api::DesktopGl, HeadlessGlContext::Api::Gles),
                         [](const auto& info) {
                           // GoogleTest needs these suffixes to be distinct and made of letters,
                           // digits and underscores, hence no dots in the version numbers.
                           return info.param == HeadlessGlContext::Api::Gles ? std::string("Gles3")
                                                                             : std::string("DesktopGl33");
                         });

}  // namespace
}  // namespace engine
