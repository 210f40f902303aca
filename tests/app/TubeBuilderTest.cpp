/*
 * Checks the three operations of TubeBuilder on ropes given as lists of points: Smooth turns the
 * points into a finer path, Build appends a closed tube round them to a mesh, and Relax
 * straightens the points in place. The surface test ties the first two together by measuring
 * Build's vertices against the path from Smooth for the same points and radius. Several tests
 * reuse one builder for rope after rope, so anything left over from an earlier call would show in
 * a later result.
 */
#include "app/TubeBuilder.h"

#include "platform/math/Vector2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Polyline {
  std::string name;
  std::vector<Vector3> points;
  float radius;
};

// Ropes as the game has them: dense particles on the board, a few far-apart points, a bend round
// a pole, points that repeat, and one standing up off the board.
std::vector<Polyline> Ropes() {
  // "repeats" has segments of zero length at its start and in its middle, and the first segment of
  // "upright" is parallel to the y axis, so neither a segment's direction nor a sideways axis
  // taken from world up can be relied on.
  std::vector<Polyline> ropes = {
      {"straight", {{0, 0.1f, 0}, {4, 0.1f, 0}}, 0.1f},
      {"zigzag", {{-3, 0.2f, -3}, {-1, 0.2f, -1}, {1, 0.2f, -3.5f}, {3, 0.2f, -2}}, 0.2f},
      {"repeats", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 0.05f},
      {"upright", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0.5f}}, 0.08f},
  };
  Polyline dense{"dense bend", {}, 0.05f};
  // 61 points over 3 radians at radius 0.8 make an arc of 2.4, so they lie about 0.04 apart,
  // closer than the rope's radius of 0.05.
  for (int i = 0; i <= 60; ++i) {
    const float angle = static_cast<float>(i) / 60.0f * 3.0f;
    dense.points.push_back({std::cos(angle) * 0.8f, 0.05f, std::sin(angle) * 0.8f});
  }
  ropes.push_back(dense);
  return ropes;
}

// Distance from p to the polyline, and the nearest point on it.
float DistanceToPath(Vector3 p, const std::vector<Vector3>& path, Vector3& nearest) {
  // A path of fewer than two points has no segment: the result is then infinity and nearest is not
  // written.
  float best = Mathf::Infinity;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Vector3 a = path[i];
    const Vector3 ab = path[i + 1] - a;
    // Clamping keeps the nearest point on the segment, so beyond an end the distance is taken from
    // the end point. For a repeated point ab is zero, and the floor of 1e-12 gives t = 0 instead
    // of 0/0.
    const float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / std::max(Vector3::Dot(ab, ab), 1e-12f));
    const Vector3 on = a + ab * t;
    if (Vector3::Distance(p, on) < best) {
      best = Vector3::Distance(p, on);
      nearest = on;
    }
  }
  return best;
}

TEST(TubeBuilderTest, ThePathPassesThroughEveryPointInOrder) {
  TubeBuilder builder;
  for (const Polyline& rope : Ropes()) {
    std::vector<Vector3> path;
    builder.Smooth(rope.points, rope.radius, path);
    // Carried over from point to point and never reset, which is what enforces the order. It does
    // not step past a match, so a repeated point may match the same path entry again.
    std::size_t at = 0;
    for (const Vector3& point : rope.points) {
      while (at < path.size() && !Vector3::Approximately(path[at], point, 1e-5f)) ++at;
      EXPECT_LT(at, path.size()) << rope.name << ": a point is missing or out of order";
    }
    EXPECT_TRUE(Vector3::Approximately(path.front(), rope.points.front(), 1e-6f)) << rope.name;
    EXPECT_TRUE(Vector3::Approximately(path.back(), rope.points.back(), 1e-6f)) << rope.name;
  }
}

TEST(TubeBuilderTest, CornersBetweenFarPointsAreRounded) {
  TubeBuilder builder;
  std::vector<Vector3> path;
  builder.Smooth(std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {4, 0, 2}}, 0.1f, path);
  // Stays 0 for a path with no inner point, which would pass the angle limit; the size check below
  // rules that out.
  float sharpest = 0.0f;
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    sharpest = std::max(sharpest, Vector3::Angle(path[i] - path[i - 1], path[i + 1] - path[i]));
  }
  EXPECT_GT(path.size(), 12u);
  EXPECT_LT(sharpest, 30.0f) << "the polyline turns by 90 degrees at once";
}

TEST(TubeBuilderTest, TheSurfaceIsOneRadiusFromThePathWithOutwardNormals) {
  TubeBuilder builder;
  for (const Polyline& rope : Ropes()) {
    std::vector<Vector3> path;
    builder.Smooth(rope.points, rope.radius, path);
    MeshData mesh;
    builder.Build(rope.points, rope.radius, mesh);
    ASSERT_FALSE(mesh.vertices.empty()) << rope.name;
    int wrong = 0;
    for (const MeshVertex& vertex : mesh.vertices) {
      Vector3 nearest;
      const float distance = DistanceToPath(vertex.position, path, nearest);
      // Holds for the round caps too, because their nearest path point is the end itself. With a
      // radius of 0.2 the distance must lie between 0.19 and 0.21.
      const bool onSurface = std::fabs(distance - rope.radius) < rope.radius * 0.05f;
      // A dot product of 0.9 between unit vectors allows a tilt of about 26 degrees from straight
      // outward.
      const bool outward = Vector3::Dot(vertex.normal, (vertex.position - nearest).Normalized()) > 0.9f;
      const bool unit = std::fabs(vertex.normal.Magnitude() - 1.0f) < 1e-3f;
      if (!onSurface || !outward || !unit) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << rope.name << ": " << wrong << " of " << mesh.vertices.size() << " vertices";
    for (std::uint32_t index : mesh.indices) ASSERT_LT(index, mesh.vertices.size()) << rope.name;
    EXPECT_EQ(mesh.indices.size() % 3, 0u) << rope.name;
  }
}

TEST(TubeBuilderTest, RoundCapsReachOneRadiusPastTheEnds) {
  TubeBuilder builder;
  MeshData mesh;
  builder.Build(std::vector<Vector3>{{0, 0.1f, 0}, {4, 0.1f, 0}}, 0.1f, mesh);
  float lowest = Mathf::Infinity;
  float highest = Mathf::NegativeInfinity;
  for (const MeshVertex& vertex : mesh.vertices) {
    lowest = std::min(lowest, vertex.position.x);
    highest = std::max(highest, vertex.position.x);
  }
  // The centre line runs from x = 0 to 4, so flat ends would stop there; caps of radius 0.1 reach
  // -0.1 and 4.1.
  EXPECT_NEAR(lowest, -0.1f, 1e-4f);
  EXPECT_NEAR(highest, 4.1f, 1e-4f);
}

TEST(TubeBuilderTest, OnePointIsABallAndNothingIsNothing) {
  TubeBuilder builder;
  MeshData ball;
  builder.Build(std::vector<Vector3>{{1, 2, 3}}, 0.3f, ball);
  ASSERT_FALSE(ball.vertices.empty());
  for (const MeshVertex& vertex : ball.vertices) {
    EXPECT_NEAR(Vector3::Distance(vertex.position, {1, 2, 3}), 0.3f, 1e-4f);
  }

  // All three calls append to this one mesh. Its count equals one ball's only if the empty list
  // and the zero radius add nothing, and if the number of vertices does not depend on the radius,
  // 0.1 here against 0.3 above.
  MeshData none;
  builder.Build(std::vector<Vector3>{}, 0.3f, none);
  builder.Build(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}, 0.0f, none);
  builder.Build(std::vector<Vector3>{{0, 0, 0}, {Mathf::Infinity, 0, 0}}, 0.1f, none);  // a ball at the finite point
  EXPECT_EQ(none.vertices.size(), ball.vertices.size());
}

TEST(TubeBuilderTest, TubesAppendToOneMesh) {
  TubeBuilder builder;
  MeshData mesh;
  builder.Build(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}, 0.1f, mesh);
  const std::size_t firstVertices = mesh.vertices.size();
  const std::size_t firstIndices = mesh.indices.size();
  builder.Build(std::vector<Vector3>{{0, 0, 5}, {1, 0, 5}, {2, 0, 6}}, 0.1f, mesh);
  ASSERT_GT(mesh.indices.size(), firstIndices);
  // Looks only at the indices the second call appended. The assertion before it matters: an empty
  // range would leave low and high pointing at the end.
  const auto [low, high] = std::minmax_element(mesh.indices.begin() + static_cast<std::ptrdiff_t>(firstIndices),
                                               mesh.indices.end());
  EXPECT_GE(*low, firstVertices) << "the second tube's triangles use its own vertices";
  EXPECT_LT(*high, mesh.vertices.size());
}

// A rope lying straight along x but zigzagging across it by half its thickness every other
// particle or every two, the way a rope taking in slack buckles for a moment.
std::vector<Vector3> Zigzag(int period, float amplitude) {
  std::vector<Vector3> points;
  for (int i = 0; i <= 48; ++i) {
    // Integer division sets the rhythm: period 2 gives + - + -, period 4 gives + + - -. A period
    // below 2 would divide by zero.
    const float side = (i / (period / 2)) % 2 == 0 ? amplitude : -amplitude;
    points.push_back({0.065f * static_cast<float>(i), 0.065f, i == 0 || i == 48 ? 0.0f : side});
  }
  return points;
}

TEST(TubeBuilderTest, RelaxIronsOutShortZigzagsAndLeavesTheEnds) {
  constexpr float Radius = 0.065f;
  TubeBuilder builder;
  for (int period : {2, 4}) {
    std::vector<Vector3> points = Zigzag(period, 0.5f * Radius);
    const std::vector<Vector3> before = points;
    builder.Relax(points, Radius);
    // Exact equality, as the ends must not move at all.
    EXPECT_EQ(points.front(), before.front());
    EXPECT_EQ(points.back(), before.back());
    float widest = 0.0f;
    // The four points at each end are left out, so the limit applies only to the inner stretch.
    for (std::size_t i = 4; i + 4 < points.size(); ++i) widest = std::max(widest, std::fabs(points[i].z));
    // The zigzag starts 0.0325 wide to each side and must drop below about 0.0049, losing at least
    // 85 percent.
    EXPECT_LT(widest, 0.15f * 0.5f * Radius) << "a zigzag every " << period << " particles is still there";
  }
}

TEST(TubeBuilderTest, RelaxKeepsARopeRoundAPoleFromSinkingIntoIt) {
  // In along -z, three quarters round a pole of radius 0.2 at the origin, out along +x.
  constexpr float Radius = 0.065f;
  // Distance of the rope's centre line from the axis when its surface just touches the pole:
  // 0.265.
  constexpr float Round = 0.2f + Radius;
  std::vector<Vector3> points;
  // Stops at i = 1, one spacing short of z = 0, because the arc's first point is (-Round, Radius,
  // 0) and would otherwise appear twice.
  for (int i = 12; i > 0; --i) points.push_back({-Round, Radius, -0.065f * static_cast<float>(i)});
  // The arc is about 1.249 long, which at 0.065 a step gives 19 steps, close to the spacing of the
  // straight parts.
  const int arc = static_cast<int>(1.5f * Mathf::PI * Round / 0.065f);
  for (int i = 0; i <= arc; ++i) {
    // Falls from pi to -pi/2, through +z and +x, and ends at z = -Round, where the way out along
    // +x begins.
    const float angle = Mathf::PI - 1.5f * Mathf::PI * static_cast<float>(i) / static_cast<float>(arc);
    points.push_back({Round * std::cos(angle), Radius, Round * std::sin(angle)});
  }
  const Vector3 last = points.back();
  for (int i = 1; i <= 12; ++i) points.push_back(last + Vector3{0.065f * static_cast<float>(i), 0.0f, 0.0f});

  TubeBuilder builder;
  const std::vector<Vector3> before = points;
  builder.Relax(points, Radius);
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Height is dropped, as the pole stands along y. The straight parts start at Round from the
    // axis and lead away, so the same lower bound fits every point.
    const float fromAxis = Vector2{points[i].x, points[i].z}.Magnitude();
    EXPECT_GE(fromAxis, Round - 0.1f * Radius) << "point " << i << " sinks into the pole";
    EXPECT_LE(Vector3::Distance(points[i], before[i]), TubeBuilder::RelaxReach * Radius + 1e-5f) << "point " << i;
  }
  // The bend itself is still there: the middle of the arc has not been pulled off it.
  const Vector3 middle = points[12 + static_cast<std::size_t>(arc / 2)];
  EXPECT_NEAR((Vector2{middle.x, middle.z}).Magnitude(), Round, 0.1f * Radius);
}

TEST(TubeBuilderTest, RelaxLeavesShortOrBrokenInputAlone) {
  TubeBuilder builder;
  // With two points there is no inner point to move.
  std::vector<Vector3> two{{0, 0, 0}, {1, 0, 0}};
  builder.Relax(two, 0.1f);
  EXPECT_EQ(two, (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}));
  std::vector<Vector3> broken{{0, 0, 0}, {Mathf::Infinity, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  builder.Relax(broken, 0.1f);
  // Only the neighbours are checked; point 1 may stay infinite, but averaging it into the others
  // would spread the infinity.
  for (std::size_t i : {std::size_t{0}, std::size_t{2}, std::size_t{3}}) {
    EXPECT_TRUE(std::isfinite(broken[i].x)) << "point " << i << " stays finite beside a broken one";
  }
}

}  // namespace
}  // namespace engine
