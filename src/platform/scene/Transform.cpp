/*
 * Keeps a pose as local values and derives the world pose from them on demand. Setters store local
 * values, converting world input through the parent, and mark this transform and its descendants
 * dirty. A later read rebuilds the cached world values from the topmost dirty ancestor down, and
 * the inverse matrix is worked out separately, when a caller first needs it. Hierarchy changes
 * edit the parent pointer and the parent's child list together, and reparenting also tells the
 * scene when the object becomes active or inactive.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace engine {
namespace {

// Component-wise a / b, leaving a where b is (nearly) zero so a flat parent does not blow up.
Vector3 DivideSafe(const Vector3& a, const Vector3& b) {
  auto div = [](float x, float y) { return std::fabs(y) < 1e-12f ? x : x / y; };
  return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

}  // namespace

// Recursing into the parent first leaves every ancestor clean before this one is marked clean.
// MarkDirty relies on that: it stops at a dirty transform, so a clean one below it would keep
// stale values.
const Transform::World& Transform::GetWorld() const {
  if (!_dirty) return _world;
  const Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
  if (_parent != nullptr) {
    const World& up = _parent->GetWorld();
    // Parent on the left, so the local matrix applies first: a parent at x 10 with scale 2 puts a
    // child at local x 3 at 10 + 2 * 3 = 16.
    _world.localToWorld = up.localToWorld * local;
    _world.rotation = up.rotation * _localRotation;
    _world.lossyScale = Vector3::Scale(up.lossyScale, _localScale);
  } else {
    _world.localToWorld = local;
    _world.rotation = _localRotation;
    _world.lossyScale = _localScale;
  }
  // The stored inverse belongs to the previous matrix; without this reset GetWorldWithInverse
  // would go on returning it.
  _world.inverseReady = false;
  _dirty = false;
  return _world;
}

// A failed inversion is remembered too, so a flat chain is not tried again until something
// changes. In that case worldToLocal holds no usable value, and callers test hasInverse first.
const Transform::World& Transform::GetWorldWithInverse() const {
  const World& world = GetWorld();
  if (!world.inverseReady) {
    const std::optional<Matrix4x4> inverse = world.localToWorld.TryInverse();
    _world.hasInverse = inverse.has_value();
    if (inverse) _world.worldToLocal = *inverse;
    _world.inverseReady = true;
  }
  return _world;
}

// Undoes TRS in reverse order: translation, rotation, then scale. With position 10, scale 2 and no
// rotation, 16 becomes 6 and then 3.
Vector3 Transform::LocalUnapply(const Vector3& p) const {
  // Local rotations are unit quaternions: the conjugate undoes them.
  const Quaternion undo{-_localRotation.x, -_localRotation.y, -_localRotation.z, _localRotation.w};
  return DivideSafe(undo * (p - _localPosition), _localScale);
}

Vector3 Transform::LocalEulerAngles() const { return _localRotation.EulerAngles(); }
void Transform::SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e.x, e.y, e.z)); }

// Goes through the parent's matrix only, so this transform's own cache may stay dirty.
Vector3 Transform::Position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

void Transform::SetPosition(const Vector3& p) {
  _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
  MarkDirty();
}

Quaternion Transform::Rotation() const { return GetWorld().rotation; }

void Transform::SetRotation(const Quaternion& q) {
  if (_parent != nullptr) {
    // World rotations are unit quaternions: the conjugate undoes the parent's.
    const Quaternion up = _parent->Rotation();
    // World rotation is parent * local, so the parent's inverse has to stand on the left.
    _localRotation = Quaternion{-up.x, -up.y, -up.z, up.w} * q;
  } else {
    _localRotation = q;
  }
  MarkDirty();
}

// Either order gives the same result, since each call depends on the parent's world values and not
// on the other's local one.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::EulerAngles() const { return Rotation().EulerAngles(); }
void Transform::SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e.x, e.y, e.z)); }

Vector3 Transform::LossyScale() const { return GetWorld().lossyScale; }

Vector3 Transform::Forward() const { return Rotation() * Vector3{0, 0, 1}; }
Vector3 Transform::Right() const { return Rotation() * Vector3{1, 0, 0}; }
Vector3 Transform::Up() const { return Rotation() * Vector3{0, 1, 0}; }

Vector3 Transform::TransformPoint(const Vector3& local) const {
  return GetWorld().localToWorld.MultiplyPoint3x4(local);
}

// In the fallback the recursion ends at the first ancestor that has an inverse, or at the root.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  const World& w = GetWorldWithInverse();
  if (w.hasInverse) return w.worldToLocal.MultiplyPoint3x4(world);
  // A flattened chain has no inverse: undo it level by level, leaving flat axes as they are.
  return LocalUnapply(_parent ? _parent->InverseTransformPoint(world) : world);
}

Vector3 Transform::TransformDirection(const Vector3& local) const { return Rotation() * local; }

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
  const Quaternion r = Rotation();
  return Quaternion{-r.x, -r.y, -r.z, r.w} * world;
}

Matrix4x4 Transform::LocalToWorldMatrix() const { return GetWorld().localToWorld; }

// A flattened chain yields the zero matrix here, whereas InverseTransformPoint still works out a
// point.
Matrix4x4 Transform::WorldToLocalMatrix() const {
  const World& w = GetWorldWithInverse();
  return w.hasInverse ? w.worldToLocal : Matrix4x4::zero;
}

// Expects this transform to be in its parent's list, as erasing at end() is undefined. The cache
// is not marked dirty here; SetParent does that afterwards.
void Transform::Detach() {
  if (_parent == nullptr) return;
  auto& siblings = _parent->_children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  // A cycle would leave the walks up the parent chain without an end. IsChildOf counts the
  // transform itself, so this also covers self-parenting.
  if (parent != nullptr && parent->IsChildOf(*this)) {
    Log::Error("Cannot make \"" + Name() + "\" a child of itself or of one of its children.");
    return;
  }
  // Read before Detach, while the old parent chain still defines the world pose.
  const Vector3 position = Position();
  const Quaternion rotation = Rotation();
  const Vector3 scale = LossyScale();
  Detach();
  _parent = parent;
  if (parent != nullptr) parent->_children.push_back(this);
  // Needed even when the local values stay, because the world values now come through another
  // parent.
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    // World scale 6 under a parent of scale 2 becomes local 3; on an axis where the parent is
    // flat, the world scale is stored unchanged.
    _localScale = parent ? DivideSafe(scale, parent->LossyScale()) : scale;
    MarkDirty();
  }
  GameObject& object = GetGameObject();
  // Taken before the refresh, so the scene hears only of an actual change. A root counts as having
  // an active parent.
  const bool wasActive = object.ActiveInHierarchy();
  object.RefreshActiveInHierarchy(parent == nullptr || parent->GetGameObject().ActiveInHierarchy());
  if (!wasActive && object.ActiveInHierarchy()) object.GetScene().OnActivated(object);
  if (wasActive && !object.ActiveInHierarchy()) object.GetScene().OnDeactivated();
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->_parent != nullptr) t = t->_parent;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return _children[static_cast<std::size_t>(index)];
}

// Among children with equal names the first in sibling order wins.
Transform* Transform::Find(std::string_view childName) const {
  for (Transform* child : _children) {
    if (child->Name() == childName) return child;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->_parent) {
    if (t == &ancestor) return true;
  }
  return false;
}

int Transform::GetSiblingIndex() const {
  if (_parent == nullptr) return 0;
  const auto& siblings = _parent->_children;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// The index counts positions after removal: moving A to 1 in A, B, C gives B, A, C. Poses do not
// depend on sibling order, so nothing is marked dirty.
void Transform::SetSiblingIndex(int index) {
  if (_parent == nullptr) return;
  auto& siblings = _parent->_children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  // The size is one too many once this child is taken out; the clamp turns 3 of 3 children into
  // index 2, the end.
  if (_parent != nullptr) SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

}  // namespace engine
