#include "platform/rope/RopeKernels.h"

#include <cmath>
#include <cstring>

#include "platform/core/CpuClones.h"

#if defined(__ARM_NEON) && defined(__aarch64__) && !defined(__SSE__)
#include <arm_neon.h>
#endif

namespace engine::rope {
namespace {

inline Float4 Load(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }
inline Float4 Select(Int4 mask, Float4 a, Float4 b) {
  return reinterpret_cast<Float4>((reinterpret_cast<Int4>(a) & mask) | (reinterpret_cast<Int4>(b) & ~mask));
}
inline Float4 Sqrt(Float4 v) {
#if defined(__SSE__)
  return reinterpret_cast<Float4>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#elif defined(__ARM_NEON) && defined(__aarch64__)
  return vsqrtq_f32(v);
#else
  return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
inline bool Any(Int4 mask) {
#if defined(__SSE__)
  return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
  return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// One segment per lane from particle a to particle b: back to its rest length r when longer,
// out to `shortest` when shorter (the cursor segment may be slack; every other has shortest =
// r). ka and kb are the shares of the correction each end takes, from the inverse masses
// (0 and 0 where there is no segment). The tests are on squared lengths, beside the root, so
// only the root and one division stand between the loads and the moves.
inline void SolveSegments(Float4& ax, Float4& ay, Float4& az, Float4& bx, Float4& by, Float4& bz, Float4 ka,
                          Float4 kb, Float4 r, Float4 shortest) {
  const Float4 zero = Splat(0.0f);
  const Float4 one = Splat(1.0f);
  const Float4 dx = bx - ax, dy = by - ay, dz = bz - az;
  const Float4 d2 = dx * dx + dy * dy + dz * dz;
  const Float4 length = Sqrt(d2);
  const Int4 compressed = d2 < shortest * shortest;
  const Int4 move = ((d2 > r * r) | compressed) & (d2 > zero);
  const Float4 target = Select(compressed, shortest, r);
  const Float4 s = Select(move, one - target / Select(move, length, one), zero);
  const Float4 sa = s * ka, sb = s * kb;
  ax += sa * dx;
  ay += sa * dy;
  az += sa * dz;
  bx -= sb * dx;
  by -= sb * dy;
  bz -= sb * dz;
}

// Row 0 from lane 1 on (a: lanes 0-3, b: lanes 4-7; the last lane repeats, it has no segment
// from the last row), and back.
inline void ShiftDown(Float4 a, Float4 b, Float4& low, Float4& high) {
  low = __builtin_shufflevector(a, b, 1, 2, 3, 4);
  high = __builtin_shufflevector(b, b, 1, 2, 3, 3);
}
inline void ShiftUp(Float4 low, Float4 high, Float4& a, Float4& b) {
  a = __builtin_shufflevector(a, low, 0, 4, 5, 6);
  b = __builtin_shufflevector(low, high, 3, 4, 5, 6);
}

// Keeps free particles within their rest length along the rope from the attached ends, so a
// long rope cannot stretch under its own weight: within `along` (the length to the end) of the
// end and within total - along of the start. Most particles of a slack rope are well inside:
// the test is on squared distances, and the root and division run only for groups with a
// particle beyond its limit.
inline void TetherLanes(Float4& px, Float4& py, Float4& pz, Float4 free, Float4 along, const Anchors& a) {
  const Float4 zero = Splat(0.0f);
  const Float4 one = Splat(1.0f);
  if (a.start) {
    const Float4 limit = a.total - along;
    const Float4 dx = px - a.sx, dy = py - a.sy, dz = pz - a.sz;
    const Float4 d2 = dx * dx + dy * dy + dz * dz;
    const Int4 over = (d2 > limit * limit) & (free > zero) & (limit >= zero);
    if (Any(over)) {
      const Float4 f = Select(over, limit / Select(over, Sqrt(d2), one), one);
      px = Select(over, a.sx + dx * f, px);
      py = Select(over, a.sy + dy * f, py);
      pz = Select(over, a.sz + dz * f, pz);
    }
  }
  if (a.end) {
    const Float4 dx = px - a.ex, dy = py - a.ey, dz = pz - a.ez;
    const Float4 d2 = dx * dx + dy * dy + dz * dz;
    const Int4 over = (d2 > along * along) & (free > zero);
    if (Any(over)) {
      const Float4 f = Select(over, along / Select(over, Sqrt(d2), one), one);
      px = Select(over, a.ex + dx * f, px);
      py = Select(over, a.ey + dy * f, py);
      pz = Select(over, a.ez + dz * f, pz);
    }
  }
}

// Gravity and damping on the free particles (inverse mass above 0), then the move.
inline void PredictLanes(Float4& cx, Float4& cy, Float4& cz, Float4& ux, Float4& uy, Float4& uz, Float4 w,
                         Float4 keep, Float4 gx, Float4 gy, Float4 gz, Float4 h) {
  const Int4 free = w > Splat(0.0f);
  ux = Select(free, ux * keep + gx, Splat(0.0f));
  uy = Select(free, uy * keep + gy, Splat(0.0f));
  uz = Select(free, uz * keep + gz, Splat(0.0f));
  cx += ux * h;
  cy += uy * h;
  cz += uz * h;
}

// The velocities a sub-step leaves, after the board (y >= radius, when `ground`). Friction acts
// on the velocity (Coulomb: the push out of the plane stands for the normal impulse), not on
// the positions, so it never undoes the constraints.
inline void FinishLanes(Float4 cx, Float4& cy, Float4 cz, Float4 ox, Float4 oy, Float4 oz, Float4 w, bool ground,
                        Float4 radius, Float4 friction, Float4 inverse, Float4& ux, Float4& uy, Float4& uz) {
  const Float4 zero = Splat(0.0f);
  const Float4 one = Splat(1.0f);
  const Float4 tx = cx - ox, tz = cz - oz;
  Float4 grip = one;
  if (ground) {
    // A particle that began the sub-step inside the board is lifted out without the lift
    // becoming speed: a rope laid out through the board settles on it instead of leaping up.
    oy = Select(oy < radius, radius, oy);
    const Float4 depth = radius - cy;
    const Int4 hit = (depth > zero) & (w > zero);
    if (Any(hit)) {
      // Held where the sliding is within the friction's reach; the root and division only
      // for groups with a particle sliding on.
      const Float4 slide2 = tx * tx + tz * tz;
      const Float4 hold = friction * depth;
      const Int4 sliding = hit & (slide2 > hold * hold);
      Float4 keep = zero;
      if (Any(sliding)) keep = Select(sliding, one - hold / Select(sliding, Sqrt(slide2), one), zero);
      grip = Select(hit, keep, one);
      cy = Select(hit, radius, cy);
    }
  }
  ux = tx * inverse * grip;
  uy = (cy - oy) * inverse;
  uz = tz * inverse * grip;
}

// The end of a sub-step in one pass: the board, the velocities the sub-step leaves;
// then either the next sub-step's prediction (the velocities stay in registers) or, after the
// last one, the velocities stored for the next step.
template <bool PredictNext>
inline void EndSubStep(float* __restrict x, float* __restrict y, float* __restrict z, float* __restrict px,
                float* __restrict py, float* __restrict pz, float* __restrict vx, float* __restrict vy,
                float* __restrict vz, const float* __restrict w, const Motion& m, int n) {
  for (int l = 0; l < n; l += Lanes) {
    Float4 cx = Load(x + l), cy = Load(y + l), cz = Load(z + l);
    const Float4 free = Load(w + l);
    Float4 ux, uy, uz;
    FinishLanes(cx, cy, cz, Load(px + l), Load(py + l), Load(pz + l), free, m.ground, m.radius, m.friction, m.inverse,
                ux, uy, uz);
    if constexpr (PredictNext) {
      Store(px + l, cx);
      Store(py + l, cy);
      Store(pz + l, cz);
      PredictLanes(cx, cy, cz, ux, uy, uz, free, m.keep, m.gx, m.gy, m.gz, m.h);
    } else {
      Store(vx + l, ux);
      Store(vy + l, uy);
      Store(vz + l, uz);
    }
    Store(x + l, cx);
    Store(y + l, cy);
    Store(z + l, cz);
  }
}

}  // namespace

// The segments from rows first, first + 2, ... to the row after each, in every lane. Segments
// of one colour share no particle, and every access is a whole group that the other passes
// also read and write whole, so loads never wait on half of an earlier store.
TETHLINE_HOT_CLONES void ProjectRowPairs(Rows p, int first, int rows) {
  for (int t = first; t + 1 < rows; t += 2) {
    for (int i = t * Width; i < (t + 1) * Width; i += Lanes) {
      const int j = i + Width;
      Float4 ax = Load(p.x + i), ay = Load(p.y + i), az = Load(p.z + i);
      Float4 bx = Load(p.x + j), by = Load(p.y + j), bz = Load(p.z + j);
      SolveSegments(ax, ay, az, bx, by, bz, Load(p.ka + i), Load(p.kb + i), Load(p.rest + i), Load(p.shortest + i));
      Store(p.x + i, ax);
      Store(p.y + i, ay);
      Store(p.z + i, az);
      Store(p.x + j, bx);
      Store(p.y + j, by);
      Store(p.z + j, bz);
    }
  }
}

// The segments from the last row of each lane to the first row of the next (odd chain
// positions, as rows is even).
TETHLINE_HOT_CLONES void ProjectJoins(Rows p, int rows) {
  static_assert(Width == 2 * Lanes, "a row is two groups");
  const int i = (rows - 1) * Width;
  Float4 ax0 = Load(p.x + i), ay0 = Load(p.y + i), az0 = Load(p.z + i);
  Float4 ax1 = Load(p.x + i + Lanes), ay1 = Load(p.y + i + Lanes), az1 = Load(p.z + i + Lanes);
  Float4 rx0 = Load(p.x), ry0 = Load(p.y), rz0 = Load(p.z);
  Float4 rx1 = Load(p.x + Lanes), ry1 = Load(p.y + Lanes), rz1 = Load(p.z + Lanes);
  Float4 bx0, bx1, by0, by1, bz0, bz1;
  ShiftDown(rx0, rx1, bx0, bx1);
  ShiftDown(ry0, ry1, by0, by1);
  ShiftDown(rz0, rz1, bz0, bz1);
  SolveSegments(ax0, ay0, az0, bx0, by0, bz0, Load(p.ka + i), Load(p.kb + i), Load(p.rest + i), Load(p.shortest + i));
  SolveSegments(ax1, ay1, az1, bx1, by1, bz1, Load(p.ka + i + Lanes), Load(p.kb + i + Lanes), Load(p.rest + i + Lanes),
                Load(p.shortest + i + Lanes));
  ShiftUp(bx0, bx1, rx0, rx1);
  ShiftUp(by0, by1, ry0, ry1);
  ShiftUp(bz0, bz1, rz0, rz1);
  Store(p.x + i, ax0);
  Store(p.y + i, ay0);
  Store(p.z + i, az0);
  Store(p.x + i + Lanes, ax1);
  Store(p.y + i + Lanes, ay1);
  Store(p.z + i + Lanes, az1);
  Store(p.x, rx0);
  Store(p.y, ry0);
  Store(p.z, rz0);
  Store(p.x + Lanes, rx1);
  Store(p.y + Lanes, ry1);
  Store(p.z + Lanes, rz1);
}

// Tethers over a rope's slots.
TETHLINE_HOT_CLONES void ProjectTethers(float* __restrict x, float* __restrict y, float* __restrict z, const float* __restrict w,
                    const float* __restrict tether, const Anchors& anchors, int n) {
  for (int l = 0; l < n; l += Lanes) {
    const Float4 ox = Load(x + l), oy = Load(y + l), oz = Load(z + l);
    Float4 cx = ox, cy = oy, cz = oz;
    TetherLanes(cx, cy, cz, Load(w + l), Load(tether + l), anchors);
    Store(x + l, cx);
    Store(y + l, cy);
    Store(z + l, cz);
  }
}

// The first sub-step's prediction, from the stored velocities.
TETHLINE_HOT_CLONES void Predict(float* __restrict x, float* __restrict y, float* __restrict z, float* __restrict px,
             float* __restrict py, float* __restrict pz, const float* __restrict vx, const float* __restrict vy,
             const float* __restrict vz, const float* __restrict w, const Motion& m, int n) {
  for (int l = 0; l < n; l += Lanes) {
    Float4 cx = Load(x + l), cy = Load(y + l), cz = Load(z + l);
    Float4 ux = Load(vx + l), uy = Load(vy + l), uz = Load(vz + l);
    Store(px + l, cx);
    Store(py + l, cy);
    Store(pz + l, cz);
    PredictLanes(cx, cy, cz, ux, uy, uz, Load(w + l), m.keep, m.gx, m.gy, m.gz, m.h);
    Store(x + l, cx);
    Store(y + l, cy);
    Store(z + l, cz);
  }
}

TETHLINE_HOT_CLONES void EndSubStepAndPredict(float* __restrict x, float* __restrict y, float* __restrict z,
                                              float* __restrict px, float* __restrict py, float* __restrict pz,
                                              float* __restrict vx, float* __restrict vy, float* __restrict vz,
                                              const float* __restrict w, const Motion& m, int n) {
  EndSubStep<true>(x, y, z, px, py, pz, vx, vy, vz, w, m, n);
}

TETHLINE_HOT_CLONES void EndStep(float* __restrict x, float* __restrict y, float* __restrict z, float* __restrict px,
                                 float* __restrict py, float* __restrict pz, float* __restrict vx,
                                 float* __restrict vy, float* __restrict vz, const float* __restrict w,
                                 const Motion& m, int n) {
  EndSubStep<false>(x, y, z, px, py, pz, vx, vy, vz, w, m, n);
}

}  // namespace engine::rope
