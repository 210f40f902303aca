#include "game/CrossingGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/random/Random.h"

namespace tethline {
namespace {

using engine::Random;
using engine::Vector4;
using Pairs = std::vector<std::pair<int, int>>;

constexpr float Crossing = 0.1f;

// Distance is taken on x and z only, so height plays no part, and a pair exactly at the limit does
// not count.
bool Close(const Vector4& a, const Vector4& b) { return std::hypot(a.x - b.x, a.z - b.z) < Crossing; }

// Boards like the game's: ropes as random walks of particles 0.065 apart, many crossing.
std::vector<Vector4> RandomBoard(int ropes, int particlesPerRope) {
  std::vector<Vector4> points;
  for (int r = 0; r < ropes; ++r) {
    float x = Random::Range(-3.4f, 3.4f), z = Random::Range(-5.6f, 5.6f);
    float heading = Random::Range(0.0f, 6.283f);
    for (int k = 0; k < particlesPerRope; ++k) {
      heading += Random::Range(-0.3f, 0.3f);
      x += 0.065f * std::cos(heading);
      z += 0.065f * std::sin(heading);
      points.push_back({x, Random::Range(0.0f, 0.6f), z, 1});
    }
  }
  return points;
}

TEST(CrossingGridTest, MeetsTheSameClosePairsInTheSameOrderAsAWalkOverEveryParticle) {
  // The generator's state is global and each board reseeds it, so it is saved here to be put back
  // after the last board.
  const Random::State saved = Random::GetState();
  CrossingGrid grid(Crossing);
  for (int board = 0; board < 40; ++board) {
    Random::InitState(board);
    // Sizes run from 2 ropes of 20 particles on board 0 to 5 ropes of 293 on board 39.
    const std::vector<Vector4> points = RandomBoard(2 + board % 12, 20 + 7 * board);
    grid.Build(points);
    // The smallest board has 40 points and the highest board number is 39, so the starting index
    // equals the board number.
    const int held = board % static_cast<int>(points.size());
    Pairs walk, searched;
    for (int i = held; i < static_cast<int>(points.size()); i += 3) {
      for (int j = 0; j < static_cast<int>(points.size()); ++j) {
        if (j != i && Close(points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>(j)])) walk.emplace_back(i, j);
      }
      grid.ForNeighbours(points[static_cast<std::size_t>(i)], [&](int j) {
        if (j != i && Close(points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>(j)])) searched.emplace_back(i, j);
      });
    }
    // The lists are compared as sequences, so a right set of pairs in another order fails too.
    ASSERT_EQ(searched, walk) << "board " << board;
  }
  Random::SetState(saved);
}

TEST(CrossingGridTest, NeighboursAreEachMetOnceAcrossCellAndBucketBorders) {
  // Points on both sides of cell borders, far apart cells that share a hash bucket, negatives.
  std::vector<Vector4> points;
  for (float x : {-0.1f, -0.0001f, 0.0f, 0.0999f, 0.1f, 409.6f, -409.6f}) points.push_back({x, 0, 0.05f, 1});
  CrossingGrid grid(Crossing);
  grid.Build(points);
  std::vector<int> seen;
  grid.ForNeighbours(points[2], [&](int j) { seen.push_back(j); });
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_LT(seen[k - 1], seen[k]);  // increasing, no repeats
  // Points 0 and 4 lie exactly 0.1 away and must still be offered. Nothing is asked about the two
  // far points, which may turn up as candidates.
  for (int j : {0, 1, 2, 3, 4}) EXPECT_NE(std::find(seen.begin(), seen.end(), j), seen.end()) << j;
}

// Particles thrown far off the board (a hostile level or script, a solver gone wrong) or holding
// no number: the grid still answers, without an int overflowing (the sanitizer build checks),
// and close particles out there still meet.
TEST(CrossingGridTest, FarAndBrokenPositionsStillMeetTheirNeighbours) {
  const float far = 3e38f;
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Vector4> points = {{far, 0, -far, 1},     {far, 0, -far, 1},  {-far, 0, far, 1},
                                       {1e10f, 0, 1e10f, 1},  {nan, 0, nan, 1},   {inf, 0, -inf, 1},
                                       {0.0f, 0, 0.0f, 1},    {0.05f, 0, 0.0f, 1}};
  CrossingGrid grid(Crossing);
  grid.Build(points);
  auto neighbours = [&](std::size_t i) {
    std::vector<int> met;
    grid.ForNeighbours(points[i], [&](int j) { met.push_back(j); });
    return met;
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::vector<int> met = neighbours(i);
    EXPECT_TRUE(std::is_sorted(met.begin(), met.end())) << i;
    for (std::size_t j = 0; j < points.size(); ++j) {
      if (Close(points[i], points[j])) {
        EXPECT_NE(std::find(met.begin(), met.end(), static_cast<int>(j)), met.end()) << i << " " << j;
      }
    }
  }
}

}  // namespace
}  // namespace tethline
