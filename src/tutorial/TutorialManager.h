#pragma once
// Decides which tutorial hint the overlay shows: the tutorial of a fixed level when its play
// starts, two situational hints during play (a rope touching an obstacle, ropes knocked out by a
// crossing), and the overlay closed at every level end. It also keeps what the pieces of a
// tutorial level register while the level is built (the hook properties) and the first-step flags
// target holes raise. While the stored integer "TutorialClose" is 1 no request has any effect.
//
//   TutorialsClosed()            whether that integer is 1 (read at every call)
//   PlayerLevel()                the level being built or played as the player counts it (the
//                                save record's 0-based number plus one), to compare with the
//                                tutorial levels Constants names
//
//   TutorialManager(tutorialUI)  the overlay every hint goes through (none: hints show nothing)
//   TutorialType                 the hints; SetTutorial(None) closes the overlay
//   hook properties              written by the pieces while a tutorial level is built, read by
//                                the hints; first-step flags raised by target holes
//   Type()                       the hint most recently accepted
//   Initialize()                 listens to the hub's level start and level end (once)
//   SetTutorial(type)            shows that hint unless it is the current one or tutorials are off;
//                                the type is recorded after its hint ran
//   OnLevelBuild()               the hub is about to build a board: the hooks and flags of the last
//                                one are forgotten, its step scripts and timers end, and the hint
//                                shown is closed, so a replay of a tutorial level (after a loss or a
//                                restart) teaches again and nothing of the last play closes it
//
// The two-step tutorials (levels 2, 3, 7 and 13 as the player counts them) show their first hand
// and text at once, then look at their first-step flag every PollSeconds of game time; once it is
// up they unlock the waiting pin and point the hand at it. The crossing hint shows for
// CrossingHintSeconds on the first CrossingHintLevels levels. None of these is stopped by a level
// end or a later hint; they belong to the board they were started on, and the next build ends them.

#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Task.h"

namespace tethline {

class TutorialUI;

class TutorialManager final : public engine::Component {
 public:
  enum class TutorialType : int {
    None = 0,
    PinSnap = 1,
    PinSnapTwoRopeOneTarget = 2,
    Stick = 3,
    StickUse = 4,
    DifferentColor = 5,
    Obstacle = 6,
    FreeRope = 7,
    MultiColor = 8,
    RopeRopeCutting = 9,
    RopeLineCutting = 10,
  };

  static constexpr float PollSeconds = 0.5f;
  static constexpr float CrossingHintSeconds = 3.0f;
  static constexpr int CrossingHintLevels = 10;  // 0-based level numbers below this show it

  explicit TutorialManager(engine::Ref<TutorialUI> tutorialUI = nullptr) : _tutorialUI(tutorialUI) {}

  // The hook properties: the pieces write them while a tutorial level is built; the hints read them.
  engine::Ref<engine::GameObject> PinSnapPin;
  engine::Ref<engine::GameObject> PinSnapTutorialTargetHole;
  engine::Ref<engine::GameObject> PinSnap2Rope1TargetFirstPin;
  engine::Ref<engine::GameObject> PinSnap2Rope1TargetSecondPin;
  engine::Ref<engine::GameObject> PinSnap2Rope1TargetTargetHole;
  bool Rope2Target1TutorialFirstEnd = false;
  engine::Ref<engine::GameObject> StickFirstPin;
  engine::Ref<engine::GameObject> StickSecondPin;
  engine::Ref<engine::GameObject> StickStick;
  engine::Ref<engine::GameObject> StickTargetHole;
  bool StickTutorialFirstEnd = false;
  engine::Ref<engine::GameObject> DifferentColorFirstPin;
  engine::Ref<engine::GameObject> DifferentColorFirstTarget;
  engine::Ref<engine::GameObject> DifferentColorSecondPin;
  engine::Ref<engine::GameObject> DifferentColorSecondTarget;
  bool DifferentColorTutorialFirstEnd = false;
  engine::Ref<engine::GameObject> FreeRopePin;
  engine::Ref<engine::GameObject> FreeRopeFirstTarget;
  engine::Ref<engine::GameObject> FreeRopeBasePin;
  engine::Ref<engine::GameObject> FreeRopeSecondTarget;
  bool FreeRopeTutorialEnd = false;

  static bool TutorialsClosed();
  static int PlayerLevel();

  TutorialType Type() const { return _tutorialType; }
  void Initialize();
  void SetTutorial(TutorialType type);
  void OnLevelBuild();

 private:
  using Hook = engine::Ref<engine::GameObject> TutorialManager::*;
  using Flag = bool TutorialManager::*;

  void OnLevelStart();
  void OnLevelEnd(bool isWin);
  void RunBranch(TutorialType type);

  // The hints of the types other than None, PinSnap and MultiColor.
  void PinSnap2Rope1Target();
  void StickTutorial();
  void SetStickUseTutorial();
  void SetDifferentColorTutorial();
  void SetObstacleTutorial();
  void SetFreeRopeTutorial();
  engine::Task<> SetRopeRopeCutting();
  void SetRopeLineCutting();

  // Step 2 of a two-step tutorial, once `flag` is up: the overlay closed first if asked, the pin
  // of `locked` unlocked (none: nothing to unlock), the hand from `pin` to `hole`.
  engine::Task<> SecondStep(Flag flag, bool closeFirst, Hook locked, Hook pin, Hook hole);
  void ShowHand(Hook from, Hook to);
  void ShowText(const char* text);
  void CloseOverlay();
  static void Unlock(engine::GameObject* pin);
  // Runs a step script or timer as a procedure of the board in play.
  void OfThisBoard(engine::Task<> procedure);

  TutorialType _tutorialType = TutorialType::None;
  engine::Ref<TutorialUI> _tutorialUI;
  bool _obstacleOpened = false;
  std::vector<engine::RoutineHandle> _boardProcedures;
};

}  // namespace tethline
