/*
 * Drives pointer presses through a running engine and checks which UI object is hit and which
 * handlers hear of it. The fixture sets up an engine, one canvas and one event system, and the
 * tests add image panels placed in screen pixels. Some tests ask the event system directly what
 * lies under a point; others queue presses and releases on the input and run frames, since the
 * routing happens inside a frame. Handler components write to a shared string log, so one
 * comparison checks both who was called and in what order.
 */
#include "platform/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

// Writes "<object> down/up/click" for every event it gets.
struct Recorder : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
  // The log is borrowed from the fixture, not owned. It is destroyed before the engine that holds
  // the recorders, which is fine as they write to it only on pointer events.
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  void OnPointerDown(const PointerEventData&) override { log->push_back(Name() + " down"); }
  void OnPointerUp(const PointerEventData&) override { log->push_back(Name() + " up"); }
  void OnPointerClick(const PointerEventData&) override { log->push_back(Name() + " click"); }
  std::vector<std::string>* log;
};

// A press feedback that only listens for the pointer going down.
struct DownOnly : Component, IPointerDownHandler {
  explicit DownOnly(std::vector<std::string>* l) : log(l) {}
  void OnPointerDown(const PointerEventData& data) override {
    // The cast to int keeps the text short: a float x of 540 would otherwise be written as
    // "540.000000".
    log->push_back(Name() + " down at " + std::to_string(static_cast<int>(data.position.x)));
  }
  std::vector<std::string>* log;
};

// A canvas with an event system; presses go through Input and one frame.
class CanvasEventTest : public ::testing::Test {
 protected:
  // An image element centred at `centre` (screen pixels) of the given size.
  Image& Panel(const char* name, Vector2 centre, Vector2 size, Transform* parent = nullptr, Canvas* on = nullptr) {
    // An explicit parent wins over `on`; with neither, the panel goes on the fixture's own canvas.
    Transform* under = parent != nullptr ? parent : &(on != nullptr ? *on : canvas).GetTransform();
    GameObject& o = engine.ActiveScene().CreateObject(name, under);
    auto& rect = o.AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    // This sets the world position after parenting, so `centre` is in screen pixels for nested
    // panels too, not an offset from the parent.
    o.GetTransform().SetPosition({centre.x, centre.y, 0});
    return o.AddComponent<Image>();
  }
  Canvas& NewCanvas(const char* name, int order) {
    Canvas& c = engine.ActiveScene().CreateObject(name).AddComponent<Canvas>();
    c.SetSortingOrder(order);
    return c;
  }
  // Turns a miss, which is a null result, into the word "nothing", so hits and misses can be
  // compared as strings.
  std::string HitName(Vector2 p) {
    GameObject* hit = EventSystem::Raycast(p);
    return hit != nullptr ? hit->Name() : "nothing";
  }
  // The press and the release get a frame of their own, so the event system sees the pointer held
  // down in between. Different points stand for a drag.
  void Click(Vector2 down, Vector2 up) {
    Input::PressPointer(down);
    engine.RunFrame();
    Input::ReleasePointer(up);
    engine.RunFrame();
  }
  void Click(Vector2 at) { Click(at, at); }

  // The engine must stay the first member: the initialisers of the canvas and the event system
  // below create their objects in its active scene. Both are references to components which that
  // scene holds.
  Engine engine;
  Canvas& canvas = engine.ActiveScene().CreateObject("canvas").AddComponent<Canvas>();
  EventSystem& events = engine.ActiveScene().CreateObject("events").AddComponent<EventSystem>();
  std::vector<std::string> log;
};

TEST_F(CanvasEventTest, APressGoesToTheTopMostElementUnderIt) {
  // Two overlapping panels; the later sibling is drawn above the earlier one.
  Image& back = Panel("back", {400, 800}, {400, 400});
  // Covers x 250 to 350 and y 650 to 750, wholly inside its parent, so only draw order can decide
  // between the two.
  Panel("back child", {300, 700}, {100, 100}, &back.GetTransform());
  Panel("front", {600, 1000}, {400, 400});
  Canvas& overlay = NewCanvas("overlay", 5);
  Panel("overlay panel", {900, 1500}, {200, 200}, nullptr, &overlay);
  Canvas& under = NewCanvas("under", -5);
  Panel("under panel", {900, 1500}, {400, 400}, nullptr, &under);

  struct Case {
    Vector2 point;
    const char* expected;
  };
  // The back panel covers x 200 to 600 and y 600 to 1000, the front one x 400 to 800 and y 800 to
  // 1200. So (550, 950) lies in both, while (220, 620) and (750, 1150) lie in one each. The
  // overlay panel ends at x 1000 and y 1600, which leaves (1050, 1650) to the larger panel on the
  // low canvas.
  const Case cases[] = {
      {{220, 620}, "back"},                                           // only the back panel
      {{300, 700}, "back child"},                                     // drawn after its parent
      {{550, 950}, "front"},                                          // overlap: the later sibling
      {{750, 1150}, "front"},        {{900, 1500}, "overlay panel"},  // higher sorting order wins over a lower one
      {{1050, 1650}, "under panel"},                                  // only the low canvas has something there
      {{50, 50}, "nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(HitName(c.point), c.expected) << c.point;

  // Sibling order alone flips the overlap: back is now drawn after front.
  back.GetTransform().SetAsLastSibling();
  EXPECT_EQ(HitName({550, 950}), "back");
  // -10 is below the other canvas's -5, so the two canvases swap places at the point they share.
  overlay.SetSortingOrder(-10);
  EXPECT_EQ(HitName({900, 1500}), "under panel");
}

TEST_F(CanvasEventTest, CanvasesOfEqualOrderStackInTheOrderTheyWereMade) {
  Canvas& second = NewCanvas("second", 0);
  Panel("first panel", {540, 960}, {200, 200});
  // Same place and size as the first panel and the same sorting order of 0, so only the age of the
  // canvases can decide; the younger one is on top.
  Panel("second panel", {540, 960}, {200, 200}, nullptr, &second);
  EXPECT_EQ(HitName({540, 960}), "second panel");
}

TEST_F(CanvasEventTest, PressesPassThroughWhatCannotCatchThem) {
  Image& bottom = Panel("bottom", {540, 960}, {600, 600});
  Image& top = Panel("top", {540, 960}, {400, 400});
  Image& topChild = Panel("top child", {540, 960}, {100, 100}, &top.GetTransform());
  // The group sits on `top`, so it governs both `top` and `top child`, but not `bottom`, which is
  // a sibling.
  auto& group = top.GetGameObject().AddComponent<CanvasGroup>();
  const Vector2 centre{540, 960};
  EXPECT_EQ(HitName(centre), "top child");

  topChild.raycastTarget = false;
  EXPECT_EQ(HitName(centre), "top");
  group.alpha = 0.0f;  // invisible but still blocking
  EXPECT_EQ(HitName(centre), "top");
  group.blocksRaycasts = false;  // the whole subtree lets presses through
  // The child is made a target again so that the group is the only thing left that can keep it
  // from being hit.
  topChild.raycastTarget = true;
  EXPECT_EQ(HitName(centre), "bottom");
  group.blocksRaycasts = true;
  // Disabling the image takes out only that component, so the child object is switched off
  // separately. The group blocks again by now and plays no part in the result.
  top.SetEnabled(false);
  topChild.GetGameObject().SetActive(false);
  EXPECT_EQ(HitName(centre), "bottom");
  bottom.GetGameObject().SetActive(false);
  EXPECT_EQ(HitName(centre), "nothing");
  EXPECT_FALSE(EventSystem::IsPointerOverUi(centre));
  // The canvas is disabled before the bottom panel comes back, so an active target is present and
  // only the disabled canvas explains the miss.
  canvas.SetEnabled(false);
  bottom.GetGameObject().SetActive(true);
  EXPECT_FALSE(EventSystem::IsPointerOverUi(centre));
}

TEST_F(CanvasEventTest, AButtonClicksWhenThePressGoesDownAndUpOnIt) {
  Image& image = Panel("button", {540, 300}, {300, 120});
  auto& button = image.GetGameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // The press and the release are split here, instead of using Click, to look at the state in
  // between: pressed after the first frame, but not clicked yet.
  Input::PressPointer({540, 300});
  engine.RunFrame();
  EXPECT_TRUE(button.IsPressed());
  EXPECT_EQ(clicks, 0);
  Input::ReleasePointer({540, 300});
  engine.RunFrame();
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(clicks, 1);
  // The button covers x 390 to 690 and y 240 to 360, so (600, 320) is a real press on it that ends
  // elsewhere.
  Click({600, 320}, {900, 900});  // dragged off before the release
  EXPECT_EQ(clicks, 1);
  Click({900, 900}, {540, 300});  // pressed elsewhere
  EXPECT_EQ(clicks, 1);
  // Both input calls come before the one frame that handles them, so a tap shorter than a frame
  // must still count as a whole click.
  Input::PressPointer({540, 300});  // down and up within one frame
  Input::ReleasePointer({540, 300});
  engine.RunFrame();
  EXPECT_EQ(clicks, 2);
}

TEST_F(CanvasEventTest, UpGoesToThePressedElementAndClickOnlyWhenReleasedOnIt) {
  Image& a = Panel("a", {300, 300}, {200, 200});
  Image& b = Panel("b", {800, 300}, {200, 200});
  a.GetGameObject().AddComponent<Recorder>(&log);
  b.GetGameObject().AddComponent<Recorder>(&log);
  // Pressed on a and released over b: a gets the up without a click, and b gets nothing at all.
  // The log's three b entries all come from the second click.
  Click({300, 300}, {800, 300});
  Click({800, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"a down", "a up", "b down", "b up", "b click"}));
}

TEST_F(CanvasEventTest, HandlersAreFoundOnTheNearestAncestor) {
  Image& buttonImage = Panel("button", {540, 960}, {300, 120});
  auto& button = buttonImage.GetGameObject().AddComponent<Button>();
  buttonImage.GetGameObject().AddComponent<DownOnly>(&log);
  // The label has neither a button nor a handler. It is what the press hits, so the events have to
  // climb to its parent.
  GameObject& labelObject = engine.ActiveScene().CreateObject("label", &buttonImage.GetTransform());
  labelObject.AddComponent<RectTransform>().SetSizeDelta({280, 100});
  labelObject.AddComponent<Text>().text = "PLAY";
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  EXPECT_EQ(HitName({540, 960}), "label");
  Click({540, 960});
  EXPECT_EQ(clicks, 1);
  // Both components on the button object are served by the same press: the button clicks and
  // DownOnly logs. There is one entry because DownOnly takes no up or click events.
  EXPECT_EQ(log, std::vector<std::string>{"button down at 540"});
}

TEST_F(CanvasEventTest, ANonInteractableButtonSwallowsThePressWithoutAClick) {
  Image& panel = Panel("panel", {540, 960}, {800, 800});
  // The recorder on the panel behind would log any event that climbed past the button, so its
  // silence shows that the press stopped there.
  panel.GetGameObject().AddComponent<Recorder>(&log);
  Image& buttonImage = Panel("button", {540, 960}, {300, 120}, &panel.GetTransform());
  auto& button = buttonImage.GetGameObject().AddComponent<Button>();
  buttonImage.GetGameObject().AddComponent<DownOnly>(&log);
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  button.interactable = false;
  Click({540, 960});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log, std::vector<std::string>{"button down at 540"});  // the panel behind got nothing

  // Through a group: no click either, but pointer-down feedback still plays.
  log.clear();
  button.interactable = true;
  // The group is on the button's parent. The button's own flag is true again, so it is the group
  // that makes IsInteractable false.
  auto& group = panel.GetGameObject().AddComponent<CanvasGroup>();
  group.interactable = false;
  EXPECT_FALSE(button.IsInteractable());
  Click({540, 960});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log, std::vector<std::string>{"button down at 540"});
  group.interactable = true;
  Click({540, 960});
  EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasEventTest, AScaledButtonIsHitOverItsScaledRect) {
  Image& image = Panel("button", {540, 960}, {200, 100});
  auto& button = image.GetGameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // The unscaled button is 200 wide and ends at x 640, so x 650 misses it. Scaled by 1.2 its half
  // width is 120, it ends at x 660, and the same point hits.
  const Vector2 justOutside{540 + 110, 960};
  Click(justOutside);
  EXPECT_EQ(clicks, 0);
  image.GetTransform().SetLocalScale({1.2f, 1.2f, 1.2f});
  Click(justOutside);
  EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasEventTest, ElementsChangedBetweenPressesAreSeenAtTheNextPress) {
  Image& panel = Panel("panel", {540, 960}, {400, 400});
  EXPECT_EQ(HitName({540, 960}), "panel");
  // A plain object (no rect yet) with an element below it.
  GameObject& holder = engine.ActiveScene().CreateObject("holder", &canvas.GetTransform());
  holder.GetTransform().SetPosition({540, 960, 0});
  // The inner panel has a rect of its own, but it is not found while its parent lacks one.
  Panel("inner", {540, 960}, {100, 100}, &holder.GetTransform());
  EXPECT_EQ(HitName({540, 960}), "panel");
  holder.AddComponent<RectTransform>();
  EXPECT_EQ(HitName({540, 960}), "inner");
  // The holder can now be hit, but its rect does not reach x 700 until it is made 400 wide, which
  // spans x 340 to 740.
  holder.AddComponent<Image>();
  EXPECT_EQ(HitName({700, 960}), "panel");
  holder.GetComponent<RectTransform>()->SetSizeDelta({400, 400});
  EXPECT_EQ(HitName({700, 960}), "holder");
  engine.ActiveScene().DestroyImmediate(*holder.GetComponent<Image>());
  EXPECT_EQ(HitName({700, 960}), "panel");
  // `panel` is the Image, so this destroys that component. With the holder's image gone as well,
  // nothing is left at x 700.
  engine.ActiveScene().DestroyImmediate(panel);
  EXPECT_EQ(HitName({700, 960}), "nothing");
  engine.ActiveScene().DestroyImmediate(holder);
  EXPECT_EQ(HitName({540, 960}), "nothing");
}

TEST_F(CanvasEventTest, OnlyOneEventSystemRoutes) {
  engine.ActiveScene().CreateObject("second events").AddComponent<EventSystem>();
  // The first event system stays current when a second one appears. The click is logged once, not
  // twice, and the second takes over only when the first goes inactive.
  EXPECT_EQ(EventSystem::Current(), &events);
  Panel("a", {540, 960}, {200, 200}).GetGameObject().AddComponent<Recorder>(&log);
  Click({540, 960});
  EXPECT_EQ(log, (std::vector<std::string>{"a down", "a up", "a click"}));
  events.GetGameObject().SetActive(false);
  EXPECT_NE(EventSystem::Current(), nullptr);
  EXPECT_NE(EventSystem::Current(), &events);
}

TEST_F(CanvasEventTest, AFailingOrDestroyingHandlerDoesNotStopTheRouting) {
  struct Thrower : Component, IPointerDownHandler {
    void OnPointerDown(const PointerEventData&) override { throw std::runtime_error("bad handler"); }
  };
  struct Destroyer : Component, IPointerDownHandler {
    void OnPointerDown(const PointerEventData&) override { DestroyImmediate(GetGameObject()); }
  };
  Image& a = Panel("a", {300, 300}, {200, 200});
  // The thrower is added before DownOnly on the same object, so the log shows that the exception
  // is caught per handler and the next one still runs.
  a.GetGameObject().AddComponent<Thrower>();
  a.GetGameObject().AddComponent<DownOnly>(&log);
  Image& b = Panel("b", {800, 300}, {200, 200});
  b.GetGameObject().AddComponent<Destroyer>();
  // Added after the destroyer, so by the time its turn comes its object is gone and not even "b
  // down" is logged.
  b.GetGameObject().AddComponent<Recorder>(&log);
  LogCapture capture;
  Click({300, 300});
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "bad handler"));
  EXPECT_EQ(log, std::vector<std::string>{"a down at 300"});
  Click({800, 300});  // b destroys itself on the way down: no more events for it
  EXPECT_EQ(log, std::vector<std::string>{"a down at 300"});
  EXPECT_EQ(HitName({800, 300}), "nothing");
}

}  // namespace
}  // namespace engine
