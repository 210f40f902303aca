#pragma once
// Decides which tutorial hint the overlay shows: the tutorial of a fixed level when its play
// starts, two situational hints during play, and the overlay closed at every level end. Keeps what
// the pieces of a tutorial level register while it is built (the hook properties).
//
// The hook properties, the hints and the overlay come with the rope pieces and the tutorial
// overlay; until then the manager follows the level events only.

#include "platform/scene/Component.h"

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

  TutorialType Type() const { return _tutorialType; }
  void Initialize();

 private:
  void OnLevelStart();
  void OnLevelEnd(bool isWin);

  TutorialType _tutorialType = TutorialType::None;
};

}  // namespace tethline
