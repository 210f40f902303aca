#include "app/TubeBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace engine {
namespace {

// The point at `t` of the centripetal Catmull-Rom segment from p1 to p2 (Barry and Goldman's
// pyramid), knots spaced by the square root of the chord lengths.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  // Neighbouring points must differ, since mix divides by the knot gaps; Smooth's spacing filter
  // sees to that. Chords of 1, 4 and 1 give knots 0, 1, 3 and 4, and t = 0.5 then means k = 2.
  const float k0 = 0.0f;
  const float k1 = k0 + std::sqrt(Vector3::Distance(p0, p1));
  const float k2 = k1 + std::sqrt(Vector3::Distance(p1, p2));
  const float k3 = k2 + std::sqrt(Vector3::Distance(p2, p3));
  const float k = k1 + (k2 - k1) * t;
  auto mix = [k](Vector3 a, Vector3 b, float from, float to) { return (a * (to - k) + b * (k - from)) / (to - from); };
  const Vector3 a1 = mix(p0, p1, k0, k1);
  const Vector3 a2 = mix(p1, p2, k1, k2);
  const Vector3 a3 = mix(p2, p3, k2, k3);
  const Vector3 b1 = mix(a1, a2, k0, k2);
  const Vector3 b2 = mix(a2, a3, k1, k3);
  return mix(b1, b2, k1, k2);
}

// A unit vector across `tangent`, preferring the world's up so that flat ropes keep a steady frame.
Vector3 Across(Vector3 tangent) {
  // A tangent within about 26 degrees of vertical takes the right axis instead, because the cross
  // product with a parallel up would shrink to zero.
  const Vector3 axis = std::fabs(tangent.y) < 0.9f ? Vector3::up : Vector3::right;
  return Vector3::Cross(tangent, axis).Normalized();
}

}  // namespace

void TubeBuilder::Smooth(std::span<const Vector3> points, float radius, std::vector<Vector3>& path) {
  path.clear();
  _points.clear();
  for (const Vector3& point : points) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) continue;
    if (_points.empty() || Vector3::Distance(_points.back(), point) >= MinSpacing) _points.push_back(point);
  }
  const std::size_t count = _points.size();
  if (count < 2) {
    path.assign(_points.begin(), _points.end());
    return;
  }
  // Steps about one radius long, and more where the curve turns: round bends between far-apart
  // points and between dense ones that meet at an angle.
  const float stepLength = std::max(radius, 0.01f);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const Vector3 p1 = _points[i];
    const Vector3 p2 = _points[i + 1];
    const Vector3 p0 = i > 0 ? _points[i - 1] : p1 * 2.0f - p2;
    const Vector3 p3 = i + 2 < count ? _points[i + 2] : p2 * 2.0f - p1;
    const float turn = std::max(Vector3::Angle(p1 - p0, p2 - p1), Vector3::Angle(p2 - p1, p3 - p2));
    const int byLength = static_cast<int>(std::ceil(Vector3::Distance(p1, p2) / stepLength));
    const int byTurn = static_cast<int>(std::ceil(turn / MaxTurnDegrees));
    const int steps = std::clamp(std::max(byLength, byTurn), 1, MaxStepsPerSegment);
    path.push_back(p1);
    for (int step = 1; step < steps; ++step) {
      path.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(step) / static_cast<float>(steps)));
    }
  }
  path.push_back(_points.back());
}

void TubeBuilder::Relax(std::span<Vector3> points, float radius) {
  const std::size_t count = points.size();
  if (count < 3 || !(radius > 0.0f)) return;
  _original.assign(points.begin(), points.end());
  _pull.resize(count);
  // Each pass pulls every point toward its neighbours' middle, then pushes it a little further
  // back: zigzags of two to four points die out, long bends come through unchanged.
  constexpr float Pull = 0.5f;
  constexpr float Push = -0.53f;
  for (int pass = 0; pass < RelaxPasses; ++pass) {
    for (const float step : {Pull, Push}) {
      for (std::size_t i = 1; i + 1 < count; ++i) _pull[i] = (points[i - 1] + points[i + 1]) * 0.5f - points[i];
      for (std::size_t i = 1; i + 1 < count; ++i) points[i] = points[i] + _pull[i] * step;
    }
  }
  const float reach = RelaxReach * radius;
  for (std::size_t i = 1; i + 1 < count; ++i) {
    const Vector3 moved = points[i] - _original[i];
    const float distance = moved.Magnitude();
    if (!std::isfinite(distance)) {
      points[i] = _original[i];
    } else if (distance > reach) {
      points[i] = _original[i] + moved * (reach / distance);
    }
  }
}

void TubeBuilder::Build(std::span<const Vector3> points, float radius, MeshData& out) {
  if (!(radius > 0.0f)) return;
  Smooth(points, radius, _path);
  if (_path.empty()) return;
  KeepRings(radius);
  AddRings(radius);
  Emit(out);
}

void TubeBuilder::KeepRings(float radius) {
  _kept.clear();
  const std::size_t count = _path.size();
  if (count == 0) return;
  _kept.push_back(0);
  const float stray = StrayShare * radius;
  const float longest = MaxRingGap * radius;
  const float cosTurn = std::cos(MaxTurnDegrees * Mathf::Deg2Rad);
  std::size_t from = 0;
  while (from + 1 < count) {
    // The farthest point the tube can run to straight from `from`: every point between within
    // reach of the chord, and the path's direction at both ends close to it.
    std::size_t to = from + 1;
    for (std::size_t next = from + 2; next < count; ++next) {
      const Vector3 chord = _path[next] - _path[from];
      const float length = chord.Magnitude();
      if (length > longest) break;
      const Vector3 along = chord / std::max(length, 1e-9f);
      bool straight = Vector3::Dot((_path[from + 1] - _path[from]).Normalized(), along) >= cosTurn &&
                      Vector3::Dot((_path[next] - _path[next - 1]).Normalized(), along) >= cosTurn;
      for (std::size_t k = from + 1; straight && k < next; ++k) {
        const Vector3 offset = _path[k] - _path[from];
        straight = (offset - along * Vector3::Dot(offset, along)).Magnitude() <= stray;
      }
      if (!straight) break;
      to = next;
    }
    _kept.push_back(to);
    from = to;
  }
}

void TubeBuilder::AddRings(float radius) {
  _body.clear();
  _rings.clear();
  const std::size_t count = _path.size();
  auto tangentAt = [this, count](std::size_t i) {
    if (count < 2) return Vector3::up;
    const Vector3 from = _path[i > 0 ? i - 1 : 0];
    const Vector3 to = _path[i + 1 < count ? i + 1 : count - 1];
    const Vector3 tangent = (to - from).Normalized();
    return tangent == Vector3::zero ? Vector3::up : tangent;
  };

  // Body rings, each frame carried over from the last so the tube does not twist.
  Vector3 normal = Across(tangentAt(0));
  for (std::size_t i : _kept) {
    const Vector3 tangent = tangentAt(i);
    Vector3 carried = (normal - tangent * Vector3::Dot(normal, tangent)).Normalized();
    if (carried == Vector3::zero) carried = Across(tangent);
    normal = carried;
    _body.push_back({_path[i], normal, Vector3::Cross(tangent, normal), tangent, radius, 0.0f});
  }

  // Round caps: quarter circles from the tips to the first and last rims.
  const Ring start = _body.front();
  const Ring end = _body.back();
  for (int k = 0; k < CapRings; ++k) {
    const float angle = -Mathf::PI / 2 + (Mathf::PI / 2) * static_cast<float>(k) / CapRings;
    Ring ring = start;
    ring.centre = start.centre + start.tangent * (radius * std::sin(angle));
    ring.radius = radius * std::cos(angle);
    ring.slope = std::sin(angle);
    _rings.push_back(ring);
  }
  _rings.insert(_rings.end(), _body.begin(), _body.end());
  for (int k = 1; k <= CapRings; ++k) {
    const float angle = (Mathf::PI / 2) * static_cast<float>(k) / CapRings;
    Ring ring = end;
    ring.centre = end.centre + end.tangent * (radius * std::sin(angle));
    ring.radius = radius * std::cos(angle);
    ring.slope = std::sin(angle);
    _rings.push_back(ring);
  }
}

void TubeBuilder::Emit(MeshData& out) const {
  // `out` may already hold other meshes, so indices are offset by its vertex count.
  const auto first = static_cast<std::uint32_t>(out.vertices.size());
  for (const Ring& ring : _rings) {
    // Keeps the normal at unit length: a slope of 0.6 leaves 0.8 across. The max guards the root
    // against rounding below zero.
    const float across = std::sqrt(std::max(0.0f, 1.0f - ring.slope * ring.slope));
    for (int j = 0; j < Sides; ++j) {
      const float angle = 2.0f * Mathf::PI * static_cast<float>(j) / Sides;
      const Vector3 direction = ring.normal * std::cos(angle) + ring.binormal * std::sin(angle);
      out.vertices.push_back({ring.centre + direction * ring.radius, direction * across + ring.tangent * ring.slope});
    }
  }
  constexpr auto RingSize = static_cast<std::uint32_t>(Sides);
  for (std::uint32_t ring = 0; ring + 1 < _rings.size(); ++ring) {
    for (std::uint32_t j = 0; j < RingSize; ++j) {
      const std::uint32_t a = first + ring * RingSize + j;
      // The modulo joins the last side back to the first. Each side gives two triangles; at a tip,
      // where the ring shrinks to a point, one of them has practically no area.
      const std::uint32_t b = first + ring * RingSize + (j + 1) % RingSize;
      out.indices.insert(out.indices.end(), {a, a + RingSize, b, b, a + RingSize, b + RingSize});
    }
  }
}

}  // namespace engine
