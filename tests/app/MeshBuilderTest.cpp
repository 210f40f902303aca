/*
 * Builds a mesh for each solid kind and the disc through MeshBuilder::ForKind and checks the
 * result by geometry, not against stored vertex lists. Extents, normal lengths and index ranges
 * are measured first, then the direction of the normals. The last test calls ForKind repeatedly on
 * one MeshData, because builders add to what the mesh already holds.
 */
#include "app/MeshBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(MeshBuilderTest, UnitMeshesHaveTheSizesOfTheirKind) {
  struct Case {
    MeshKind kind;
    std::string name;
    Vector3 low;
    Vector3 high;
  };
  const std::vector<Case> cases = {
      {MeshKind::Box, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {MeshKind::Cylinder, "cylinder", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
      {MeshKind::Sphere, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {MeshKind::Torus, "torus", {-0.6f, -0.1f, -0.6f}, {0.6f, 0.1f, 0.6f}},
      {MeshKind::Capsule, "capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
      {MeshKind::Disc, "disc", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    MeshData mesh;
    MeshBuilder::ForKind(c.kind, mesh);
    ASSERT_FALSE(mesh.indices.empty()) << c.name;
    // The bounds start inverted, low at plus and high at minus infinity, so the first vertex sets
    // both.
    Vector3 low{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    Vector3 high = -low;
    for (const MeshVertex& vertex : mesh.vertices) {
      low = Vector3::Min(low, vertex.position);
      high = Vector3::Max(high, vertex.position);
      EXPECT_NEAR(vertex.normal.Magnitude(), 1.0f, 1e-4f) << c.name;
    }
    EXPECT_TRUE(Vector3::Approximately(low, c.low, 1e-4f)) << c.name << " low " << low;
    EXPECT_TRUE(Vector3::Approximately(high, c.high, 1e-4f)) << c.name << " high " << high;
    EXPECT_EQ(mesh.indices.size() % 3, 0u) << c.name;
    for (std::uint32_t index : mesh.indices) ASSERT_LT(index, mesh.vertices.size()) << c.name;
  }
}

// Normals point out of the shape: away from its axis or centre (the torus: from its tube's core).
TEST(MeshBuilderTest, NormalsPointOutward) {
  for (MeshKind kind : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Torus, MeshKind::Capsule}) {
    MeshData mesh;
    MeshBuilder::ForKind(kind, mesh);
    int inward = 0;
    for (const MeshVertex& vertex : mesh.vertices) {
      const Vector3 p = vertex.position;
      // Each normal is compared with the direction from a core point to its vertex. The origin
      // serves for the box and sphere.
      Vector3 core = Vector3::zero;
      if (kind == MeshKind::Torus) {
        // The tube's core is a ring of radius 0.5: vertex (0.6, 0, 0) gets core (0.5, 0, 0),
        // leaving (0.1, 0, 0) as outward.
        const Vector3 flat{p.x, 0.0f, p.z};
        core = flat.Normalized() * 0.5f;
      } else if (kind == MeshKind::Capsule) {
        core = {0.0f, Mathf::Clamp(p.y, -0.5f, 0.5f), 0.0f};
      } else if (kind == MeshKind::Cylinder) {
        // Stopping at 0.99 leaves a cap vertex at y = 1 an upward offset of 0.01. With 1.0 the
        // offset would have no height, and a flipped cap normal would pass.
        core = {0.0f, Mathf::Clamp(p.y, -0.99f, 0.99f), 0.0f};
      }
      if (Vector3::Dot(vertex.normal, p - core) < -1e-5f) ++inward;
    }
    EXPECT_EQ(inward, 0) << "kind " << static_cast<int>(kind);
  }
  MeshData disc;
  MeshBuilder::ForKind(MeshKind::Disc, disc);
  for (const MeshVertex& vertex : disc.vertices) EXPECT_EQ(vertex.normal, Vector3::up);
}

TEST(MeshBuilderTest, BuildersAppend) {
  MeshData mesh;
  MeshBuilder::ForKind(MeshKind::Box, mesh);
  const std::size_t boxVertices = mesh.vertices.size();
  MeshBuilder::ForKind(MeshKind::Sphere, mesh);
  std::uint32_t lowest = ~0u;
  // The box fills the first 36 indices, six faces of two triangles. The sphere's indices must
  // start at the box's vertex count, or its triangles would use box corners.
  for (std::size_t i = 36; i < mesh.indices.size(); ++i) lowest = std::min(lowest, mesh.indices[i]);
  EXPECT_EQ(lowest, boxVertices);
  const std::size_t both = mesh.vertices.size();
  MeshBuilder::ForKind(MeshKind::RopeTube, mesh);  // built per frame from the rope's particles
  EXPECT_EQ(mesh.vertices.size(), both);
}

}  // namespace
}  // namespace engine
