#include "scenes/GameInterface.h"

#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tutorial/TutorialUI.h"
#include "ui/EndUI.h"
#include "ui/InGameUI.h"
#include "ui/LevelCompletedUI.h"
#include "ui/LevelCursor.h"
#include "ui/LevelFailedUI.h"
#include "ui/MoneyUI.h"
#include "ui/ProgressUI.h"
#include "ui/SettingsUI.h"
#include "ui/Sprites.h"
#include "ui/StartUI.h"
#include "ui/UIButtonTap.h"
#include "utils/CanvasHelper.h"

namespace tethline {

std::span<const NamedButton> NamedButtons() {
  static constexpr NamedButton Buttons[] = {
      {"start", "Canvas/StartUI/StartButton"},
      {"settings", "Canvas/StartUI/SettingsButton"},
      {"restart", "Canvas/InGameUI/RestartButton"},
      {"continue", "Canvas/EndUI/LevelCompletedUI/TapToContinueButton"},
      {"replay", "Canvas/EndUI/LevelFailedUI/ReplayButton"},
      {"home", "Canvas/EndUI/LevelFailedUI/BackButton"},
      {"sound", "Canvas/SettingsUI/Window/SoundRow/SoundButton"},
      {"haptic", "Canvas/SettingsUI/Window/HapticRow/HapticButton"},
      {"close", "Canvas/SettingsUI/Window/CloseButton"},
  };
  return Buttons;
}

std::string_view ButtonPath(std::string_view name) {
  for (const NamedButton& button : NamedButtons()) {
    if (button.name == name) return button.path;
  }
  return {};
}
namespace {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Ref;
using engine::Text;
using engine::TextAlignment;
using engine::Transform;
using engine::Vector2;

// Colours that read on the light board behind the panels.
constexpr Color Ink = Color::FromRgba8(0x2B2F3AFF);
constexpr Color Paper = Color::FromRgba8(0xFFFFFFFF);
constexpr Color Primary = Color::FromRgba8(0x34B36AFF);  // the one action a screen leads to
constexpr Color Accent = Color::FromRgba8(0x4C7DFFFF);
constexpr Color Danger = Color::FromRgba8(0xE5484DFF);
constexpr Color Muted = Color::FromRgba8(0xD9DCE3FF);
constexpr Color Gold = Color::FromRgba8(0xF5C542FF);
constexpr Color Dim{0.0f, 0.0f, 0.0f, 0.55f};  // behind the modal panels; the board shows through
// Over the board while the start screen is up: the level waits faintly behind the strip of badges,
// which would otherwise sit on its pieces. The backdrop's slate, so the board seems to sink into it.
constexpr Color Veil{0.60f, 0.68f, 0.76f, 0.8f};

// Anchor points in the parent's rect.
constexpr Vector2 Centre{0.5f, 0.5f};
constexpr Vector2 Top{0.5f, 1.0f};
constexpr Vector2 Bottom{0.5f, 0.0f};
constexpr Vector2 TopLeft{0.0f, 1.0f};
constexpr Vector2 TopRight{1.0f, 1.0f};
constexpr Vector2 Left{0.0f, 0.5f};
constexpr Vector2 Right{1.0f, 0.5f};

// The tutorial overlay. The hint card lies in the strip between the board's near edge and the
// bottom of the screen, so it never covers a piece. The strip is a tenth of the screen's height at
// any size (the camera keeps its vertical view), so the card's centre is anchored at its middle.
// The hand is about a fingertip wide on a phone, white with a dark outline so that it reads on the
// light board and on every rope.
constexpr Vector2 HintCardAnchor{0.5f, 0.05f};
constexpr Vector2 HintCardSize{1040.0f, 140.0f};  // room for two lines of the largest size
constexpr float HintCardPadding = 25.0f;
constexpr float HintFontSize = 56.0f;  // the largest; a long hint takes two lines, then shrinks
constexpr Color HintCardColor{Ink.r, Ink.g, Ink.b, 0.92f};
constexpr Vector2 HandSize{190.0f, 190.0f};
constexpr Vector2 HandFingertip{0.41f, 0.94f};  // in the hand's rect, as Sprites::Hand draws it

constexpr int BadgeCount = 4;  // the fourth slides in from above the screen's top edge
constexpr Vector2 CornerButtonSize{150.0f, 150.0f};
constexpr Vector2 CornerButtonPlace{120.0f, -120.0f};  // from the top-left corner

// An element of `size` pixels whose centre sits at `position` from the anchor point.
GameObject& Element(Transform& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject& object = parent.GetGameObject().GetScene().CreateObject(name, &parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return object;
}

GameObject& FullScreen(Transform& parent, const char* name) {
  GameObject& object = parent.GetGameObject().GetScene().CreateObject(name, &parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  rect.SetSizeDelta({0.0f, 0.0f});
  rect.SetAnchoredPosition({0.0f, 0.0f});
  return object;
}

// Only buttons, windows and dim backgrounds catch presses; pictures on them and labels do not.
Image& Picture(GameObject& object, const char* sprite, Color color, bool catchesPresses = false) {
  auto& image = object.AddComponent<Image>();
  image.sprite = sprite;
  image.color = color;
  image.raycastTarget = catchesPresses;
  return image;
}

Image& Icon(GameObject& parent, const char* name, const char* sprite, Color color, Vector2 size,
            Vector2 anchor = Centre, Vector2 position = {0.0f, 0.0f}) {
  return Picture(Element(parent.GetTransform(), name, anchor, position, size), sprite, color);
}

Text& Label(GameObject& parent, const char* name, std::string text, float fontSize, Color color, Vector2 anchor,
            Vector2 position, Vector2 size, TextAlignment alignment = TextAlignment::Center) {
  auto& label = Element(parent.GetTransform(), name, anchor, position, size).AddComponent<Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  label.alignment = alignment;
  label.raycastTarget = false;
  return label;
}

engine::Button& MakeButton(GameObject& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size,
                           Color color) {
  GameObject& object = Element(parent.GetTransform(), name, anchor, position, size);
  Picture(object, Sprites::RoundedRect, color, true);
  object.AddComponent<UIButtonTap>();
  return object.AddComponent<engine::Button>();
}

GameObject& ObjectOf(engine::Component& component) { return component.GetGameObject(); }

// A panel's own group, wired as its canvasGroup.
engine::CanvasGroup& AddGroup(UIPanel& panel) {
  auto& group = panel.GetGameObject().AddComponent<engine::CanvasGroup>();
  panel.canvasGroup = &group;
  return group;
}

// A white card with a round badge and a title, as the two level-end panels show. The card and
// the buttons below it hang from the screen's centre, so they stay one column at any height.
void ResultCard(GameObject& panel, Color badgeColor, const char* badgeIcon, const char* title) {
  GameObject& window = Element(panel.GetTransform(), "Window", Centre, {0.0f, 50.0f}, {860.0f, 560.0f});
  Picture(window, Sprites::RoundedRect, Paper, true);
  GameObject& badge = Element(window.GetTransform(), "Badge", Top, {0.0f, -190.0f}, {220.0f, 220.0f});
  Picture(badge, Sprites::Circle, badgeColor);
  Icon(badge, "Icon", badgeIcon, Paper, {130.0f, 130.0f});
  Label(window, "Title", title, 80.0f, Ink, Top, {0.0f, -400.0f}, {800.0f, 110.0f});
}

StartUI& BuildStartScreen(Transform& canvas) {
  GameObject& root = FullScreen(canvas, "StartUI");
  Picture(root, "", Veil);

  // Badge i stands 460 units above badge i - 1; badge 0 (the level to play) is just above the
  // progress, so the strip climbs the screen like a road of levels, below the title.
  GameObject& strip = Element(root.GetTransform(), "LevelStrip", Bottom, {0.0f, 700.0f}, {200.0f, 200.0f});
  auto& start = root.AddComponent<StartUI>(strip.GetComponent<engine::RectTransform>());
  AddGroup(start);
  for (int i = 0; i < BadgeCount; ++i) {
    const std::string name = "Badge" + std::to_string(i);
    const float y = StartUI::BadgeSpacing * static_cast<float>(i);
    GameObject& badge = Element(strip.GetTransform(), name.c_str(), Centre, {0.0f, y}, {200.0f, 200.0f});
    auto& cursor = badge.AddComponent<LevelCursor>();
    cursor.sprites = {Sprites::BadgeCurrent, Sprites::Badge};
    cursor.imageBG = &Picture(badge, Sprites::Badge, Accent);
    cursor.levelText = &Label(badge, "Number", std::to_string(i + 1), 84.0f, Paper, Centre, {0.0f, 0.0f},
                              {160.0f, 200.0f});
    start.levelCursors.push_back(&cursor);
  }

  // In the top bar, where play shows it, between the settings button and the money: above the
  // board's far edge, where no piece of any level stands, even at the height of a pole.
  Text& title = Label(root, "LevelTitle", "LEVEL 1", 84.0f, Ink, Top, {0.0f, -110.0f}, {440.0f, 110.0f});

  GameObject& progressObject = Element(root.GetTransform(), "Progress", Bottom, {0.0f, 450.0f}, {520.0f, 130.0f});
  auto& progress = progressObject.AddComponent<ProgressUI>();
  progress.levelTexts.push_back(&title);
  GameObject& current = Element(progressObject.GetTransform(), "CurrentLevel", Left, {65.0f, 0.0f}, {130.0f, 130.0f});
  Picture(current, Sprites::Circle, Accent);
  Icon(current, "ProgressTrack", Sprites::Ring, Muted, {156.0f, 156.0f});
  Image& fill = Icon(current, "ProgressFill", Sprites::Ring, Primary, {156.0f, 156.0f});
  fill.fillMethod = engine::ImageFillMethod::Radial360;
  fill.fillOrigin = engine::RadialOrigin::Top;
  fill.fillClockwise = true;
  fill.fillAmount = 0.0f;
  progress.progressBarFillImage = &fill;
  progress.currentLevelText = &Label(current, "Number", "1", 60.0f, Paper, Centre, {0.0f, 0.0f}, {104.0f, 130.0f});
  Picture(Element(progressObject.GetTransform(), "Link", Centre, {0.0f, 0.0f}, {200.0f, 16.0f}), Sprites::Pill, Muted);
  GameObject& next = Element(progressObject.GetTransform(), "NextLevel", Right, {-65.0f, 0.0f}, {130.0f, 130.0f});
  Picture(next, Sprites::Circle, Muted);
  progress.nextLevelText = &Label(next, "Number", "2", 60.0f, Ink, Centre, {0.0f, 0.0f}, {104.0f, 130.0f});
  start.progressUI = &progress;

  engine::Button& play = MakeButton(root, "StartButton", Bottom, {0.0f, 230.0f}, {620.0f, 180.0f}, Primary);
  Label(ObjectOf(play), "Label", "PLAY", 80.0f, Paper, Centre, {0.0f, 0.0f}, {620.0f, 180.0f});
  play.onClick.AddListener(&start, &StartUI::PressedStartButton);

  engine::Button& settings = MakeButton(root, "SettingsButton", TopLeft, CornerButtonPlace, CornerButtonSize, Paper);
  Icon(ObjectOf(settings), "Icon", Sprites::Gear, Ink, {96.0f, 96.0f});
  settings.onClick.AddListener(&start, &StartUI::PressedSettingsButton);
  return start;
}

InGameUI& BuildInGamePanel(Transform& canvas, ProgressUI& progress) {
  GameObject& root = FullScreen(canvas, "InGameUI");
  auto& panel = root.AddComponent<InGameUI>();
  AddGroup(panel);

  Text& level = Label(root, "LevelLabel", "LEVEL 1", 64.0f, Ink, Top, {0.0f, -110.0f}, {440.0f, 100.0f});
  progress.levelTexts.push_back(&level);

  GameObject& timer = Element(root.GetTransform(), "TimerSection", Top, {0.0f, -230.0f}, {300.0f, 100.0f});
  Picture(timer, Sprites::Pill, Ink);
  Icon(timer, "Clock", Sprites::Clock, Paper, {64.0f, 64.0f}, Left, {60.0f, 0.0f});
  panel.timerText = &Label(timer, "TimerText", "00:00", 56.0f, Paper, Centre, {30.0f, 0.0f}, {190.0f, 100.0f});
  panel.timerSection = &timer;

  engine::Button& restart = MakeButton(root, "RestartButton", TopLeft, CornerButtonPlace, CornerButtonSize, Paper);
  Icon(ObjectOf(restart), "Icon", Sprites::RestartArrow, Ink, {96.0f, 96.0f});
  restart.onClick.AddListener(&panel, &InGameUI::PressedRestartButton);
  return panel;
}

LevelCompletedUI& BuildWinPanel(GameObject& endUI) {
  GameObject& root = FullScreen(endUI.GetTransform(), "LevelCompletedUI");
  Picture(root, "", Dim, true);
  auto& panel = root.AddComponent<LevelCompletedUI>();
  AddGroup(panel);
  ResultCard(root, Primary, Sprites::Check, "LEVEL COMPLETE");

  // The button's group sits inside the panel's: the button fades in with the panel and takes a
  // tap only once the whole panel is in (interactable at 1.5 s), never while it is invisible.
  engine::Button& next = MakeButton(root, "TapToContinueButton", Centre, {0.0f, -400.0f}, {700.0f, 180.0f}, Primary);
  Label(ObjectOf(next), "Label", "TAP TO CONTINUE", 60.0f, Paper, Centre, {0.0f, 0.0f}, {700.0f, 180.0f});
  panel.tapToContinueButtonCanvasGroup = &ObjectOf(next).AddComponent<engine::CanvasGroup>();
  next.onClick.AddListener(&panel, &LevelCompletedUI::PressedTapToContinue);
  return panel;
}

LevelFailedUI& BuildLosePanel(GameObject& endUI) {
  GameObject& root = FullScreen(endUI.GetTransform(), "LevelFailedUI");
  Picture(root, "", Dim, true);
  auto& panel = root.AddComponent<LevelFailedUI>();
  AddGroup(panel);
  ResultCard(root, Danger, Sprites::Cross, "LEVEL FAILED");
  const Ref<LevelFailedUI> handle = &panel;

  // What a player who lost wants first is another go: the big button replays at once (true);
  // the small one below goes back to the level's start screen (false).
  engine::Button& replay = MakeButton(root, "ReplayButton", Centre, {0.0f, -380.0f}, {620.0f, 170.0f}, Primary);
  Icon(ObjectOf(replay), "Icon", Sprites::RestartArrow, Paper, {90.0f, 90.0f}, Left, {90.0f, 0.0f});
  Label(ObjectOf(replay), "Label", "REPLAY", 72.0f, Paper, Centre, {40.0f, 0.0f}, {420.0f, 170.0f});
  replay.onClick.AddListener([handle] {
    if (handle) handle->PressedTapToContinue(true);
  });

  engine::Button& back = MakeButton(root, "BackButton", Centre, {0.0f, -570.0f}, {420.0f, 120.0f}, Paper);
  Icon(ObjectOf(back), "Icon", Sprites::Home, Ink, {70.0f, 70.0f}, Left, {70.0f, 0.0f});
  Label(ObjectOf(back), "Label", "BACK", 56.0f, Ink, Centre, {30.0f, 0.0f}, {260.0f, 120.0f});
  back.onClick.AddListener([handle] {
    if (handle) handle->PressedTapToContinue(false);
  });
  return panel;
}

EndUI& BuildEndPanel(Transform& canvas) {
  GameObject& root = FullScreen(canvas, "EndUI");
  auto& panel = root.AddComponent<EndUI>();
  panel.levelCompletedUI = &BuildWinPanel(root);
  panel.levelFailedUI = &BuildLosePanel(root);
  return panel;
}

// One row of the settings window: a name on the left, the switch on the right.
Image& SwitchRow(GameObject& window, const char* rowName, const char* buttonName, const char* text, float y,
                 const char* icon, engine::Button*& button) {
  GameObject& row = Element(window.GetTransform(), rowName, Centre, {0.0f, y}, {680.0f, 180.0f});
  Label(row, "Label", text, 64.0f, Ink, Left, {170.0f, 0.0f}, {340.0f, 120.0f}, TextAlignment::Left);
  button = &MakeButton(row, buttonName, Right, {-90.0f, 0.0f}, {170.0f, 170.0f}, Accent);
  return Icon(ObjectOf(*button), "Icon", icon, Paper, {110.0f, 110.0f});
}

SettingsUI& BuildSettingsPanel(Transform& canvas) {
  GameObject& root = FullScreen(canvas, "SettingsUI");
  Picture(root, "", Dim, true);
  auto& panel = root.AddComponent<SettingsUI>();
  AddGroup(panel);
  panel.sprSound = {Sprites::SpeakerOff, Sprites::SpeakerOn};
  panel.sprHaptic = {Sprites::PhoneStill, Sprites::PhoneVibrate};

  GameObject& window = Element(root.GetTransform(), "Window", Centre, {0.0f, 0.0f}, {820.0f, 760.0f});
  Picture(window, Sprites::RoundedRect, Paper, true);
  Label(window, "Title", "SETTINGS", 80.0f, Ink, Top, {0.0f, -110.0f}, {480.0f, 110.0f});

  engine::Button* sound = nullptr;
  engine::Button* haptic = nullptr;
  panel.imgSound = &SwitchRow(window, "SoundRow", "SoundButton", "SOUND", 20.0f, Sprites::SpeakerOff, sound);
  panel.imgHaptic =
      &SwitchRow(window, "HapticRow", "HapticButton", "VIBRATION", -200.0f, Sprites::PhoneVibrate, haptic);
  sound->onClick.AddListener(&panel, &SettingsUI::OnPressedSoundButton);
  haptic->onClick.AddListener(&panel, &SettingsUI::OnPressedHapticButton);

  engine::Button& close = MakeButton(window, "CloseButton", TopRight, {-80.0f, -80.0f}, {110.0f, 110.0f}, Muted);
  Icon(ObjectOf(close), "Icon", Sprites::Cross, Ink, {64.0f, 64.0f});
  close.onClick.AddListener(&panel, &SettingsUI::OnPressedCloseButton);
  return panel;
}

MoneyUI& BuildMoneyCounter(Transform& canvas) {
  GameObject& root = Element(canvas, "MoneyUI", TopRight, {-170.0f, -120.0f}, {280.0f, 110.0f});
  Picture(root, Sprites::Pill, Paper);
  Icon(root, "Coin", Sprites::Coin, Gold, {80.0f, 80.0f}, Left, {55.0f, 0.0f});
  auto& money = root.AddComponent<MoneyUI>();
  money.moneyCountText = &Label(root, "Count", "0", 60.0f, Ink, Centre, {42.5f, 0.0f}, {165.0f, 110.0f});
  return money;
}

// The tutorial overlay, over every other panel: the card with the hint text, and the hand above
// it. The hand's pivot is its fingertip, so the tip lands on the point the hand is moved to.
// Nothing on it catches presses: the board and the buttons under it stay playable.
TutorialUI& BuildTutorialOverlay(Transform& canvas) {
  GameObject& root = FullScreen(canvas, "TutorialUI");
  GameObject& card = Element(root.GetTransform(), "HintCard", HintCardAnchor, {0.0f, 0.0f}, HintCardSize);
  Picture(card, Sprites::RoundedRect, HintCardColor);
  Text& text = Label(card, "HintText", "", HintFontSize, Paper, Centre, {0.0f, 0.0f},
                     {HintCardSize.x - 2.0f * HintCardPadding, HintCardSize.y});
  GameObject& hand = Element(root.GetTransform(), "Hand", Centre, {0.0f, 0.0f}, HandSize);
  auto& handRect = *hand.GetComponent<engine::RectTransform>();
  handRect.SetPivot(HandFingertip);
  Picture(hand, Sprites::Hand, Paper);
  auto& overlay = root.AddComponent<TutorialUI>(&handRect, &text, &card);
  AddGroup(overlay);
  hand.SetActive(false);
  card.SetActive(false);
  return overlay;
}

}  // namespace

InterfacePanels BuildGameInterface(engine::Transform& overlayCanvas) {
  InterfacePanels panels;
  StartUI& start = BuildStartScreen(overlayCanvas);
  InGameUI& inGame = BuildInGamePanel(overlayCanvas, *start.progressUI);
  EndUI& end = BuildEndPanel(overlayCanvas);
  SettingsUI& settings = BuildSettingsPanel(overlayCanvas);
  panels.moneyUI = &BuildMoneyCounter(overlayCanvas);
  TutorialUI& tutorial = BuildTutorialOverlay(overlayCanvas);

  // Everything starts hidden; the interface state machine shows the start screen at start-up.
  CanvasHelper::Hide(*start.canvasGroup);
  CanvasHelper::Hide(*inGame.canvasGroup);
  end.Hide();
  CanvasHelper::Hide(*settings.canvasGroup);
  CanvasHelper::Hide(*tutorial.canvasGroup);

  panels.startUI = &start;
  panels.inGameUI = &inGame;
  panels.endUI = &end;
  panels.settingsUI = &settings;
  panels.tutorialUI = &tutorial;
  return panels;
}

}  // namespace tethline
