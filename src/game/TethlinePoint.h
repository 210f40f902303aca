#pragma once
// A rope with its pin: one rope of the rope physics from a ball at its start to a pin at its end,
// the pooled object of the TethlinePoint kind. The player drags the pin; target holes connect,
// stack and release it; the game controller and the crossing watcher mark it red when it crosses
// another rope or touches an obstacle. Every piece acts on a rope through these operations only.
//
// States: at home (kinematic pin at its home pose) -> held (lifted to 0.6, scale 1.2, posed every
// physics step) -> connected (in a hole, a trigger) or back home (flown in 0.2 s). While red (a
// crossing or an obstacle contact) a 3 s routine runs; a held rope still red when it fires is let go.

#include <cstdint>
#include <memory>

#include "level/ColorType.h"
#include "level/IPoolObject.h"
#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tween/Easing.h"

namespace engine {
class Collider;
class GameObject;
class Material;
class Renderer;
class Rigidbody;
class RopeActor;
class RopeCursor;
class Transform;
}  // namespace engine

namespace tethline {

class SourceHole;
class TargetHole;

class TethlinePoint : public engine::Component, public IPoolObject {
 public:
  // Set on the template.
  engine::Ref<engine::RopeCursor> cursor;
  engine::Ref<engine::RopeActor> rope;
  engine::Ref<engine::Rigidbody> pinRB;
  engine::Ref<engine::Collider> pinCollider;
  engine::Ref<engine::Renderer> pinRenderer;  // on an object of its own
  engine::Ref<engine::Transform> ballTransform;
  engine::Ref<engine::Renderer> ropeMesh;
  engine::Ref<engine::Transform> baseAttachTransform;

  // IPoolObject. Initialize (once per copy) remembers the rope and pin as the template made them;
  // every set-up starts from there, so a rope lent again starts as its first lending did, whatever
  // it was paid out to, dragged, lifted or marked before. Reset (every return) ends what the rope
  // was doing: its tweens stop, and its length loops end with the lending they belong to.
  void Initialize() override;
  void PrepareToGame() override;
  void Reset() override;

  virtual void Initialize(std::shared_ptr<engine::Material> ropeMaterial, std::shared_ptr<engine::Material> ropeDarkMaterial,
                          std::shared_ptr<engine::Material> pinMaterial, ColorType color, SourceHole* sourceHole);
  virtual engine::Vector2 GetRopeStartPosition() const;  // world (x, z) of the rope's start
  virtual engine::Vector2 GetRopeEndPosition() const;    // world (x, z) of the pin
  virtual void SetPinPositionAndRotation(const engine::Vector3& position, const engine::Quaternion& rotation);
  virtual void Targeted(const engine::Vector3& position, TargetHole* targetHole);
  virtual void Selected(engine::GameObject* activePin);
  virtual void DeSelected();
  virtual void SetDeTargeted(bool fullDetargeted);
  virtual void ChangeLayer(std::string_view layerName, bool fullDetargeted);
  virtual void ChangeLayer(std::string_view layerName, TargetHole* targetHole, bool fullDetargeted);
  virtual void ChangePinRendLayer(std::string_view layerName, bool fullDetargeted);
  virtual void ChangePinRendLayer(std::string_view layerName, TargetHole* targetHole);
  virtual void ChangeTargetedPinPosition(float yPos, TargetHole* hole);

  void CalculateRopeLength();  // the rest length follows the measured length above 1.9 (a rope out of the hand draws in slack)
  void CheckMaterial(bool collision, bool obstacleCollision);
  void RopeCutWarning();
  void FixRopeColor();

  engine::RopeActor* GetRope() const;
  ColorType GetRopeColor() const { return _ropeColorType; }
  engine::GameObject* GetActivePin() const;  // the pin last picked, else the pin

  float SourceDistance() const { return _sourceDistance; }
  float PinDistance() const { return _pinDistance; }
  int TouchRopeParticleCount() const { return _touchRopeParticleCount; }
  void SetTouchRopeParticleCount(int count) { _touchRopeParticleCount = count; }
  bool IsFreeRope() const { return _isFreeRope; }
  void SetIsFreeRope(bool isFreeRope) { _isFreeRope = isFreeRope; }
  bool Collided() const { return _collided; }
  bool ObstacleCollided() const { return _obstacleCollided; }
  bool IsTargeted() const { return _isTargeted; }
  // Every pin of the rope sits in a hole (a free rope has two).
  virtual bool IsFullyConnected() const { return _isTargeted; }

  engine::GameObject* Pin() const;
  void SetPin(engine::GameObject* pinObject);
  const engine::Vector3& DefaultPinPosition() const { return _defaultPinPosition; }
  TargetHole* GetTargetHole() const;
  bool IsRedRoutineRunning() const;

 protected:
  engine::Ref<engine::GameObject> pin;  // carries the pin collider and rigid body
  engine::Ref<engine::GameObject> _activePin;
  engine::Ease _pinSnapEase = engine::Ease::OutSine;
  float _pinSnapTime = 0.2f;

  // A pin as the template made it.
  struct PinAsMade {
    engine::Vector3 localPosition;
    engine::Quaternion localRotation;
    engine::Vector3 localScale{1, 1, 1};
    int layer = 0;
    int rendererLayer = 0;
    bool trigger = false;
    void Remember(const engine::GameObject& pinObject, const engine::Renderer& renderer, const engine::Collider& collider);
    void Restore(engine::GameObject& pinObject, engine::Renderer& renderer, engine::Collider& collider) const;
  };

  // Back to the template's rope and pin, no tween left on them; the free rope adds its base pin.
  virtual void StartAsMade();
  virtual void StopTweens();

  void PinUpEffect();
  // The length loop: a routine of this lending (it ends when the rope goes back to the pool).
  void StartFixingRopeLength(float time);
  engine::Task<> FixTheRopeLength(float time);
  void SetActivePin(engine::GameObject* activePin) { _activePin = activePin; }
  void SetSourceDistance(float d) { _sourceDistance = d; }
  void SetPinDistance(float d) { _pinDistance = d; }
  void FixPinScale();
  static int LayerOf(std::string_view layerName);
  // A free rope lies on the board by itself: its pin starts 1.5 ahead of the rope object rather than
  // at the fixed place a source hole's rope has.
  virtual bool PinStartsAhead() const { return false; }

 private:
  void SetUpRopeColor(std::shared_ptr<engine::Material> ropeMaterial, std::shared_ptr<engine::Material> darkRopeMaterial);
  engine::Task<> RedRopeControl();
  void FixPinPosition();

  bool _isFreeRope = false;
  float _sourceDistance = 0.6f;
  float _pinDistance = 1.0f;
  int _touchRopeParticleCount = 0;
  engine::Ref<SourceHole> _sourceHole;
  engine::Ref<TargetHole> _targetHole;
  ColorType _ropeColorType = ColorType::None;
  engine::Vector3 _defaultPinPosition;
  engine::Quaternion _defaultPinRotation;
  float _defaultRopeLength = 2.04f;
  bool _collided = false;
  bool _obstacleCollided = false;
  std::shared_ptr<engine::Material> _defaultMaterial;
  std::shared_ptr<engine::Material> _defaultDarkMaterial;
  bool _collisionCheck = false;
  bool _isTargeted = false;
  PinAsMade _pinAsMade;
  float _ropeLengthAsMade = 2.04f;
  std::uint32_t _ropeMaskAsMade = 0xFFFF;
  engine::RoutineHandle _coroutine;
  bool _coroutineStarted = false;
};

}  // namespace tethline
