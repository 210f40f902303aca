#pragma once
// The rigid body of a game object, as the game uses it: a kinematic switch and a world pose.
// Nothing simulates rigid bodies here: a body that is not kinematic stays where the game puts it
// (its Transform), and the rope attached to it follows it all the same.
//
//   isKinematic                  the switch the pieces flip on pick and release
//   Position(), SetPosition      world position; setting it moves the object's Transform
//   Rotation(), SetRotation      world rotation, likewise
//   SetPositionAndRotation

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace engine {

class Rigidbody final : public Component {
 public:
  bool isKinematic = false;

  Vector3 Position() const;
  void SetPosition(const Vector3& position);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& rotation);
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
};

}  // namespace engine
