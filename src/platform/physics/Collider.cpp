/*
 * Ties registration to lifetime: construction takes a registry index and destruction frees it,
 * whether or not the collider is enabled.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/ColliderRegistry.h"
#include "platform/scene/GameObject.h"

namespace engine {

Collider::Collider() : _registryIndex(ColliderRegistry::Add(*this)) {}

Collider::~Collider() { ColliderRegistry::Remove(_registryIndex); }

int Collider::Layer() const { return GetGameObject().Layer(); }

}  // namespace engine
