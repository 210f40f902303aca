#pragma once
// A hole that receives pins: it accepts the colours its level record lists, up to a capacity,
// stacks the pins it holds with only the newest pickable, and shows how many more it can take.
// On the first tutorial levels it also registers itself with the tutorial and reports first steps.

#include <vector>

#include "level/ColorType.h"
#include "level/ILevelObject.h"
#include "level/IPoolObject.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class GameObject;
}

namespace tethline {

class HoleCanvas;
class HoleRopeCountText;
class TethlinePoint;

class TargetHole final : public engine::Component, public ILevelObject, public IPoolObject {
 public:
  engine::Ref<HoleCanvas> holeCanvas;
  engine::Ref<engine::GameObject> targetedEffect;  // the hover highlight; active means lit

  void LevelGenerateInitialization(const LevelObjectInfo* info) override;
  bool CanTargeted(ColorType color, TethlinePoint* rope) const;
  void ReceiveRope(TethlinePoint* rope);
  void UpdateTargetHole(TethlinePoint* tethline);
  void OpenTargetedEffect(bool state, ColorType color = ColorType::None);
  void Initialize() override {}
  void PrepareToGame() override {}
  void Reset() override;

  int CanReceiveRopeCount() const { return _canReceiveRopeCount; }
  const std::vector<engine::Ref<TethlinePoint>>& TargetedRopes() const { return _targetedRopes; }
  HoleRopeCountText* CountText() const;

  // Height of the pin at list position i of n (0 the oldest): the top pin at 0.5, then 0.4 lower each.
  static float StackHeight(int i, int n) { return TopYPosition - DifYPosition * static_cast<float>(n - 1 - i); }
  static constexpr float TopYPosition = 0.5f;
  static constexpr float DifYPosition = 0.4f;

 private:
  void SetGetRopeText();

  std::vector<ColorType> _holeColors;
  int _canReceiveRopeCount = 0;
  int _defaultReceiveRopeCount = 0;
  std::vector<engine::Ref<TethlinePoint>> _targetedRopes;
  engine::Ref<HoleRopeCountText> _holeRopeCountText;
};

}  // namespace tethline
