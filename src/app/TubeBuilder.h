#pragma once
// Builds a rope's tube: a smooth round tube through a polyline of world points, with round caps.
// The path is a centripetal Catmull-Rom curve through every point (it passes through them, and
// makes no loops where points bunch up); the rings follow it without twisting. Buffers are
// kept between calls, so building the same ropes every frame allocates nothing once warm.
//
//   Build(points, radius, out)   appends the tube to `out`; one point gives a ball, none nothing.
//                                Points closer than MinSpacing to the previous one are skipped
//   Smooth(points, radius, path) the smoothed path alone (the tube's centre line), for tests
//   Sides                        vertices round each ring

#include <span>
#include <vector>

#include "app/MeshBuilder.h"
#include "platform/math/Vector3.h"

namespace engine {

class TubeBuilder {
 public:
  void Build(std::span<const Vector3> points, float radius, MeshData& out);
  void Smooth(std::span<const Vector3> points, float radius, std::vector<Vector3>& path);

  static constexpr int Sides = 16;
  static constexpr int CapRings = 6;          // from the rim to the tip of each cap
  static constexpr float MinSpacing = 1e-4f;  // world units
  static constexpr int MaxStepsPerSegment = 12;

 private:
  struct Ring {
    Vector3 centre;
    Vector3 normal;  // the frame across the tube
    Vector3 binormal;
    Vector3 tangent;
    float radius;  // of this ring (smaller on the caps)
    float slope;   // sine of the surface's tilt toward the tangent (-1 at the start tip, 1 at the end)
  };

  void AddRings(float radius);
  void Emit(MeshData& out) const;

  std::vector<Vector3> _points;  // the input without repeats
  std::vector<Vector3> _path;
  std::vector<Ring> _body;   // rings through the path
  std::vector<Ring> _rings;  // caps and body, in order along the tube
};

}  // namespace engine
