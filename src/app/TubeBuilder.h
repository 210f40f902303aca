#pragma once
// Builds a rope's tube: a smooth round tube through a polyline of world points, with round caps.
// The path is a centripetal Catmull-Rom curve through every point (it passes through them, and
// makes no loops where points bunch up), cut finer where it bends, so no ring turns more than
// MaxTurnDegrees from the last; the rings follow it without twisting. Where the path runs
// straight, rings are spared: one stands wherever the tube would otherwise stray from the path by
// more than StrayShare of its radius, or turn more than MaxTurnDegrees, or run longer than
// MaxRingGap radii. Buffers are kept between calls, so building the same ropes every frame
// allocates nothing once warm.
//
//   Build(points, radius, out)   appends the tube to `out`; one point gives a ball, none nothing.
//                                Points closer than MinSpacing to the previous one are skipped
//   Smooth(points, radius, path) the smoothed path alone (the tube's centre line), for tests
//   Relax(points, radius)        irons the short kinks out of a rope's particles, in place, before
//                                they are built: the zigzags a rope makes while it takes in slack,
//                                a few particles long, go; bends as long as a pole's girth keep their
//                                shape and radius (a low-pass filter that does not shrink curves,
//                                Taubin's), so a rope round a pole does not sink into it. The ends
//                                stay put, and no point moves farther than RelaxReach radii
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
  void Relax(std::span<Vector3> points, float radius);

  static constexpr int Sides = 12;
  static constexpr int CapRings = 4;          // from the rim to the tip of each cap
  static constexpr float MinSpacing = 1e-4f;  // world units
  static constexpr int MaxStepsPerSegment = 12;
  static constexpr float MaxTurnDegrees = 9.0f;
  static constexpr float StrayShare = 0.03f;
  static constexpr float MaxRingGap = 8.0f;
  static constexpr int RelaxPasses = 10;
  static constexpr float RelaxReach = 1.0f;

 private:
  struct Ring {
    Vector3 centre;
    Vector3 normal;  // the frame across the tube
    Vector3 binormal;
    Vector3 tangent;
    float radius;  // of this ring (smaller on the caps)
    float slope;   // sine of the surface's tilt toward the tangent (-1 at the start tip, 1 at the end)
  };

  void KeepRings(float radius);
  void AddRings(float radius);
  void Emit(MeshData& out) const;

  std::vector<Vector3> _points;  // the input without repeats
  std::vector<Vector3> _original;  // Relax's input
  std::vector<Vector3> _pull;      // toward the neighbours' middle, per point
  std::vector<Vector3> _path;
  std::vector<std::size_t> _kept;  // the path points that carry a ring
  std::vector<Ring> _body;   // rings through the path
  std::vector<Ring> _rings;  // caps and body, in order along the tube
};

}  // namespace engine
