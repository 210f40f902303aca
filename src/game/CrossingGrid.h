#pragma once
// Finds the particles near a point on the board fast: the solver's particles bucketed by XZ cells
// of the crossing distance, so the crossing watcher looks at a few neighbours instead of every
// particle. Neighbours come in increasing particle order, each once, exactly as a walk over all
// particles would meet them, so the watcher's marks do not depend on which search it uses.
// Nothing is allocated once the grid has seen its largest particle count.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Vector4.h"

namespace tethline {

class CrossingGrid {
 public:
  explicit CrossingGrid(float cellSize);

  void Build(std::span<const engine::Vector4> positions);
  // Every particle j in the 3 x 3 cells around p (a superset of those closer than the cell size
  // in XZ), in increasing j; `visit(j)` is called for each.
  template <class Visit>
  void ForNeighbours(const engine::Vector4& p, Visit&& visit) {
    Gather(p);
    for (int j : _candidates) visit(j);
  }

 private:
  static constexpr std::uint32_t BucketCount = 4096;  // a power of two
  static constexpr int CellLimit = 1 << 20;            // cells of either sign along an axis
  int CellOf(float coordinate) const;
  std::uint32_t BucketOf(int cx, int cz) const;
  void Gather(const engine::Vector4& p);

  float _cellSize;
  std::vector<std::uint32_t> _start;  // bucket -> first slot in _order; BucketCount + 1 entries
  std::vector<int> _order;            // particle indices, by bucket, increasing within a bucket
  std::vector<int> _candidates;
  std::vector<std::uint32_t> _bucketsSeen;
};

}  // namespace tethline
