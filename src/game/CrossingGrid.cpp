#include "game/CrossingGrid.h"

#include <algorithm>
#include <cmath>

namespace tethline {

CrossingGrid::CrossingGrid(float cellSize) : _cellSize(cellSize), _start(BucketCount + 1, 0) {
  _candidates.reserve(256);
  _bucketsSeen.reserve(9);
}

int CrossingGrid::CellOf(float coordinate) const {
  // A position far off the board (or no number at all) takes the outermost cell on its side:
  // cells stay in order, so particles closer than a cell still meet in neighbouring cells, and
  // no cell index or its neighbour overflows an int.
  const float cell = std::floor(coordinate / _cellSize);
  if (std::isnan(cell)) return 0;
  return static_cast<int>(std::clamp(cell, -static_cast<float>(CellLimit), static_cast<float>(CellLimit)));
}

std::uint32_t CrossingGrid::BucketOf(int cx, int cz) const {
  const auto h = static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cz) * 19349663u;
  return h & (BucketCount - 1);
}

void CrossingGrid::Build(std::span<const engine::Vector4> positions) {
  // Counting sort by bucket; walking the particles in order keeps each bucket's list increasing.
  std::fill(_start.begin(), _start.end(), 0u);
  for (const engine::Vector4& p : positions) {
    const std::uint32_t b = BucketOf(CellOf(p.x), CellOf(p.z));
    ++_start[b + 1];
  }
  for (std::uint32_t b = 0; b < BucketCount; ++b) _start[b + 1] += _start[b];
  _order.resize(positions.size());
  // _start[b] now serves as bucket b's write cursor.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const engine::Vector4& p = positions[i];
    const std::uint32_t b = BucketOf(CellOf(p.x), CellOf(p.z));
    _order[_start[b]++] = static_cast<int>(i);
  }
  // The cursors ran to each bucket's end: shift back to starts.
  for (std::uint32_t b = BucketCount; b > 0; --b) _start[b] = _start[b - 1];
  _start[0] = 0;
}

void CrossingGrid::Gather(const engine::Vector4& p) {
  _candidates.clear();
  _bucketsSeen.clear();
  const int cx = CellOf(p.x);
  const int cz = CellOf(p.z);
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dz = -1; dz <= 1; ++dz) {
      const std::uint32_t b = BucketOf(cx + dx, cz + dz);
      // Two neighbouring cells may share a bucket: take each bucket once.
      if (std::find(_bucketsSeen.begin(), _bucketsSeen.end(), b) != _bucketsSeen.end()) continue;
      _bucketsSeen.push_back(b);
      _candidates.insert(_candidates.end(), _order.begin() + _start[b], _order.begin() + _start[b + 1]);
    }
  }
  std::sort(_candidates.begin(), _candidates.end());
}

}  // namespace tethline
