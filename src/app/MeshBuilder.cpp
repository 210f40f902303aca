/*
 * Builds unit shapes as triangle lists appended to a MeshData. The round shapes describe half an
 * outline as a profile, a list of radii, heights and normals, and Lathe turns it into rings of
 * vertices joined by triangles; Box writes its six faces directly. ForKind chooses the shape. No
 * builder clears its output, so new indices are offset by the vertices already there.
 */
#include "app/MeshBuilder.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace engine {
namespace {

using Profile = std::vector<MeshBuilder::ProfilePoint>;

// A quarter or half circle of the profile: angles in radians from the +radial axis toward +Y.
void Arc(Profile& profile, float centreY, float radius, float fromAngle, float toAngle, int steps) {
  // Both ends are included, so 12 steps give 13 points. The normal is the direction from the arc's
  // centre, which is why c and s serve for both position and normal.
  for (int i = 0; i <= steps; ++i) {
    const float angle = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(steps);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    profile.push_back({radius * c, centreY + radius * s, c, s});
  }
}

void Cylinder(MeshData& out) {
  // Zero-area strips between the repeated rim points keep the rims sharp.
  const Profile profile = {{0.0f, -1.0f, 0.0f, -1.0f}, {0.5f, -1.0f, 0.0f, -1.0f}, {0.5f, -1.0f, 1.0f, 0.0f},
                           {0.5f, 1.0f, 1.0f, 0.0f},   {0.5f, 1.0f, 0.0f, 1.0f},   {0.0f, 1.0f, 0.0f, 1.0f}};
  MeshBuilder::Lathe(profile, MeshBuilder::RoundSides, out);
}

void Sphere(MeshData& out) {
  Profile profile;
  Arc(profile, 0.0f, 0.5f, -Mathf::PI / 2, Mathf::PI / 2, MeshBuilder::SphereRings);
  MeshBuilder::Lathe(profile, MeshBuilder::RoundSides, out);
}

void Capsule(MeshData& out) {
  Profile profile;
  // The lower arc ends at radius 0.5, height -0.5 and the upper one starts at radius 0.5, height
  // 0.5. Lathe joins these neighbours, and that strip is the straight side.
  Arc(profile, -0.5f, 0.5f, -Mathf::PI / 2, 0.0f, MeshBuilder::SphereRings / 2);
  Arc(profile, 0.5f, 0.5f, 0.0f, Mathf::PI / 2, MeshBuilder::SphereRings / 2);
  MeshBuilder::Lathe(profile, MeshBuilder::RoundSides, out);
}

void Torus(MeshData& out) {
  constexpr int TubeSides = 12;
  Profile profile;
  // The 13th point repeats the first, because Lathe does not join the last ring back to the first.
  // Radii run from 0.4 to 0.6.
  for (int i = 0; i <= TubeSides; ++i) {
    const float angle = 2.0f * Mathf::PI * static_cast<float>(i) / TubeSides;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    profile.push_back({0.5f + 0.1f * c, 0.1f * s, c, s});
  }
  MeshBuilder::Lathe(profile, MeshBuilder::RoundSides + 16, out);
}

void Disc(MeshData& out) {
  const Profile profile = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}};
  MeshBuilder::Lathe(profile, MeshBuilder::RoundSides + 16, out);
}

}  // namespace

void MeshBuilder::Lathe(std::span<const ProfilePoint> profile, int sides, MeshData& out) {
  // Fewer than three sides enclose nothing; out is left as it was.
  if (profile.empty() || sides < 3) return;
  const auto first = static_cast<std::uint32_t>(out.vertices.size());
  for (const ProfilePoint& point : profile) {
    for (int j = 0; j < sides; ++j) {
      const float angle = 2.0f * Mathf::PI * static_cast<float>(j) / static_cast<float>(sides);
      const float c = std::cos(angle);
      const float s = std::sin(angle);
      out.vertices.push_back({{point.radius * c, point.y, point.radius * s},
                              Vector3{point.normalRadial * c, point.normalY, point.normalRadial * s}.Normalized()});
    }
  }
  const auto ringSize = static_cast<std::uint32_t>(sides);
  for (std::uint32_t ring = 0; ring + 1 < profile.size(); ++ring) {
    for (std::uint32_t j = 0; j < ringSize; ++j) {
      // The last side wraps to the ring's first vertex, so no seam vertices are repeated. With 24
      // sides, first 0, ring 1 and j 23, next is 0, a 47, b 24, c 71 and d 48.
      const std::uint32_t next = (j + 1) % ringSize;
      const std::uint32_t a = first + ring * ringSize + j;
      const std::uint32_t b = first + ring * ringSize + next;
      const std::uint32_t c = a + ringSize;
      const std::uint32_t d = b + ringSize;
      out.indices.insert(out.indices.end(), {a, c, b, b, c, d});
    }
  }
}

void MeshBuilder::Box(MeshData& out) {
  // Each face: its normal and two axes along it, so the four corners are n +- u +- v (halved).
  struct Face {
    Vector3 normal, u, v;
  };
  const Face faces[] = {
      {Vector3::right, Vector3::up, Vector3::forward}, {Vector3::left, Vector3::forward, Vector3::up},
      {Vector3::up, Vector3::forward, Vector3::right}, {Vector3::down, Vector3::right, Vector3::forward},
      {Vector3::forward, Vector3::right, Vector3::up}, {Vector3::back, Vector3::up, Vector3::right}};
  for (const Face& face : faces) {
    // Every face gets four vertices of its own, 24 in all, since a shared corner could hold just
    // one normal. Swapping a face's u and v would reverse the winding of its triangles.
    const auto first = static_cast<std::uint32_t>(out.vertices.size());
    constexpr float Corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const auto& corner : Corners) {
      out.vertices.push_back({(face.normal + face.u * corner[0] + face.v * corner[1]) * 0.5f, face.normal});
    }
    out.indices.insert(out.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
}

void MeshBuilder::ForKind(MeshKind kind, MeshData& out) {
  switch (kind) {
    case MeshKind::Box:
      Box(out);
      break;
    case MeshKind::Cylinder:
      Cylinder(out);
      break;
    case MeshKind::Sphere:
      Sphere(out);
      break;
    case MeshKind::Torus:
      Torus(out);
      break;
    case MeshKind::Capsule:
      Capsule(out);
      break;
    case MeshKind::Disc:
      Disc(out);
      break;
    // Nothing is appended: this kind has no fixed unit mesh here.
    case MeshKind::RopeTube:
      break;
  }
}

}  // namespace engine
