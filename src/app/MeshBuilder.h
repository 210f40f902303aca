#pragma once
// Triangle meshes on the CPU: the unit mesh of each MeshKind (sizes as MeshKind.h gives them) and
// the pieces they are made of. The GPU copy is a GpuMesh.
//
//   MeshVertex, MeshData   positions and unit normals, triangle indices into the vertices
//   ForKind(kind, out)     the unit mesh of a kind (nothing for RopeTube: see TubeBuilder)
//   Lathe(profile, sides, out)   a profile turned round local Y (radius, height and the normal's
//                          radial and Y parts per point); consecutive profile points are joined
//   Box(out)               the unit cube with flat faces
// Every builder appends to `out`, so several meshes can share one buffer.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/MeshKind.h"

namespace engine {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

class MeshBuilder {
 public:
  struct ProfilePoint {
    float radius;
    float y;
    float normalRadial;
    float normalY;
  };

  static void ForKind(MeshKind kind, MeshData& out);
  static void Lathe(std::span<const ProfilePoint> profile, int sides, MeshData& out);
  static void Box(MeshData& out);

  static constexpr int RoundSides = 24;   // around round shapes: the pieces are a few dozen pixels across
  static constexpr int SphereRings = 12;  // pole to pole
};

}  // namespace engine
