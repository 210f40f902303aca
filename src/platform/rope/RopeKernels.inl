// The rope kernels' body (RopeKernels.h), built twice by RopeKernels.cpp, each time inside a
// namespace of its own: for the baseline processor, and with TETHLINE_ROPE_AVX2 set under the
// AVX2-and-FMA target. No include guard, and nothing is included here: what it uses is included
// before the first build. Everything is inlined into StepRope, the one function each build has.

// Eight lanes of floats through the compiler's vector extension: one register on AVX2, two on
// the baseline (SSE2 on x86-64, NEON on 64-bit ARM).
using Float8 = float __attribute__((vector_size(32)));
using Int8 = std::int32_t __attribute__((vector_size(32)));
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Float8 Load(const float* p) {
  Float8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void Store(float* p, Float8 v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline Float8 Splat(float f) { return Float8{f, f, f, f, f, f, f, f}; }
// a where the mask is set, else b (the mask is all ones or all zeros per lane, as comparisons give).
[[gnu::always_inline]] inline Float8 Select(Int8 mask, Float8 a, Float8 b) { return mask ? a : b; }
[[gnu::always_inline]] inline Float4 Low(Float8 v) { return __builtin_shufflevector(v, v, 0, 1, 2, 3); }
[[gnu::always_inline]] inline Float4 High(Float8 v) { return __builtin_shufflevector(v, v, 4, 5, 6, 7); }
[[gnu::always_inline]] inline Float8 Join(Float4 low, Float4 high) {
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline Float8 Sqrt(Float8 v) {
#if defined(TETHLINE_ROPE_AVX2)
  return reinterpret_cast<Float8>(_mm256_sqrt_ps(reinterpret_cast<__m256>(v)));
#elif defined(__SSE__)
  return Join(reinterpret_cast<Float4>(_mm_sqrt_ps(reinterpret_cast<__m128>(Low(v)))),
              reinterpret_cast<Float4>(_mm_sqrt_ps(reinterpret_cast<__m128>(High(v)))));
#elif defined(__ARM_NEON) && defined(__aarch64__)
  return Join(reinterpret_cast<Float4>(vsqrtq_f32(reinterpret_cast<float32x4_t>(Low(v)))),
              reinterpret_cast<Float4>(vsqrtq_f32(reinterpret_cast<float32x4_t>(High(v)))));
#else
  Float8 r;
  for (int i = 0; i < 8; ++i) r[i] = std::sqrt(v[i]);
  return r;
#endif
}
// Bit L set where lane L of the mask is.
[[gnu::always_inline]] inline int Mask(Int8 mask) {
#if defined(TETHLINE_ROPE_AVX2)
  return _mm256_movemask_ps(reinterpret_cast<__m256>(mask));
#elif defined(__SSE__)
  return _mm_movemask_ps(reinterpret_cast<__m128>(Low(reinterpret_cast<Float8>(mask)))) |
         _mm_movemask_ps(reinterpret_cast<__m128>(High(reinterpret_cast<Float8>(mask)))) << 4;
#else
  int bits = 0;
  for (int i = 0; i < 8; ++i) bits |= (mask[i] != 0 ? 1 : 0) << i;
  return bits;
#endif
}
[[gnu::always_inline]] inline bool Any(Int8 mask) {
#if defined(TETHLINE_ROPE_AVX2)
  return _mm256_movemask_ps(reinterpret_cast<__m256>(mask)) != 0;
#elif defined(__SSE__)
  const Int4 either = reinterpret_cast<Int4>(Low(reinterpret_cast<Float8>(mask))) |
                      reinterpret_cast<Int4>(High(reinterpret_cast<Float8>(mask)));
  return _mm_movemask_ps(reinterpret_cast<__m128>(either)) != 0;
#else
  std::int32_t either = 0;
  for (int i = 0; i < 8; ++i) either |= mask[i];
  return either != 0;
#endif
}
[[gnu::always_inline]] inline Float8 Min(Float8 a, Float8 b) { return a < b ? a : b; }
[[gnu::always_inline]] inline Float8 Max(Float8 a, Float8 b) { return a > b ? a : b; }
// Segments shorter than this divide by it instead: particles on top of each other stay put.
constexpr float SmallestLength = 1e-30f;
[[gnu::always_inline]] inline Int8 LaneIs(int lane) {
  const Int8 lanes{0, 1, 2, 3, 4, 5, 6, 7};
  return lanes == Int8{lane, lane, lane, lane, lane, lane, lane, lane};
}

// Positions of one row.
struct Row {
  Float8 x, y, z;
};
[[gnu::always_inline]] inline Row LoadRow(const RopeSlots& s, int i) { return {Load(s.x + i), Load(s.y + i), Load(s.z + i)}; }
[[gnu::always_inline]] inline void StoreRow(const RopeSlots& s, int i, const Row& r) {
  Store(s.x + i, r.x);
  Store(s.y + i, r.y);
  Store(s.z + i, r.z);
}

// The sub-steps' constants, in lanes.
struct Motion {
  Float8 keep, gx, gy, gz, h;        // damping share kept, gravity * h, sub-step length
  Float8 radius, friction, inverse;  // the board; 1 / h
  bool ground;
};

// Where the attached ends are in one sub-step: what a prediction puts them at, what the tethers
// hold from.
struct Ends {
  bool start = false, end = false;  // attached
  bool tethers = false;
  int startRow = 0, startLane = 0;
  Vector3 a, b;  // the start, the end
  Float8 ax, ay, az, bx, by, bz;  // the same in lanes
};

// One segment per lane from particle a to particle b: back to its rest length r when longer,
// out to `shortest` when shorter (the cursor segment may be slack; every other has shortest =
// r), so its length goes to the nearest in [shortest, r] and one between moves by 0. ka and kb
// are the shares of the correction each end takes, from the inverse masses (0 and 0 where there
// is no segment: those lanes move by 0 too, as the division never meets a zero).
[[gnu::always_inline]] inline void SolveSegments(Row& a, Row& b, const RopeSlots& s, int i) {
  const Float8 dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const Float8 length = Sqrt(dx * dx + dy * dy + dz * dz);
  const Float8 target = Min(Max(length, Load(s.shortest + i)), Load(s.rest + i));
  const Float8 f = Splat(1.0f) - target / Max(length, Splat(SmallestLength));
  const Float8 fa = f * Load(s.ka + i), fb = f * Load(s.kb + i);
  a.x += fa * dx;
  a.y += fa * dy;
  a.z += fa * dz;
  b.x -= fb * dx;
  b.y -= fb * dy;
  b.z -= fb * dz;
}

// The segments from the last row of each lane to the first row of the next (odd chain
// positions, as rows is even): the first row from lane 1 on stands beside the last row, its
// last lane repeated (the last row's last lane has no segment), and goes back after.
[[gnu::always_inline]] inline Float8 FromNextLane(Float8 v) { return __builtin_shufflevector(v, v, 1, 2, 3, 4, 5, 6, 7, 7); }
[[gnu::always_inline]] inline Float8 BackToNextLane(Float8 kept, Float8 moved) {
  return __builtin_shufflevector(kept, moved, 0, 8, 9, 10, 11, 12, 13, 14);
}
[[gnu::always_inline]] inline void SolveJoins(Row& last, Row& first, const RopeSlots& s, int i) {
  Row next{FromNextLane(first.x), FromNextLane(first.y), FromNextLane(first.z)};
  SolveSegments(last, next, s, i);
  first.x = BackToNextLane(first.x, next.x);
  first.y = BackToNextLane(first.y, next.y);
  first.z = BackToNextLane(first.z, next.z);
}

// Keeps free particles within their rest length along the rope from the attached ends, so a
// long rope cannot stretch under its own weight: within their reach from the start, then from
// the end. Most particles of a slack rope are well inside: the tests are on squared distances,
// and the roots and divisions run only for rows with a particle beyond its reach.
[[gnu::always_inline]] inline void Tether(Row& p, Float8 ax, Float8 ay, Float8 az, Float8 reach, Int8 over,
                                          Float8 dx, Float8 dy, Float8 dz, Float8 d2) {
  const Float8 one = Splat(1.0f);
  const Float8 f = Select(over, reach / Select(over, Sqrt(d2), one), one);
  p.x = Select(over, ax + dx * f, p.x);
  p.y = Select(over, ay + dy * f, p.y);
  p.z = Select(over, az + dz * f, p.z);
}
// Which tethers a rope has: from its start, from its end, from both (none: neither end attached,
// or tethers off). The passes are built for each, so a rope pays only for its own.
enum Tethers { NoTethers = 0, FromStart = 1, FromEnd = 2, FromBoth = 3 };

template <int T>
[[gnu::always_inline]] inline void TetherRow(Row& p, const RopeSlots& s, int i, const Ends& e) {
  if constexpr (T == FromStart || T == FromEnd) {
    const Float8 ax = T == FromStart ? e.ax : e.bx, ay = T == FromStart ? e.ay : e.by, az = T == FromStart ? e.az : e.bz;
    const Float8 reach = Load((T == FromStart ? s.startReach : s.endReach) + i);
    const Float8 dx = p.x - ax, dy = p.y - ay, dz = p.z - az;
    const Float8 d2 = dx * dx + dy * dy + dz * dz;
    const Int8 over = d2 > reach * reach;
    if (Any(over)) Tether(p, ax, ay, az, reach, over, dx, dy, dz, d2);
  } else if constexpr (T == FromBoth) {
    const Float8 fromStart = Load(s.startReach + i), fromEnd = Load(s.endReach + i);
    const Float8 dx = p.x - e.ax, dy = p.y - e.ay, dz = p.z - e.az;
    const Float8 d2 = dx * dx + dy * dy + dz * dz;
    const Int8 overStart = d2 > fromStart * fromStart;
    Float8 fx = p.x - e.bx, fy = p.y - e.by, fz = p.z - e.bz;
    Float8 f2 = fx * fx + fy * fy + fz * fz;
    Int8 overEnd = f2 > fromEnd * fromEnd;
    if (!Any(overStart | overEnd)) return;
    if (Any(overStart)) {
      Tether(p, e.ax, e.ay, e.az, fromStart, overStart, dx, dy, dz, d2);
      fx = p.x - e.bx, fy = p.y - e.by, fz = p.z - e.bz;
      f2 = fx * fx + fy * fy + fz * fz;
      overEnd = f2 > fromEnd * fromEnd;
    }
    if (Any(overEnd)) Tether(p, e.bx, e.by, e.bz, fromEnd, overEnd, fx, fy, fz, f2);
  }
}

// Gravity and damping on the free particles (inverse mass above 0), then the move.
[[gnu::always_inline]] inline void PredictRow(Row& c, Float8 ux, Float8 uy, Float8 uz, Float8 w, const Motion& m) {
  const Int8 free = w > Splat(0.0f);
  ux = Select(free, ux * m.keep + m.gx, Splat(0.0f));
  uy = Select(free, uy * m.keep + m.gy, Splat(0.0f));
  uz = Select(free, uz * m.keep + m.gz, Splat(0.0f));
  c.x += ux * m.h;
  c.y += uy * m.h;
  c.z += uz * m.h;
}

// The attached ends go where they are in the sub-step the prediction is for.
[[gnu::always_inline]] inline void PlaceEnd(const RopeSlots& s, int row, int lane, Vector3 at) {
  const int i = row * Width;
  Row c = LoadRow(s, i);
  const Int8 mask = LaneIs(lane);
  c.x = Select(mask, Splat(at.x), c.x);
  c.y = Select(mask, Splat(at.y), c.y);
  c.z = Select(mask, Splat(at.z), c.z);
  StoreRow(s, i, c);
}
[[gnu::always_inline]] inline void PlaceEnds(const RopeSlots& s, const Ends& at) {
  if (at.start) PlaceEnd(s, at.startRow, at.startLane, at.a);
  if (at.end) PlaceEnd(s, 0, 0, at.b);
}

// The velocities a sub-step leaves, after the board (y >= radius, when `ground`). Friction acts
// on the velocity (Coulomb: the push out of the plane stands for the normal impulse), not on
// the positions, so it never undoes the constraints.
[[gnu::always_inline]] inline void FinishLanes(Row& c, Float8 ox, Float8 oy, Float8 oz, Float8 w, const Motion& m,
                                               Float8& ux, Float8& uy, Float8& uz) {
  const Float8 zero = Splat(0.0f);
  const Float8 one = Splat(1.0f);
  const Float8 tx = c.x - ox, tz = c.z - oz;
  ux = tx * m.inverse;
  uz = tz * m.inverse;
  if (m.ground) {
    // A particle that began the sub-step inside the board is lifted out without the lift
    // becoming speed: a rope laid out through the board settles on it instead of leaping up.
    oy = Select(oy < m.radius, m.radius, oy);
    const Float8 depth = m.radius - c.y;
    const Int8 hit = (depth > zero) & (w > zero);
    if (Any(hit)) {
      // Held where the sliding is within the friction's reach; the root and division only
      // for rows with a particle sliding on.
      const Float8 slide2 = tx * tx + tz * tz;
      const Float8 hold = m.friction * depth;
      const Int8 sliding = hit & (slide2 > hold * hold);
      Float8 keep = zero;
      if (Any(sliding)) keep = Select(sliding, one - hold / Select(sliding, Sqrt(slide2), one), zero);
      const Float8 grip = Select(hit, keep, one);
      ux *= grip;
      uz *= grip;
      c.y = Select(hit, m.radius, c.y);
    }
  }
  uy = (c.y - oy) * m.inverse;
}

// The end of a sub-step for one row, its positions c done with: the board and the velocities,
// then the next sub-step's prediction (the velocities stay in registers) or, after the last
// sub-step (no prediction), the velocities stored for the next step.
[[gnu::always_inline]] inline void FinishRow(const RopeSlots& s, int row, Row c, const Motion& m, bool predict) {
  const int i = row * Width;
  const Float8 w = Load(s.w + i);
  Float8 ux, uy, uz;
  FinishLanes(c, Load(s.px + i), Load(s.py + i), Load(s.pz + i), w, m, ux, uy, uz);
  if (predict) {
    Store(s.px + i, c.x);
    Store(s.py + i, c.y);
    Store(s.pz + i, c.z);
    PredictRow(c, ux, uy, uz, w, m);
  } else {
    Store(s.vx + i, ux);
    Store(s.vy + i, uy);
    Store(s.vz + i, uz);
  }
  StoreRow(s, i, c);
}

// A row whose segments are all done: its tethers, then its end of the sub-step, or back to
// memory when colliders are to come between.
template <bool Finish, int T>
[[gnu::always_inline]] inline void CompleteRow(const RopeSlots& s, int row, Row c, const Motion& m, const Ends& now,
                                               bool predict) {
  const int i = row * Width;
  TetherRow<T>(c, s, i, now);
  if constexpr (Finish) {
    FinishRow(s, row, c, m, predict);
  } else {
    StoreRow(s, i, c);
  }
}

// The segments of one sub-step in two sweeps over the rows: the even pairs of rows t, t + 1,
// then the odd pairs t - 1, t, after which both rows have all their segments and are completed
// on the spot; the last and the first row complete after the joins between them. The rows of a
// sweep are independent of one another, so the processor overlaps them.
template <bool Finish, int T>
[[gnu::always_inline]] inline void Sweep(const RopeSlots& s, int rows, const Motion& m, const Ends& now, bool predict) {
  for (int t = 0; t < rows; t += 2) {
    Row a = LoadRow(s, t * Width);
    Row b = LoadRow(s, (t + 1) * Width);
    SolveSegments(a, b, s, t * Width);
    StoreRow(s, t * Width, a);
    StoreRow(s, (t + 1) * Width, b);
  }
  for (int t = 2; t < rows; t += 2) {
    Row a = LoadRow(s, (t - 1) * Width);
    Row b = LoadRow(s, t * Width);
    SolveSegments(a, b, s, (t - 1) * Width);
    CompleteRow<Finish, T>(s, t - 1, a, m, now, predict);
    CompleteRow<Finish, T>(s, t, b, m, now, predict);
  }
  Row last = LoadRow(s, (rows - 1) * Width);
  Row first = LoadRow(s, 0);
  SolveJoins(last, first, s, (rows - 1) * Width);
  CompleteRow<Finish, T>(s, rows - 1, last, m, now, predict);
  CompleteRow<Finish, T>(s, 0, first, m, now, predict);
}

// The distance from a collider's surface (negative inside), eight lanes at once, and the
// outward normal there.
struct Surface {
  Float8 d, nx, ny, nz;
};

// A ball's, with the normal +Y at its centre.
[[gnu::always_inline]] inline Surface BallSurface(const Row& p, Float8 cx, Float8 cy, Float8 cz, float radius) {
  const Float8 dx = p.x - cx, dy = p.y - cy, dz = p.z - cz;
  const Float8 length = Sqrt(dx * dx + dy * dy + dz * dz);
  const Int8 away = length > Splat(0.0f);
  const Float8 inverse = Splat(1.0f) / Select(away, length, Splat(1.0f));
  return {length - Splat(radius), Select(away, dx * inverse, Splat(0.0f)), Select(away, dy * inverse, Splat(1.0f)),
          Select(away, dz * inverse, Splat(0.0f))};
}

// A box's: outside, from its nearest point; inside, out through the nearest face.
[[gnu::always_inline]] inline Surface BoxSurface(const Row& p, const ColliderGeometry& g) {
  const Float8 zero = Splat(0.0f);
  const Float8 dx = p.x - Splat(g.center.x), dy = p.y - Splat(g.center.y), dz = p.z - Splat(g.center.z);
  const float half[3] = {g.halfExtents.x, g.halfExtents.y, g.halfExtents.z};
  Float8 local[3], q[3];
  for (int k = 0; k < 3; ++k) {
    local[k] = dx * Splat(g.axes[k].x) + dy * Splat(g.axes[k].y) + dz * Splat(g.axes[k].z);
    q[k] = Select(local[k] < zero, -local[k], local[k]) - Splat(half[k]);
  }
  const Int8 outside = (q[0] > zero) | (q[1] > zero) | (q[2] > zero);
  Float8 ox = zero, oy = zero, oz = zero;
  for (int k = 0; k < 3; ++k) {
    const Float8 o = Select(q[k] > zero, Select(local[k] < zero, -q[k], q[k]), zero);
    ox += Splat(g.axes[k].x) * o;
    oy += Splat(g.axes[k].y) * o;
    oz += Splat(g.axes[k].z) * o;
  }
  const Float8 length = Sqrt(ox * ox + oy * oy + oz * oz);
  const Float8 inverse = Splat(1.0f) / Select(outside, length, Splat(1.0f));
  Float8 nearest = q[0];
  Float8 sign = Select(local[0] < zero, Splat(-1.0f), Splat(1.0f));
  Float8 nx = Splat(g.axes[0].x) * sign, ny = Splat(g.axes[0].y) * sign, nz = Splat(g.axes[0].z) * sign;
  for (int k = 1; k < 3; ++k) {
    const Int8 nearer = q[k] > nearest;
    nearest = Select(nearer, q[k], nearest);
    sign = Select(local[k] < zero, Splat(-1.0f), Splat(1.0f));
    nx = Select(nearer, Splat(g.axes[k].x) * sign, nx);
    ny = Select(nearer, Splat(g.axes[k].y) * sign, ny);
    nz = Select(nearer, Splat(g.axes[k].z) * sign, nz);
  }
  return {Select(outside, length, nearest), Select(outside, ox * inverse, nx), Select(outside, oy * inverse, ny),
          Select(outside, oz * inverse, nz)};
}

[[gnu::always_inline]] inline Surface SurfaceOf(const Row& p, const ColliderGeometry& g) {
  switch (g.shape) {
    case ColliderShape::Capsule: {
      // From the nearest point of the core segment.
      const Vector3 a = g.pointA, ab = g.pointB - g.pointA;
      const float length2 = Vector3::Dot(ab, ab);
      Float8 cx = Splat(a.x), cy = Splat(a.y), cz = Splat(a.z);
      if (length2 > 0.0f) {
        const Float8 along = ((p.x - cx) * Splat(ab.x) + (p.y - cy) * Splat(ab.y) + (p.z - cz) * Splat(ab.z)) / Splat(length2);
        const Float8 t = Min(Max(along, Splat(0.0f)), Splat(1.0f));
        cx += Splat(ab.x) * t;
        cy += Splat(ab.y) * t;
        cz += Splat(ab.z) * t;
      }
      return BallSurface(p, cx, cy, cz, g.radius);
    }
    case ColliderShape::Box:
      return BoxSurface(p, g);
    case ColliderShape::Sphere:
      break;
  }
  return BallSurface(p, Splat(g.center.x), Splat(g.center.y), Splat(g.center.z), g.radius);
}

// Eight of a collider's near particles (the last repeated to fill), by slot.
struct Gathered {
  int at[Width];
  int count;
  Row p;
};
[[gnu::always_inline]] inline Gathered Gather(const RopeSlots& s, const int* at, int count) {
  Gathered g;
  if (count >= Width) {
    g.count = Width;
    std::memcpy(g.at, at, sizeof g.at);
  } else {
    g.count = count;
    for (int j = 0; j < Width; ++j) g.at[j] = at[j < count ? j : count - 1];
  }
  const int* i = g.at;
  g.p.x = Float8{s.x[i[0]], s.x[i[1]], s.x[i[2]], s.x[i[3]], s.x[i[4]], s.x[i[5]], s.x[i[6]], s.x[i[7]]};
  g.p.y = Float8{s.y[i[0]], s.y[i[1]], s.y[i[2]], s.y[i[3]], s.y[i[4]], s.y[i[5]], s.y[i[6]], s.y[i[7]]};
  g.p.z = Float8{s.z[i[0]], s.z[i[1]], s.z[i[2]], s.z[i[3]], s.z[i[4]], s.z[i[5]], s.z[i[6]], s.z[i[7]]};
  return g;
}

// Colliders keep the particles near them `margin` outside: each nearer moves out along the
// normal. One collider after the other, so a particle near two meets them in their order. A
// particle nearer than that is within `margin` of the collider's bounds, so eight outside them
// are passed over without measuring the surface (the bounds are grown a little more than
// `margin`, so rounding never passes over one the surface would push).
[[gnu::always_inline]] inline void PushOut(const RopeStepJob& job, const RopeSlots& s) {
  const Float8 margin = Splat(job.margin);
  const float grow = Mathf::Max(job.margin, 0.0f) + 1e-4f;
  for (int k = 0; k < job.nearCount; ++k) {
    const NearCollider& collider = job.near[k];
    const int* at = job.nearSlots + collider.first;
    const Float8 lx = Splat(collider.low.x - grow), ly = Splat(collider.low.y - grow), lz = Splat(collider.low.z - grow);
    const Float8 hx = Splat(collider.high.x + grow), hy = Splat(collider.high.y + grow), hz = Splat(collider.high.z + grow);
    for (int b = 0; b < collider.count; b += Width) {
      const Gathered g = Gather(s, at + b, collider.count - b);
      const Int8 outside = (g.p.x < lx) | (g.p.y < ly) | (g.p.z < lz) | (g.p.x > hx) | (g.p.y > hy) | (g.p.z > hz);
      if (Mask(outside) == (1 << Width) - 1) continue;
      const Surface f = SurfaceOf(g.p, *collider.geometry);
      const Float8 d = f.d - margin;
      for (unsigned push = static_cast<unsigned>(Mask(d < Splat(0.0f))) & ((1u << g.count) - 1u); push != 0;
           push &= push - 1) {
        const int lane = __builtin_ctz(push);
        const int i = g.at[lane];
        s.x[i] = g.p.x[lane] - f.nx[lane] * d[lane];
        s.y[i] = g.p.y[lane] - f.ny[lane] * d[lane];
        s.z[i] = g.p.z[lane] - f.nz[lane] * d[lane];
      }
    }
  }
}

void MeasureSurface(const RopeSlots& s, const int* at, int count, const ColliderGeometry& collider, float* distances,
                    Vector3* normals) {
  for (int b = 0; b < count; b += Width) {
    const Gathered g = Gather(s, at + b, count - b);
    const Surface f = SurfaceOf(g.p, collider);
    for (int j = 0; j < g.count; ++j) {
      distances[b + j] = f.d[j];
      normals[b + j] = {f.nx[j], f.ny[j], f.nz[j]};
    }
  }
}

// Where the attached ends are at sub-step k of `steps`: along their targets' paths over the step.
inline void EndsOf(const RopeStepJob& job, Ends& e) {
  e.start = job.startAttached;
  e.end = job.endAttached;
  e.tethers = job.tethers && (e.start || e.end);
  e.startRow = job.startSlot / Width;
  e.startLane = job.startSlot % Width;
}

inline void EndsAt(const RopeStepJob& job, int k, Ends& e) {
  const float t = static_cast<float>(k) / static_cast<float>(job.steps);
  if (e.start) e.a = Vector3::LerpUnclamped(job.startFrom, job.startTo, t);
  if (e.end) e.b = Vector3::LerpUnclamped(job.endFrom, job.endTo, t);
  e.ax = Splat(e.a.x);
  e.ay = Splat(e.a.y);
  e.az = Splat(e.a.z);
  e.bx = Splat(e.b.x);
  e.by = Splat(e.b.y);
  e.bz = Splat(e.b.z);
}

// Every sub-step of the step, the first prediction done.
template <int T>
void SubSteps(const RopeStepJob& job, const RopeSlots& s, const Motion& m, Ends* now, Ends* next) {
  const int rows = job.rows;
  for (int k = 1; k <= job.steps; ++k) {
    const bool last = k == job.steps;
    if (job.nearCount == 0) {
      Sweep<true, T>(s, rows, m, *now, !last);
    } else {
      Sweep<false, T>(s, rows, m, *now, !last);
      PushOut(job, s);
      for (int row = 0; row < rows; ++row) FinishRow(s, row, LoadRow(s, row * Width), m, !last);
    }
    if (last) break;
    EndsAt(job, k + 1, *next);
    PlaceEnds(s, *next);
    std::swap(now, next);
  }
}

void StepRope(const RopeStepJob& job) {
  const RopeSlots s = job.slots;  // a copy the stores cannot touch, so its pointers stay in registers
  const int rows = job.rows;
  const Vector3 g = job.gravity * job.h;
  const Motion m{Splat(job.keep), Splat(g.x), Splat(g.y), Splat(g.z), Splat(job.h),
                 Splat(job.radius), Splat(job.friction), Splat(1.0f / job.h), job.ground};

  // The first sub-step's prediction, from the stored velocities.
  Ends ends[2];
  EndsOf(job, ends[0]);
  EndsOf(job, ends[1]);
  Ends* now = &ends[0];
  Ends* next = &ends[1];
  EndsAt(job, 1, *now);
  for (int row = 0; row < rows; ++row) {
    const int i = row * Width;
    Row c = LoadRow(s, i);
    Store(s.px + i, c.x);
    Store(s.py + i, c.y);
    Store(s.pz + i, c.z);
    PredictRow(c, Load(s.vx + i), Load(s.vy + i), Load(s.vz + i), Load(s.w + i), m);
    StoreRow(s, i, c);
  }
  PlaceEnds(s, *now);
  const int tethers = !now->tethers ? NoTethers : (now->start ? FromStart : 0) | (now->end ? FromEnd : 0);
  switch (tethers) {
    case FromStart: SubSteps<FromStart>(job, s, m, now, next); break;
    case FromEnd: SubSteps<FromEnd>(job, s, m, now, next); break;
    case FromBoth: SubSteps<FromBoth>(job, s, m, now, next); break;
    default: SubSteps<NoTethers>(job, s, m, now, next); break;
  }
}

void MeasureRope(const RopeSlots& s, int rows, int count, Vector3& low, Vector3& high, float& speed) {
  const Float8 inf = Splat(Mathf::Infinity);
  Float8 lx = inf, ly = inf, lz = inf, hx = -inf, hy = -inf, hz = -inf, fastest = Splat(0.0f);
  const Int8 chain = Int8{0, 1, 2, 3, 4, 5, 6, 7} * rows;  // of each lane's first row
  const Int8 magnitude = Int8{} + 0x7fffffff;
  for (int row = 0; row < rows; ++row) {
    const int i = row * Width;
    const Int8 used = chain + row < count;
    const Row p = LoadRow(s, i);
    lx = Min(lx, Select(used, p.x, inf));
    ly = Min(ly, Select(used, p.y, inf));
    lz = Min(lz, Select(used, p.z, inf));
    hx = Max(hx, Select(used, p.x, -inf));
    hy = Max(hy, Select(used, p.y, -inf));
    hz = Max(hz, Select(used, p.z, -inf));
    const Float8 vx = reinterpret_cast<Float8>(reinterpret_cast<Int8>(Load(s.vx + i)) & magnitude);
    const Float8 vy = reinterpret_cast<Float8>(reinterpret_cast<Int8>(Load(s.vy + i)) & magnitude);
    const Float8 vz = reinterpret_cast<Float8>(reinterpret_cast<Int8>(Load(s.vz + i)) & magnitude);
    // Only free particles: an attached end follows its target, whatever its slot's velocity
    // says (one held below the board's reach of the rope's radius reads as falling fast).
    const Int8 free = used & (Load(s.w + i) > Splat(0.0f));
    fastest = Max(fastest, Select(free, vx + vy + vz, Splat(0.0f)));
  }
  low = {lx[0], ly[0], lz[0]};
  high = {hx[0], hy[0], hz[0]};
  speed = fastest[0];
  for (int lane = 1; lane < Width; ++lane) {
    low = Vector3::Min(low, {lx[lane], ly[lane], lz[lane]});
    high = Vector3::Max(high, {hx[lane], hy[lane], hz[lane]});
    speed = Mathf::Max(speed, fastest[lane]);
  }
}

float FarthestMove(const RopeSlots& s, const float* rx, const float* ry, const float* rz, int rows) {
  Float8 farthest = Splat(0.0f);
  for (int row = 0; row < rows; ++row) {
    const int i = row * Width;
    const Float8 dx = Load(s.x + i) - Load(rx + i), dy = Load(s.y + i) - Load(ry + i), dz = Load(s.z + i) - Load(rz + i);
    const Float8 d = Max(Max(Max(dx, -dx), Max(dy, -dy)), Max(dz, -dz));
    farthest = Max(farthest, Select(Load(s.w + i) > Splat(0.0f), d, Splat(0.0f)));
  }
  float most = farthest[0];
  for (int lane = 1; lane < Width; ++lane) most = Mathf::Max(most, farthest[lane]);
  return most;
}

void FreeLanesInBox(const RopeSlots& s, int rows, Vector3 low, Vector3 high, std::uint8_t* lanes) {
  const Float8 lx = Splat(low.x), ly = Splat(low.y), lz = Splat(low.z);
  const Float8 hx = Splat(high.x), hy = Splat(high.y), hz = Splat(high.z);
  for (int row = 0; row < rows; ++row) {
    const int i = row * Width;
    const Row p = LoadRow(s, i);
    const Int8 outside = (p.x < lx) | (p.y < ly) | (p.z < lz) | (p.x > hx) | (p.y > hy) | (p.z > hz);
    const Int8 in = ~outside & (Load(s.w + i) != Splat(0.0f));
    lanes[row] = static_cast<std::uint8_t>(Mask(in));
  }
}
