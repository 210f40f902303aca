/*
 * Checks how a canvas lays out, scales, hit-tests and lists its elements for drawing. The fixture
 * makes one screen-space canvas, and its helpers add centred elements under it. Most tests set
 * anchors, pivots and sizes and compare the resulting positions or rects with numbers worked out
 * by hand. A change of screen size reaches the layout only with the next frame or refresh, so
 * those tests change the size first and then run a frame. Draw items are the other output: they
 * carry corners, colours and fill as a renderer would take them.
 */
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

// The overloads compare part by part with a tolerance of a thousandth of a unit, as positions that
// went through scales and rotations are seldom exact floats.
void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// A screen-space canvas on the default 1080 x 1920 screen; the screen size is put back after.
class CanvasTest : public ::testing::Test {
 protected:
  // The screen size is set through static calls and outlives the fixture, so a resize would leak
  // into the next test. The destructor also runs when an ASSERT ends a test early.
  ~CanvasTest() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }

  // Without a parent the element goes directly under the canvas. Its size stays at the default of
  // 100 x 100 until the test sets another.
  RectTransform& Element(const char* name, Transform* parent = nullptr) {
    GameObject& o = engine.ActiveScene().CreateObject(name, parent != nullptr ? parent : &canvas.GetTransform());
    auto& rect = o.AddComponent<RectTransform>();
    rect.SetAnchoredPosition({0, 0});  // centred in its parent
    return rect;
  }
  Image& ImageElement(const char* name, Transform* parent = nullptr) {
    return Element(name, parent).GetGameObject().AddComponent<Image>();
  }
  // Gives the names in the order the canvas hands out its items, which runs from back to front.
  std::vector<std::string> DrawnNames() {
    std::vector<CanvasDrawItem> items;
    canvas.CollectDrawItems(items);
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.graphic->Name());
    return names;
  }

  // Must be declared before the canvas, whose initialiser creates its object in this engine's
  // scene.
  Engine engine;
  Canvas& canvas = engine.ActiveScene().CreateObject("canvas").AddComponent<Canvas>();
};

TEST_F(CanvasTest, AScreenSpaceCanvasIsTheScreenAndAnElementsPositionIsItsPixel) {
  EXPECT_EQ(canvas.LocalRect(), (Rect{0, 0, 1080, 1920}));
  // Moves and scales the canvas on purpose: Refresh has to pin a screen-space canvas back to the
  // origin at scale one, or local units would no longer be pixels.
  canvas.GetTransform().SetPosition({5, 5, 5});
  canvas.GetTransform().SetLocalScale({2, 2, 2});
  canvas.Refresh();
  EXPECT_EQ(canvas.GetTransform().Position(), Vector3::zero);
  EXPECT_EQ(canvas.GetTransform().LocalScale(), Vector3::one);

  // A count label spawned at a camera's screen point (pixels, depth 12).
  RectTransform& label = Element("label");
  label.GetGameObject().AddComponent<Text>().text = "3";
  label.GetTransform().SetPosition({300, 700, 12});
  const auto corners = label.WorldCorners();
  // Half of the default size of 100 on either side of (300, 700). Corner 0 is the bottom left,
  // corner 2 the top right, and the depth of 12 is kept.
  ExpectNear(corners[0], {250, 650, 12});
  ExpectNear(corners[2], {350, 750, 12});
  ExpectNear(label.ScreenRect(), {250, 650, 100, 100});
  EXPECT_TRUE(label.ContainsScreenPoint({300, 700}));
  // The label ends at x 350, so this is one pixel beyond its right edge.
  EXPECT_FALSE(label.ContainsScreenPoint({351, 700}));
  // The default anchors pick the centre of the screen, (540, 960), so the anchored position is
  // (-240, -260).
  ExpectNear(label.AnchoredPosition(), {300 - 540, 700 - 960});
}

TEST_F(CanvasTest, WithAReferenceResolutionTheLayoutKeepsItsProportionsOnAnyScreen) {
  Screen::SetSize(540, 960);
  canvas.SetReferenceResolution({1080, 1920});
  // 540 / 1080 and 960 / 1920 are both 0.5, so this screen fits the reference with no space to
  // spare.
  EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 0.5f);
  EXPECT_EQ(canvas.LocalRect(), (Rect{0, 0, 1080, 1920}));  // laid out in the reference's pixels

  RectTransform& corner = Element("corner");
  corner.SetAnchors({1, 1}, {1, 1});
  corner.SetPivot({1, 1});
  corner.SetSizeDelta({120, 80});
  corner.SetAnchoredPosition({-20, -20});
  Image& button = ImageElement("button");
  button.GetGameObject().GetComponent<RectTransform>()->SetSizeDelta({200, 200});
  engine.RunFrame();
  // Margin and size are in reference pixels and are halved: 20 becomes 10, and 120 x 80 becomes 60
  // x 40, which puts the rect at (470, 910).
  ExpectNear(corner.ScreenRect(), {540 - 10 - 60, 960 - 10 - 40, 60, 40});
  // The 200 wide button shrinks to 100 around the screen centre (270, 480), so it starts at x 220.
  // That is why the press at x 225 below hits and the one at x 215 misses.
  ExpectNear(button.GetGameObject().GetComponent<RectTransform>()->ScreenRect(), {220, 430, 100, 100});
  // Presses and drawing are in screen pixels.
  EXPECT_EQ(canvas.Raycast({225, 435}), &button.GetGameObject());
  EXPECT_EQ(canvas.Raycast({215, 435}), nullptr);
  std::vector<CanvasDrawItem> items;
  canvas.CollectDrawItems(items);
  ASSERT_EQ(items.size(), 1u);
  ExpectNear(items[0].corners[0], {220, 430, 0});
  ExpectNear(items[0].corners[2], {320, 530, 0});
  // A label put at a camera's screen point still shows over it, at the scaled size.
  RectTransform& label = Element("label");
  // The position is taken in screen pixels although the layout is scaled; only the size is halved,
  // to 50, giving 300 - 25 = 275.
  label.GetTransform().SetPosition({300, 700, 12});
  ExpectNear(label.ScreenRect(), {275, 675, 50, 50});

  // A short screen takes the height's ratio; the wider rect keeps the corner at its edge.
  Screen::SetSize(1080, 1440);
  engine.RunFrame();
  // The ratios are 1080 / 1080 = 1 and 1440 / 1920 = 0.75, and the smaller one is taken so that
  // the whole reference fits. The canvas then spans 1080 / 0.75 = 1440 units across.
  EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 0.75f);
  EXPECT_EQ(canvas.LocalRect(), (Rect{0, 0, 1440, 1920}));
  ExpectNear(corner.ScreenRect(), {1080 - 15 - 90, 1440 - 15 - 60, 90, 60});
  ExpectNear(button.GetGameObject().GetComponent<RectTransform>()->ScreenRect(), {465, 645, 150, 150});
}

TEST_F(CanvasTest, AnchoredPositionIsMeasuredFromThePointTheAnchorsPick) {
  struct Case {
    // localPosition is where the pivot lands, measured from the canvas's bottom left corner. rect
    // is measured from that pivot, so its x and y are zero or negative here.
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Vector3 localPosition;
    Rect rect;
  };
  // Size delta is added to the span between the anchors: with margins, 1080 - 40 = 1040 wide, and
  // half of that left of the pivot is -520. In the last case the pivot's 0.25 also picks the
  // reference point inside the span, 0.25 x 1080 = 270, and the anchored 10 makes it 280; the rect
  // then starts 270 to the left of the pivot.
  const Case cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {10, 20}, {550, 980, 0}, {-50, -50, 100, 100}},
      {"top right corner", {1, 1}, {1, 1}, {1, 1}, {120, 80}, {-20, -30}, {1060, 1890, 0}, {-120, -80, 120, 80}},
      {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {5, 5}, {5, 5, 0}, {0, 0, 100, 100}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {-40, -40},
       {0, 0},
       {540, 960, 0},
       {-520, -940, 1040, 1880}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 200}, {0, 0}, {540, 1920, 0}, {-540, -200, 1080, 200}},
      {"stretched, off centre pivot", {0, 0}, {1, 0}, {0.25f, 0}, {0, 50}, {10, 0}, {280, 0, 0}, {-270, 0, 1080, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform& e = Element(c.name);
    e.SetAnchors(c.anchorMin, c.anchorMax);
    e.SetPivot(c.pivot);
    e.SetSizeDelta(c.sizeDelta);
    e.SetAnchoredPosition(c.anchored);
    ExpectNear(e.GetTransform().LocalPosition(), c.localPosition);
    ExpectNear(e.LocalRect(), c.rect);
    // Reading the value back must undo the same sum, so setter and getter have to agree on the
    // reference point.
    ExpectNear(e.AnchoredPosition(), c.anchored);
    // The Transform stays the truth: moving it moves the anchored position.
    e.GetTransform().SetLocalPosition(c.localPosition + Vector3{1, 2, 0});
    ExpectNear(e.AnchoredPosition(), c.anchored + Vector2{1, 2});
  }
}

TEST_F(CanvasTest, ChildrenAreAnchoredInTheirParentsRect) {
  RectTransform& panel = Element("panel");
  panel.SetSizeDelta({400, 300});
  panel.SetAnchoredPosition({100, -200});  // centred at (640, 760)
  RectTransform& badge = Element("badge", &panel.GetTransform());
  badge.SetAnchors({1, 0}, {1, 0});  // the panel's bottom-right corner
  badge.SetAnchoredPosition({-10, 10});
  // The panel's bottom right corner is (200, -150) from its centre; the offset (-10, 10) gives
  // (190, -140). Added to the centre (640, 760), that is (830, 620).
  ExpectNear(badge.GetTransform().LocalPosition(), {190, -140, 0});
  ExpectNear(badge.GetTransform().Position(), {830, 620, 0});
}

TEST_F(CanvasTest, AWindowResizeKeepsAnchorsAndAnchoredPositionsSoTheLayoutFollows) {
  RectTransform& corner = Element("corner");
  corner.SetAnchors({1, 1}, {1, 1});
  corner.SetPivot({1, 1});
  corner.SetAnchoredPosition({-20, -20});
  RectTransform& bottomLeft = Element("bottom left");
  bottomLeft.SetAnchors({0, 0}, {0, 0});
  bottomLeft.SetAnchoredPosition({60, 60});
  RectTransform& panel = Element("panel");
  panel.SetAnchors({0, 0}, {1, 1});
  panel.SetSizeDelta({-100, -100});
  RectTransform& inPanel = Element("in panel", &panel.GetTransform());
  inPanel.SetAnchors({0, 1}, {0, 1});
  inPanel.SetAnchoredPosition({30, -30});
  inPanel.GetGameObject().SetActive(false);  // inactive elements follow as well

  Screen::SetSize(1920, 1080);
  // Still the place for the old screen, 1080 - 20 and 1920 - 20, although the screen has already
  // changed.
  ExpectNear(corner.GetTransform().Position(), {1060, 1900, 0});  // not before the next refresh
  engine.RunFrame();
  EXPECT_EQ(canvas.LocalRect(), (Rect{0, 0, 1920, 1080}));
  ExpectNear(corner.GetTransform().Position(), {1900, 1060, 0});
  ExpectNear(corner.AnchoredPosition(), {-20, -20});
  ExpectNear(bottomLeft.GetTransform().Position(), {60, 60, 0});
  // The stretched panel takes the new screen less 100 each way, 1820 x 980, and so leaves a margin
  // of 50 on each side.
  ExpectNear(panel.LocalRect(), {-910, -490, 1820, 980});
  // The panel's top left corner is at (50, 1030), from which the child keeps its offset of (30,
  // -30), even though it is inactive.
  ExpectNear(inPanel.GetTransform().Position(), {50 + 30, 1030 - 30, 0});
  ExpectNear(inPanel.AnchoredPosition(), {30, -30});
}

TEST_F(CanvasTest, ResizingOrReanchoringAParentCarriesItsChildren) {
  RectTransform& panel = Element("panel");
  panel.SetSizeDelta({200, 200});
  RectTransform& top = Element("top", &panel.GetTransform());
  top.SetAnchors({0.5f, 1}, {0.5f, 1});
  top.SetAnchoredPosition({0, -10});
  // The panel's top edge is at 960 + 100 = 1060, and the child hangs 10 below it.
  ExpectNear(top.GetTransform().Position(), {540, 1050, 0});

  panel.SetSizeDelta({200, 400});  // grows up and down around its centre
  ExpectNear(panel.AnchoredPosition(), {0, 0});
  // At 400 high the top edge is at 1160, so the child moves up by 100 without being touched
  // itself.
  ExpectNear(top.GetTransform().Position(), {540, 1150, 0});
  // Changing the pivot keeps the anchored position at zero, so the panel itself moves: it now
  // spans y 960 to 1360 and the child sits at 1350.
  panel.SetPivot({0.5f, 0});  // the panel now rises from the screen centre
  ExpectNear(panel.AnchoredPosition(), {0, 0});
  ExpectNear(top.GetTransform().Position(), {540, 1350, 0});
  ExpectNear(top.AnchoredPosition(), {0, -10});
}

TEST_F(CanvasTest, ScaleAndRotationShapeTheCornersAndTheHitArea) {
  RectTransform& button = Element("button");
  button.SetSizeDelta({200, 100});
  button.GetTransform().SetLocalScale({1.2f, 1.2f, 1});
  // 200 x 1.2 = 240 and 100 x 1.2 = 120, grown around the centre (540, 960). The half width is
  // 120, so 115 to the side is inside and 125 is outside.
  ExpectNear(button.ScreenRect(), {420, 900, 240, 120});
  EXPECT_TRUE(button.ContainsScreenPoint({540 + 115, 960}));  // outside the unscaled rect
  EXPECT_FALSE(button.ContainsScreenPoint({540 + 125, 960}));

  button.GetTransform().SetLocalScale({1, 1, 1});
  button.GetTransform().SetLocalEulerAngles({0, 0, 90});  // now 100 wide and 200 tall
  // After the quarter turn the half height is 100 and the half width 50, so 95 up is inside and 60
  // to the side is outside.
  EXPECT_TRUE(button.ContainsScreenPoint({540, 960 + 95}));
  EXPECT_FALSE(button.ContainsScreenPoint({540 + 60, 960}));
  button.GetTransform().SetLocalEulerAngles({0, 90, 0});  // edge-on: covers nothing
  EXPECT_FALSE(button.ContainsScreenPoint({540, 960}));
}

TEST_F(CanvasTest, NestedCanvasGroupsMultiplyAlphaAndCombineTheSwitches) {
  struct Case {
    float outerAlpha, innerAlpha;
    bool outerInteractable, innerInteractable, outerBlocks, innerBlocks, innerEnabled;
    CanvasGroup::State expected;
  };
  // Alphas multiply, 0.5 x 0.5 = 0.25, while each switch must be on in both groups. In the third
  // case the 2.0 counts as 1, which leaves 0.5. In the last one the inner 0.1 and both of its
  // false switches are ignored.
  const Case cases[] = {
      {1.0f, 1.0f, true, true, true, true, true, {1.0f, true, true}},
      {0.5f, 0.5f, true, true, true, true, true, {0.25f, true, true}},
      {0.5f, 2.0f, false, true, true, true, true, {0.5f, false, true}},  // alpha read clamped
      {1.0f, 0.0f, true, false, false, true, true, {0.0f, false, false}},
      {0.3f, 0.1f, true, false, true, false, false, {0.3f, true, true}},  // a disabled group counts for nothing
  };
  for (const Case& c : cases) {
    RectTransform& outer = Element("outer");
    // The middle element has no group, so the inner group has to look past it to find the outer
    // one.
    RectTransform& middle = Element("middle", &outer.GetTransform());
    RectTransform& inner = Element("inner", &middle.GetTransform());
    auto& outerGroup = outer.GetGameObject().AddComponent<CanvasGroup>();
    auto& innerGroup = inner.GetGameObject().AddComponent<CanvasGroup>();
    outerGroup.alpha = c.outerAlpha;
    outerGroup.interactable = c.outerInteractable;
    outerGroup.blocksRaycasts = c.outerBlocks;
    innerGroup.alpha = c.innerAlpha;
    innerGroup.interactable = c.innerInteractable;
    innerGroup.blocksRaycasts = c.innerBlocks;
    innerGroup.SetEnabled(c.innerEnabled);
    auto& image = inner.GetGameObject().AddComponent<Image>();
    image.color = Color{1, 1, 1, 0.8f};

    const CanvasGroup::State state = innerGroup.Effective();
    EXPECT_NEAR(state.alpha, c.expected.alpha, 1e-6f);
    EXPECT_EQ(state.interactable, c.expected.interactable);
    EXPECT_EQ(state.blocksRaycasts, c.expected.blocksRaycasts);
    // The image's own alpha is multiplied in as well: in the second case 0.8 x 0.25 = 0.2.
    EXPECT_NEAR(image.EffectiveColor().a, 0.8f * c.expected.alpha, 1e-6f);
    // Seen from the middle element only the outer group counts, clamped, whatever the inner one is
    // set to.
    EXPECT_EQ(CanvasGroup::At(middle.GetGameObject()).alpha, Mathf::Clamp01(c.outerAlpha));
    // Takes the whole nest down, so the next case starts without the groups and images of this
    // one.
    engine.ActiveScene().DestroyImmediate(outer.GetGameObject());
  }
}

TEST_F(CanvasTest, ElementsDrawDepthFirstInSiblingOrderAndLeaveOutWhatIsHidden) {
  Image& back = ImageElement("back");
  Image& child = ImageElement("child", &back.GetTransform());
  ImageElement("front");
  Image& off = ImageElement("off");
  off.GetGameObject().SetActive(false);
  Image& disabled = ImageElement("disabled");
  disabled.SetEnabled(false);
  GameObject& plain = engine.ActiveScene().CreateObject("plain", &canvas.GetTransform());  // no rect
  // It has a rect and an image, but its parent has no rect, so it is missing from the drawn names.
  ImageElement("under plain", &plain.GetTransform());
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"back", "child", "front"}));

  back.GetTransform().SetAsLastSibling();
  // Under the canvas the child no longer follows its old parent. It is drawn first while back, now
  // the last sibling, is drawn last.
  child.GetTransform().SetParent(&canvas.GetTransform());
  child.GetTransform().SetAsFirstSibling();
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"child", "front", "back"}));
}

TEST_F(CanvasTest, DrawItemsCarryQuadsEffectiveColoursFillAndText) {
  RectTransform& panel = Element("panel");
  // The panel has a group but no graphic: it adds no draw item, yet halves the alpha of both items
  // below it.
  panel.GetGameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
  Image& slice = ImageElement("slice", &panel.GetTransform());
  slice.sprite = "Circle";
  slice.color = Color{0, 1, 0, 0.8f};
  slice.fillMethod = ImageFillMethod::Radial360;
  slice.fillOrigin = RadialOrigin::Top;
  slice.fillClockwise = false;
  // Out of range on purpose; the draw item must carry it clamped to 1.
  slice.fillAmount = 1.5f;
  slice.GetGameObject().GetComponent<RectTransform>()->SetAnchoredPosition({100, 0});
  RectTransform& labelRect = Element("label", &panel.GetTransform());
  Text& label = labelRect.GetGameObject().AddComponent<Text>();
  label.text = "LEVEL 10";
  label.fontSize = 48;
  label.alignment = TextAlignment::Left;

  std::vector<CanvasDrawItem> items;
  canvas.CollectDrawItems(items);
  ASSERT_EQ(items.size(), 2u);
  const CanvasDrawItem& s = items[0];
  EXPECT_EQ(s.image, &slice);
  EXPECT_EQ(s.text, nullptr);
  EXPECT_EQ(s.image->sprite, "Circle");
  EXPECT_EQ(s.fillAmount, 1.0f);
  // The alpha is the image's 0.8 times the group's 0.5; the colour channels are not dimmed.
  EXPECT_TRUE(Color::Approximately(s.color, Color{0, 1, 0, 0.4f}, 1e-6f));
  // The slice is centred 100 right of the screen centre, at (640, 960). The corners run from the
  // bottom left over the top left and top right to the bottom right, which a renderer building
  // quads has to follow.
  ExpectNear(s.corners[0], {590, 910, 0});
  ExpectNear(s.corners[1], {590, 1010, 0});
  ExpectNear(s.corners[2], {690, 1010, 0});
  ExpectNear(s.corners[3], {690, 910, 0});
  // The matrix takes the pivot, the origin of the item's rect, to its place on the canvas. The
  // rect below stays in the element's own space.
  ExpectNear(s.localToCanvas.MultiplyPoint3x4({0, 0, 0}), {640, 960, 0});
  EXPECT_EQ(s.rect, (Rect{-50, -50, 100, 100}));
  const CanvasDrawItem& t = items[1];
  EXPECT_EQ(t.text, &label);
  EXPECT_EQ(t.text->text, "LEVEL 10");
  EXPECT_EQ(t.text->alignment, TextAlignment::Left);
  EXPECT_FLOAT_EQ(t.color.a, 0.5f);
}

TEST_F(CanvasTest, CanvasesDrawBySortingOrderThenByCreation) {
  Canvas& overlay = engine.ActiveScene().CreateObject("overlay").AddComponent<Canvas>();
  Canvas& sameOrder = engine.ActiveScene().CreateObject("same order").AddComponent<Canvas>();
  Canvas& low = engine.ActiveScene().CreateObject("low").AddComponent<Canvas>();
  Canvas& nested = engine.ActiveScene().CreateObject("nested", &canvas.GetTransform()).AddComponent<Canvas>();
  Canvas& inactive = engine.ActiveScene().CreateObject("inactive").AddComponent<Canvas>();
  inactive.GetGameObject().SetActive(false);
  overlay.SetSortingOrder(10);
  low.SetSortingOrder(-1);
  std::vector<Canvas*> order;
  Canvas::CanvasesInDrawOrder(order);
  // The orders are -1, 0, 0 and 10, and the two zeros come in the order they were made. The nested
  // and the inactive canvas must not show up in the list.
  EXPECT_EQ(order, (std::vector<Canvas*>{&low, &canvas, &sameOrder, &overlay}));
  (void)nested;
}

TEST_F(CanvasTest, AWorldSpaceCanvasDrawsInTheWorldAndIsNotHitByPresses) {
  GameObject& hole = engine.ActiveScene().CreateObject("hole canvas");
  hole.GetTransform().SetPosition({2, 0.01f, 3});
  hole.GetTransform().SetEulerAngles({90, 0, 0});  // lying on the board, facing up
  // The render mode is passed on creation, so the canvas is in world space from the start and
  // Refresh must leave its transform alone.
  Canvas& world = hole.AddComponent<Canvas>(CanvasRenderMode::WorldSpace);
  hole.AddComponent<RectTransform>().SetSizeDelta({1, 1});
  GameObject& sliceObject = engine.ActiveScene().CreateObject("slice", &hole.GetTransform());
  sliceObject.AddComponent<RectTransform>().SetSizeDelta({2, 2});
  sliceObject.AddComponent<Image>().fillMethod = ImageFillMethod::Radial360;
  world.Refresh();
  EXPECT_EQ(hole.GetTransform().Position(), (Vector3{2, 0.01f, 3}));  // not pinned to the origin

  std::vector<CanvasDrawItem> items;
  world.CollectDrawItems(items);
  ASSERT_EQ(items.size(), 1u);
  // The slice is 2 x 2, so its corners are 1 away from the centre (2, 0.01, 3). The 90 degree turn
  // about x lays the rect's y axis along z, and the height stays at 0.01.
  ExpectNear(items[0].corners[0], {1, 0.01f, 2});  // the rect's -y edge points to -z on the board
  ExpectNear(items[0].corners[2], {3, 0.01f, 4});
  // The point repeats the canvas's x and z, so a hit test that took world units for pixels would
  // find the slice here.
  EXPECT_EQ(world.Raycast({2, 3}), nullptr);
  EXPECT_FALSE(EventSystem::IsPointerOverUi({2, 3}));
}

}  // namespace
}  // namespace engine
