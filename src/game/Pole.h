#pragma once
// A pole every level's ropes must touch: its body and ring show whether a rope touched it in the
// latest solver step, and Contacted tells the win check. Colours its own material instances only.

#include <memory>

#include "level/ILevelObject.h"
#include "level/IPoolObject.h"
#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/scene/Component.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

namespace tethline {

class Pole final : public engine::Component, public ILevelObject, public IPoolObject {
 public:
  engine::Ref<engine::Renderer> renderer;       // the body
  engine::Ref<engine::Renderer> torusRenderer;  // the ring

  bool Contacted() const { return _contacted; }
  void LevelGenerateInitialization(const LevelObjectInfo* info) override;
  void Initialize() override;  // copies the pole colours from the settings
  void PrepareToGame() override {}
  void Reset() override { ResetPole(); }
  void ResetPole();
  void SetContacted();
  void SetDeContacted();

 protected:
  void Awake() override;  // takes the two renderers' own material instances

 private:
  void Paint(const engine::Color& body, const engine::Color& ring);

  bool _contacted = false;
  engine::Color _normalColor, _normalTorusColor, _wrappedColor, _wrappedTorusColor;
  std::shared_ptr<engine::Material> _material;
  std::shared_ptr<engine::Material> _torusMaterial;
};

}  // namespace tethline
