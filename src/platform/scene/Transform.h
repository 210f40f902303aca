#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy. Every object has
// exactly one, made with it. Local values are relative to the parent; world values come through the
// parent chain (the world is Y up, left-handed, rotations as quaternions) and are kept until a local
// value up the chain changes, so reading them is cheap.

#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace engine {

class Transform final : public Component {
 public:
  // Local pose.
  const Vector3& LocalPosition() const { return _localPosition; }
  void SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    MarkDirty();
  }
  const Quaternion& LocalRotation() const { return _localRotation; }
  void SetLocalRotation(const Quaternion& q) {
    _localRotation = q;
    MarkDirty();
  }
  const Vector3& LocalScale() const { return _localScale; }
  void SetLocalScale(const Vector3& s) {
    _localScale = s;
    MarkDirty();
  }
  Vector3 LocalEulerAngles() const;           // degrees
  void SetLocalEulerAngles(const Vector3& e);  // degrees

  // World pose.
  Vector3 Position() const;
  void SetPosition(const Vector3& p);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 EulerAngles() const;           // degrees
  void SetEulerAngles(const Vector3& e);  // degrees
  Vector3 LossyScale() const;            // product of the scales up the chain (exact without skew)

  Vector3 Forward() const;  // local +Z in the world
  Vector3 Right() const;    // local +X
  Vector3 Up() const;       // local +Y

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const;  // rotation only
  Vector3 InverseTransformDirection(const Vector3& world) const;
  Matrix4x4 LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const;

  // Hierarchy. Children are kept in sibling order (drawing order for interface elements).
  Transform* Parent() const { return _parent; }
  // With worldPositionStays the world pose is kept and the local one recomputed; otherwise the
  // local values stay. Parenting under oneself or a descendant is refused with an error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& Root();
  int ChildCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const;  // nullptr when out of range
  Transform* Find(std::string_view childName) const;  // direct child by name
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

 private:
  friend class GameObject;
  friend class Scene;

  // World values, computed when first read after a change up the chain. A dirty transform's
  // descendants are all dirty too, so marking stops at the first one already dirty.
  struct World {
    Matrix4x4 localToWorld;
    Matrix4x4 worldToLocal;  // valid when hasInverse
    Quaternion rotation;
    Vector3 lossyScale;
    bool inverseReady = false;  // worldToLocal computed for this localToWorld
    bool hasInverse = false;    // false for a flattened (zero-scale) chain
  };
  const World& GetWorld() const;
  const World& GetWorldWithInverse() const;
  void MarkDirty() {
    if (_dirty) return;
    _dirty = true;
    for (Transform* child : _children) child->MarkDirty();
  }
  Vector3 LocalUnapply(const Vector3& p) const;
  void Detach();

  mutable World _world;
  mutable bool _dirty = true;

  Vector3 _localPosition{0, 0, 0};
  Quaternion _localRotation{0, 0, 0, 1};
  Vector3 _localScale{1, 1, 1};
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
};

}  // namespace engine
