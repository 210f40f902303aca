#pragma once
// A rope that lies on the board by itself, with a pin at each end: the rope's pin at its end and a
// base pin at its start. Either pin can be picked and connected; the rope counts as connected for
// the win only with both pins in holes. Every rope operation acts on the pin that is meant: the
// base pin when it is the active pin or the hole in question holds it, else the normal pin.

#include "game/TethlinePoint.h"
#include "level/ILevelObject.h"

namespace tethline {

class FreeTethline final : public TethlinePoint, public ILevelObject {
 public:
  // Set on the template.
  engine::Ref<engine::GameObject> basePin;
  engine::Ref<engine::Rigidbody> basePinRB;
  engine::Ref<engine::Collider> basePinCollider;
  engine::Ref<engine::Renderer> basePinRenderer;  // on an object of its own
  engine::Ref<engine::GameObject> normalPinPlaceHolder;
  engine::Ref<engine::GameObject> basePinPlaceHolder;

  void LevelGenerateInitialization(const LevelObjectInfo* info) override;

  void Initialize() override;  // the template's base pin is remembered beside the pin

  void Initialize(std::shared_ptr<engine::Material> ropeMaterial, std::shared_ptr<engine::Material> ropeDarkMaterial,
                  std::shared_ptr<engine::Material> pinMaterial, ColorType color, SourceHole* sourceHole) override;
  engine::Vector2 GetRopeStartPosition() const override;
  engine::Vector2 GetRopeEndPosition() const override;
  void SetPinPositionAndRotation(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  void Targeted(const engine::Vector3& position, TargetHole* targetHole) override;
  void Reset() override;
  void Selected(engine::GameObject* activePin) override;
  void DeSelected() override;
  void SetDeTargeted(bool fullDetargeted) override;
  void ChangeLayer(std::string_view layerName, bool fullDetargeted) override;
  void ChangeLayer(std::string_view layerName, TargetHole* targetHole, bool fullDetargeted) override;
  void ChangePinRendLayer(std::string_view layerName, bool fullDetargeted) override;
  void ChangePinRendLayer(std::string_view layerName, TargetHole* targetHole) override;
  void ChangeTargetedPinPosition(float yPos, TargetHole* hole) override;

  engine::GameObject* GetBasePin() const;
  bool IsBaseTargeted() const { return _isBaseTargeted; }
  bool IsFullyConnected() const override { return IsTargeted() && _isBaseTargeted; }
  TargetHole* GetBaseTargetHole() const;

 protected:
  bool PinStartsAhead() const override { return true; }
  void StartAsMade() override;
  void StopTweens() override;

 private:
  bool BaseIsActive() const;
  void FixBasePinPosition();

  engine::Ref<TargetHole> _baseTargetHole;
  engine::Vector3 _defaultBasePinPosition;
  engine::Quaternion _defaultBasePinRotation;
  bool _isBaseTargeted = false;
  PinAsMade _basePinAsMade;
};

}  // namespace tethline
