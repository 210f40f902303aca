#pragma once
// Base of the shape components that ray casts and the rope solver see. The shape follows the
// object's Transform at the moment it is read. Every collider holds an index in the global
// ColliderRegistry from its creation until it is destroyed.
//
//   isTrigger          ray casts still hit triggers; the rope solver ignores them
//   IsEnabled / SetEnabled (Component)   a disabled collider is hit by nothing
//   Layer()            its object's layer, for layer masks
//   RegistryIndex()    stable index in ColliderRegistry
//   IsQueryable()      enabled, on an object active in the hierarchy
//   WorldGeometry()    the shape in world space, now

#include "platform/physics/ColliderGeometry.h"
#include "platform/scene/Component.h"

namespace engine {

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;

  int Layer() const;
  int RegistryIndex() const { return _registryIndex; }
  bool IsQueryable() const { return IsActiveAndEnabled(); }
  virtual ColliderGeometry WorldGeometry() const = 0;

 protected:
  Collider();

 private:
  int _registryIndex = -1;
};

}  // namespace engine
