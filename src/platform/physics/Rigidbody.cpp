/*
 * Passes pose reads and writes straight to the object's Transform and stores no pose of its own,
 * so a change made through either is seen by the other.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/scene/Transform.h"

namespace engine {

Vector3 Rigidbody::Position() const { return GetTransform().Position(); }
void Rigidbody::SetPosition(const Vector3& position) { GetTransform().SetPosition(position); }
Quaternion Rigidbody::Rotation() const { return GetTransform().Rotation(); }
void Rigidbody::SetRotation(const Quaternion& rotation) { GetTransform().SetRotation(rotation); }
void Rigidbody::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  GetTransform().SetPositionAndRotation(position, rotation);
}

}  // namespace engine
