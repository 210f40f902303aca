#include "platform/rope/RopeCollider.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace engine {
namespace {

std::vector<RopeCollider*>& Markers() {
  static std::vector<RopeCollider*> markers;
  return markers;
}

}  // namespace

RopeCollider::RopeCollider() { Markers().push_back(this); }

RopeCollider::~RopeCollider() {
  auto& markers = Markers();
  // Order kept: solvers walk markers in creation order, so runs repeat.
  markers.erase(std::remove(markers.begin(), markers.end(), this), markers.end());
}

Collider* RopeCollider::GetCollider() const { return GetGameObject().GetComponent<Collider>(); }

std::span<RopeCollider* const> RopeCollider::All() { return Markers(); }

}  // namespace engine
