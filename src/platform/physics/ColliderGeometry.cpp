/*
 * Answers ray, distance and bounds queries for a world-space sphere, capsule or box. Raycast first
 * asks SignedDistance whether the origin is already inside, then solves for the entry distance by
 * shape, and calls SignedDistance again at the hit point for the normal. Ray directions must be
 * unit length: the ball test relies on it, and distances are measured in multiples of the
 * direction.
 */
#include "platform/physics/ColliderGeometry.h"

#include <cmath>
#include <utility>

#include "platform/core/CpuClones.h"

namespace engine {
namespace {

// Entry distance of the ray into a ball, or false. Starting inside gives 0.
bool RayBall(const Ray& ray, Vector3 center, float radius, float& t) {
  const Vector3 m = ray.origin - center;
  const float c = Vector3::Dot(m, m) - radius * radius;
  if (c <= 0.0f) {
    t = 0.0f;
    return true;
  }
  const float b = Vector3::Dot(m, ray.direction);
  if (b > 0.0f) return false;  // outside and pointing away
  // With a unit direction the quadratic's leading term is 1. From 5 units away, straight at a ball
  // of radius 1: b = -5, c = 24, discriminant 1, so t = 4.
  const float discriminant = b * b - c;
  if (discriminant < 0.0f) return false;
  t = Mathf::Max(0.0f, -b - std::sqrt(discriminant));
  return true;
}

// Entry distance into the infinite cylinder round the segment, kept only where the entry lies
// between the segment's ends; the caps are the balls at the ends.
bool RayCylinderSide(const Ray& ray, Vector3 a, Vector3 b, float radius, float& t) {
  const Vector3 axis = b - a;
  const float axisLength2 = Vector3::Dot(axis, axis);
  if (axisLength2 <= 0.0f) return false;
  const Vector3 m = ray.origin - a;
  const float md = Vector3::Dot(m, axis);
  const float nd = Vector3::Dot(ray.direction, axis);
  // Components across the axis, scaled by |axis|^2 to keep divisions out.
  const Vector3 mPerp = m * axisLength2 - axis * md;
  const Vector3 nPerp = ray.direction * axisLength2 - axis * nd;
  const float qa = Vector3::Dot(nPerp, nPerp);
  const float qb = Vector3::Dot(mPerp, nPerp);
  // The radius term carries |axis|^4 to match the squares of the two scaled vectors; the common
  // factor cancels in the root, so entry is still a distance along the ray.
  const float qc = Vector3::Dot(mPerp, mPerp) - radius * radius * axisLength2 * axisLength2;
  if (qa <= 0.0f) return false;  // parallel to the axis: only the caps can be met
  const float discriminant = qb * qb - qa * qc;
  if (discriminant < 0.0f) return false;
  const float entry = (-qb - std::sqrt(discriminant)) / qa;
  // The near root is behind the origin when the ray starts within the infinite cylinder or has
  // passed it; from there the capsule can only be entered through a cap.
  if (entry < 0.0f) return false;
  const float along = md + entry * nd;  // dot(entry - a, axis): 0 at a, |axis|^2 at b
  if (along < 0.0f || along > axisLength2) return false;
  t = entry;
  return true;
}

float Axis(const Vector3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

Vector3 ClosestOnSegment(Vector3 p, Vector3 a, Vector3 b) {
  const Vector3 ab = b - a;
  const float length2 = Vector3::Dot(ab, ab);
  // Equal ends, as in a capsule shortened to a ball, would divide by zero below.
  if (length2 <= 0.0f) return a;
  const float s = Mathf::Clamp01(Vector3::Dot(p - a, ab) / length2);
  return a + ab * s;
}

float BallDistance(Vector3 p, Vector3 center, float radius, Vector3& normal) {
  const Vector3 d = p - center;
  const float length = d.Magnitude();
  normal = length > 0.0f ? d / length : Vector3::up;
  return length - radius;
}

}  // namespace

bool ColliderGeometry::Raycast(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
  Vector3 unused;
  if (SignedDistance(ray.origin, unused) <= 0.0f) {
    distance = 0.0f;
    normal = -ray.direction;
    return maxDistance >= 0.0f;
  }
  float t = Mathf::Infinity;
  switch (shape) {
    case ColliderShape::Sphere:
      if (!RayBall(ray, center, radius, t)) return false;
      break;
    case ColliderShape::Capsule: {
      float candidate;
      // The capsule is the union of the cylinder and its two end balls, so its entry is the
      // smallest of the three; infinity left in t means all missed.
      if (RayCylinderSide(ray, pointA, pointB, radius, candidate)) t = candidate;
      if (RayBall(ray, pointA, radius, candidate)) t = Mathf::Min(t, candidate);
      if (RayBall(ray, pointB, radius, candidate)) t = Mathf::Min(t, candidate);
      if (t == Mathf::Infinity) return false;
      break;
    }
    case ColliderShape::Box: {
      // Slabs in the box's own frame.
      const Vector3 local = ray.origin - center;
      // Starting at 0 rejects a box behind the ray, whose exit is negative.
      float enter = 0.0f;
      float exit = Mathf::Infinity;
      for (int k = 0; k < 3; ++k) {
        const float o = Vector3::Dot(local, axes[k]);
        const float d = Vector3::Dot(ray.direction, axes[k]);
        const float h = Axis(halfExtents, k);
        // Parallel to this pair of faces there is no crossing to divide for, so the origin must
        // already lie between them.
        if (d == 0.0f) {
          if (o < -h || o > h) return false;
          continue;
        }
        float t0 = (-h - o) / d;
        float t1 = (h - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        // The ray is in the box only while in all three slabs: entries 2, 4, 1 and exits 9, 6, 8
        // leave the stretch from 4 to 6.
        enter = Mathf::Max(enter, t0);
        exit = Mathf::Min(exit, t1);
        if (enter > exit) return false;
      }
      t = enter;
      break;
    }
  }
  if (t > maxDistance) return false;
  distance = t;
  const Vector3 point = ray.GetPoint(t);
  SignedDistance(point, normal);
  return true;
}

TETHLINE_HOT_CLONES float ColliderGeometry::SignedDistance(Vector3 point, Vector3& normal) const {
  switch (shape) {
    case ColliderShape::Sphere:
      return BallDistance(point, center, radius, normal);
    case ColliderShape::Capsule:
      return BallDistance(point, ClosestOnSegment(point, pointA, pointB), radius, normal);
    case ColliderShape::Box: {
      const Vector3 d = point - center;
      float local[3];
      float q[3];
      for (int k = 0; k < 3; ++k) {
        local[k] = Vector3::Dot(d, axes[k]);
        q[k] = Mathf::Abs(local[k]) - Axis(halfExtents, k);
      }
      // Only axes on which the point is beyond a face add to the offset: q = (3, -1, 4) gives
      // distance 5. One positive q also keeps the length above zero for the division.
      if (q[0] > 0.0f || q[1] > 0.0f || q[2] > 0.0f) {
        Vector3 outside = Vector3::zero;
        for (int k = 0; k < 3; ++k) {
          if (q[k] > 0.0f) outside += axes[k] * (local[k] < 0.0f ? -q[k] : q[k]);
        }
        const float length = outside.Magnitude();
        normal = outside / length;
        return length;
      }
      // Inside: out through the nearest face.
      int nearest = 0;
      // No q is positive here, so the largest marks the nearest face: (-0.5, -2, -3) picks axis 0
      // and returns -0.5. Ties keep the lower axis.
      for (int k = 1; k < 3; ++k) {
        if (q[k] > q[nearest]) nearest = k;
      }
      normal = local[nearest] < 0.0f ? -axes[nearest] : axes[nearest];
      return q[nearest];
    }
  }
  normal = Vector3::up;
  return 0.0f;
}

void ColliderGeometry::Bounds(Vector3& min, Vector3& max) const {
  switch (shape) {
    case ColliderShape::Sphere: {
      const Vector3 r{radius, radius, radius};
      min = center - r;
      max = center + r;
      return;
    }
    case ColliderShape::Capsule: {
      const Vector3 r{radius, radius, radius};
      min = Vector3::Min(pointA, pointB) - r;
      max = Vector3::Max(pointA, pointB) + r;
      return;
    }
    case ColliderShape::Box: {
      Vector3 extent = Vector3::zero;
      for (int k = 0; k < 3; ++k) {
        // Each box axis adds its absolute reach along world x, y and z. Half extents of 1 turned
        // 45 degrees about z reach 0.707 + 0.707 = 1.414 along x.
        const Vector3 axis = axes[k] * Axis(halfExtents, k);
        extent += Vector3{Mathf::Abs(axis.x), Mathf::Abs(axis.y), Mathf::Abs(axis.z)};
      }
      min = center - extent;
      max = center + extent;
      return;
    }
  }
}

}  // namespace engine
