#pragma once
// A half-line from an origin along a direction, for ray casts and picking.

#include "platform/math/Vector3.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};  // normalised by the constructor

  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.Normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
