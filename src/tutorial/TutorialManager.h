#pragma once
// Decides which tutorial hint the overlay shows: the tutorial of a fixed level when its play
// starts, two situational hints during play (a rope touching an obstacle, ropes knocked out by a
// crossing), and the overlay closed at every level end. It also keeps what the pieces of a
// tutorial level register while the level is built (the hook properties) and the first-step flags
// target holes raise. While the stored integer "TutorialClose" is 1 no request has any effect.
//
// The overlay and the step scripts come with the tutorial overlay; until then a request records
// its type and shows nothing.

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tethline {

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

  TutorialType Type() const { return _tutorialType; }
  void Initialize();
  void SetTutorial(TutorialType type);

 private:
  void OnLevelStart();
  void OnLevelEnd(bool isWin);
  void RunBranch(TutorialType type);

  TutorialType _tutorialType = TutorialType::None;
  bool _obstacleOpened = false;
};

}  // namespace tethline
