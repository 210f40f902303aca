#pragma once
// Turns the player's pointer into rope moves: picks the pin under the finger, makes the held pin
// follow the finger above the board, lights the target hole under it that would take the rope,
// and on release hands the rope to that hole (then knocks crossed ropes out and checks for the
// win) or lets the pin fly home. Takes pointer input from each level start to its end.

#include <cstdint>
#include <vector>

#include "flow/InputManager.h"
#include "platform/core/Object.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"

namespace engine {
class Camera;
}

namespace tethline {

class GameController;
class Pole;
class TargetHole;
class TethlinePoint;

class RopeManager final : public engine::Component, public IInputListener {
 public:
  static constexpr float HeldPinHeight = 0.6f;
  static constexpr float FingerOffsetPixels = 35.0f;  // the pin travels this far above the finger
  static constexpr float FollowRate = 15.0f;          // per second: t = rate x step, clamped to 1

  void Initialize();
  void OnFixedUpdate();  // every physics step of play: the held pin follows the pointer

  void OnDragStarted() override;
  void OnDrag() override;
  void OnDragEnd() override;

  void DeselectRope();
  TethlinePoint* GetCurrentRope() const;

  bool ControlPoles() const;
  bool IsThereObstacleCollision() const;

  // The level's lists: those of the level's GameController from each level start on.
  // The finger-stroke cut of connected ropes: every connected rope whose on-screen shape crosses
  // the stroke (screen pixels) is shown dark while the stroke is drawn, and released from its hole
  // when it is finished. No gesture of the game produces strokes; it waits for a caller.
  void ControlCancelTethline(engine::Vector2 lineStart, engine::Vector2 lineEnd, bool dragEnd = false);
  // Whether segment AB meets segment CD in the plane (ends included), and where along each
  // (0 at A or C, 1 at B or D); parallel segments and an A on the line CD give false, r = s = -1.
  static bool SegmentSegmentIntersection(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d,
                                         float& r, float& s);

  const std::vector<engine::Ref<TethlinePoint>>& Tethlines() const;
  const std::vector<engine::Ref<Pole>>& Poles() const;

 private:
  void OnLevelStart();
  void OnLevelEnd(bool isWin);
  TargetHole* HoleUnderHeldPin() const;
  engine::Task<> ControlOtherRopes(engine::Ref<TethlinePoint> currentRope);
  engine::Task<> ControlLevelCompletion();
  bool ControlRopes() const;

  std::uint32_t _tethlinePointLayer = 0;
  std::uint32_t _targetHoleLayer = 0;
  engine::Ref<TethlinePoint> _currentRope;
  engine::Ref<GameController> _controller;  // whose lists are the level's ropes and poles
  std::vector<engine::Ref<TargetHole>> _targetedEffectHoles;
  engine::Ref<engine::Camera> _mainCamera;
  engine::Vector3 _lineStartPosition;  // read by nothing
  std::vector<engine::Ref<TethlinePoint>> _noRopes;
  std::vector<engine::Ref<Pole>> _noPoles;
};

}  // namespace tethline
