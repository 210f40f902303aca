#include "platform/rope/RopeSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/CpuClones.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeCollider.h"
#include "platform/scene/GameObject.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace engine {
namespace {

// Lanes of a row: a rope is cut into this many pieces, solved side by side.
constexpr int Width = 8;
// Arrays of particle state (x, y, z, px, py, pz, vx, vy, vz), then w, rest, shortest, tether,
// ka, kb.
constexpr int StateArrays = 9;
constexpr int Arrays = 15;

// The cursor segment at the start may be slack down to this share of the spacing. Rope the
// cursor pays out lies at the start until the rope draws it out, the way a cord leaves its reel
// only when pulled: pushed into the rope, it would let a loaded rope give way to its own
// stretch every time the game pays that stretch out, and the rope would creep longer.
constexpr float CursorShortest = 0.25f;

constexpr int RoundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }
// Rows for a rope of `count` particles: whole Width pieces, an even number, at least two.
constexpr int RowsFor(int count) { return Mathf::Max(2, RoundUp((count + Width - 1) / Width, 2)); }

// Four lanes of floats through the compiler's vector extension. Square roots and divisions are
// the exact IEEE operations, lane by lane, so a vectorised run repeats a scalar one bit for bit
// (on one processor: the AVX2 build of the hot loops fuses multiply-adds, so its last bits differ).
constexpr int Lanes = 4;

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 Load(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }
inline Float4 Splat(float f) { return Float4{f, f, f, f}; }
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

// Denormals are flushed to zero while the solver runs: a rope coming to rest drives offsets and
// velocities toward zero, where denormal arithmetic costs many times the normal. Still exact
// and repeatable; the caller's mode comes back afterwards.
class FlushDenormals {
 public:
#if defined(__SSE__)
  FlushDenormals() : _saved(_mm_getcsr()) { _mm_setcsr(_saved | 0x8040u); }  // flush to zero, denormals are zero
  ~FlushDenormals() { _mm_setcsr(_saved); }

 private:
  unsigned _saved;
#endif
};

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

// One rope's arrays from its first slot on.
struct Rows {
  float* x;
  float* y;
  float* z;
  const float* ka;
  const float* kb;
  const float* rest;
  const float* shortest;
};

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

// The attached ends the tethers hold from, for one sub-step.
struct Anchors {
  bool start = false, end = false;
  Float4 sx, sy, sz, ex, ey, ez;
  Float4 total;  // the rope's rest length
};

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

struct Motion {
  Float4 keep, gx, gy, gz, h;         // damping share kept, gravity * h, sub-step length
  Float4 radius, friction, inverse;  // the board; 1 / h
  bool ground;
};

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

// The end of a sub-step in one pass: the board, the velocities the sub-step leaves;
// then either the next sub-step's prediction (the velocities stay in registers) or, after the
// last one, the velocities stored for the next step.
template <bool PredictNext>
TETHLINE_HOT_CLONES void EndSubStep(float* __restrict x, float* __restrict y, float* __restrict z, float* __restrict px,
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

// Arc layout of a rope of the given length between a and b: a straight line when the rope is
// as long as the gap or shorter, else a horizontal circular arc bulging sideways, so the rope
// starts slack but not folded on itself.
Vector3 ArcPoint(Vector3 a, Vector3 b, float length, float u) {
  const Vector3 chord = b - a;
  const float c = chord.Magnitude();
  if (c >= length || length <= 0.0f) return Vector3::LerpUnclamped(a, b, u);
  // Half angle theta of the arc: sin(theta) / theta = c / length, theta in (0, pi].
  const float ratio = c / length;
  float low = 0.0f, high = Mathf::PI;
  for (int k = 0; k < 40; ++k) {
    const float mid = 0.5f * (low + high);
    if (std::sin(mid) / mid > ratio) {
      low = mid;
    } else {
      high = mid;
    }
  }
  const float theta = 0.5f * (low + high);
  const float rho = length / (2.0f * theta);
  const Vector3 e = c > 1e-6f ? chord / c : Vector3::forward;
  Vector3 side = Vector3::Cross(Vector3::up, e);
  side = side.SqrMagnitude() > 1e-12f ? side.Normalized() : Vector3::right;
  // Ropes fanning out of one hole each bulge to the side their chord leans to across the board
  // (x), away from the fan's middle, so neighbours lie apart instead of coiled over one another.
  if (side.x * e.x < -1e-4f) side = -side;
  const Vector3 middle = (a + b) * 0.5f;
  const Vector3 centre = middle - side * (rho * std::cos(theta));
  const float phi = -theta + 2.0f * theta * u;
  return centre + (e * std::sin(phi) + side * std::cos(phi)) * rho;
}

}  // namespace

RopeSolver::RopeSolver() = default;
RopeSolver::~RopeSolver() = default;

RopeActor* RopeSolver::Actor(int i) const {
  return i >= 0 && i < ActorCount() ? _blocks[static_cast<std::size_t>(i)].actor : nullptr;
}

void RopeSolver::Awake() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) return;  // driven by hand through Step
  Ref<RopeSolver> self(this);
  _hook = engine->AddHook(Engine::Phase::PhysicsStep, [self] {
    RopeSolver* solver = self.Get();
    if (solver == nullptr) return;
    if (solver->IsActiveAndEnabled()) {
      solver->Step(Time::DeltaTime());
    } else {
      solver->LeaveInactive();
    }
  });
}

void RopeSolver::OnDestroy() {
  if (_hook >= 0) {
    if (Engine* engine = Engine::Current()) engine->RemoveHook(_hook);
    _hook = -1;
  }
  for (Block& block : _blocks) {
    block.actor->_block = -1;
    block.actor->_solver = nullptr;
  }
  _blocks.clear();
  _count = 0;
}

// Slots.

int RopeSolver::Slot(const Block& block, int chain) { return block.base + (chain % block.rows) * Width + chain / block.rows; }

Vector3 RopeSolver::SlotPosition(int slot) const {
  const auto i = static_cast<std::size_t>(slot);
  return {_p.x[i], _p.y[i], _p.z[i]};
}

void RopeSolver::SetSlotPosition(int slot, Vector3 p) {
  const auto i = static_cast<std::size_t>(slot);
  _p.x[i] = p.x;
  _p.y[i] = p.y;
  _p.z[i] = p.z;
}

void RopeSolver::ReserveSlots(int slots) {
  if (slots <= _slotCapacity) return;
  const auto before = static_cast<std::size_t>(_slotCapacity);
  const auto after = static_cast<std::size_t>(slots);
  std::vector<float> grown(after * Arrays, 0.0f);
  for (std::size_t a = 0; a < Arrays && before > 0; ++a) {
    std::memcpy(grown.data() + a * after, _slots.data() + a * before, before * sizeof(float));
  }
  _slots = std::move(grown);
  _slotCapacity = slots;
  float* p = _slots.data();
  for (float** field : {&_p.x, &_p.y, &_p.z, &_p.px, &_p.py, &_p.pz, &_p.vx, &_p.vy, &_p.vz, &_p.w, &_p.rest,
                        &_p.shortest, &_p.tether, &_p.ka, &_p.kb}) {
    *field = p;
    p += after;
  }
}

void RopeSolver::CopySlot(int from, int to) {
  const auto i = static_cast<std::size_t>(from);
  const auto k = static_cast<std::size_t>(to);
  for (float* a : {_p.x, _p.y, _p.z, _p.px, _p.py, _p.pz, _p.vx, _p.vy, _p.vz}) a[k] = a[i];
}

void RopeSolver::ClearSlot(int slot) {
  const auto i = static_cast<std::size_t>(slot);
  for (float* a : {_p.x, _p.y, _p.z, _p.px, _p.py, _p.pz, _p.vx, _p.vy, _p.vz, _p.w, _p.tether, _p.ka, _p.kb}) a[i] = 0.0f;
  _p.rest[i] = _p.shortest[i] = -1.0f;
}

// Layout changes.

void RopeSolver::Join(RopeActor& actor) {
  Block block;
  block.actor = &actor;
  block.maxCount = actor.MaxParticleCount();
  block.spacing = actor.spacing > 0.0f ? actor.spacing : 0.05f;
  block.radius = actor.radius;
  const int segments = RopeActor::SegmentsFor(actor.RestLength(), block.spacing);
  block.count = Mathf::Min(segments + 1, block.maxCount);
  block.cursorRest = actor.RestLength() - static_cast<float>(block.count - 2) * block.spacing;
  block.offset = _count;
  block.rows = RowsFor(block.count);
  block.maxRows = RowsFor(block.maxCount);
  block.base = _blocks.empty() ? 0 : _blocks.back().base + _blocks.back().maxRows * Width;
  ReserveSlots(block.base + block.maxRows * Width);
  for (int j = block.base; j < block.base + block.maxRows * Width; ++j) ClearSlot(j);
  _scratch.resize(std::max(_scratch.size(), static_cast<std::size_t>(block.maxCount * StateArrays)));

  int reserved = block.maxCount;
  for (const Block& other : _blocks) reserved += other.maxCount;
  if (reserved > _publicCapacity) {
    _publicCapacity = reserved;
    const auto n = static_cast<std::size_t>(_publicCapacity);
    _positions.resize(n);
    _inverseMasses.resize(n, 0.0f);
    _radii.resize(n, 0.0f);
    _active.resize(n, 0);
    _records.resize(n);
    _simplices.resize(n, 0);
    // Contacts come from candidates; a few colliders near each particle are room enough.
    _candidates.reserve(n * 4);
    _contacts.reserve(n * 4);
  }

  actor._solver = Ref<RopeSolver>(this);
  actor._block = static_cast<int>(_blocks.size());
  _blocks.push_back(block);
  _count += block.count;
  LayOut(_blocks.back());
  RebuildBlock(_blocks.back());
  RebuildTables();
  Publish();
}

void RopeSolver::Leave(RopeActor& actor) {
  const int index = actor._block;
  if (index < 0 || index >= ActorCount() || _blocks[static_cast<std::size_t>(index)].actor != &actor) return;
  const Block block = _blocks[static_cast<std::size_t>(index)];
  const int size = block.maxRows * Width;
  const int used = _blocks.back().base + _blocks.back().maxRows * Width;
  const int tail = used - (block.base + size);
  if (tail > 0) {
    const auto capacity = static_cast<std::size_t>(_slotCapacity);
    for (std::size_t a = 0; a < Arrays; ++a) {
      float* p = _slots.data() + a * capacity;
      std::memmove(p + block.base, p + block.base + size, static_cast<std::size_t>(tail) * sizeof(float));
    }
  }
  _count -= block.count;
  _blocks.erase(_blocks.begin() + index);
  for (std::size_t b = static_cast<std::size_t>(index); b < _blocks.size(); ++b) {
    _blocks[b].offset -= block.count;
    _blocks[b].base -= size;
    _blocks[b].actor->_block = static_cast<int>(b);
  }
  actor._block = -1;
  actor._solver = nullptr;
  RebuildTables();
  Publish();
}

// The same particles in chain order, cut into `rows` rows.
void RopeSolver::ReLayOut(Block& block, int rows) {
  const auto n = static_cast<std::size_t>(block.count);
  std::size_t a = 0;
  for (float* field : {_p.x, _p.y, _p.z, _p.px, _p.py, _p.pz, _p.vx, _p.vy, _p.vz}) {
    for (int c = 0; c < block.count; ++c) _scratch[a * n + static_cast<std::size_t>(c)] = field[Slot(block, c)];
    ++a;
  }
  for (int j = block.base; j < block.base + block.maxRows * Width; ++j) ClearSlot(j);
  block.rows = rows;
  a = 0;
  for (float* field : {_p.x, _p.y, _p.z, _p.px, _p.py, _p.pz, _p.vx, _p.vy, _p.vz}) {
    for (int c = 0; c < block.count; ++c) field[Slot(block, c)] = _scratch[a * n + static_cast<std::size_t>(c)];
    ++a;
  }
}

void RopeSolver::InsertAfterStart(Block& block) {
  if (block.count + 1 > block.rows * Width) ReLayOut(block, block.rows + 2);
  // The start moves one chain position on; the old cursor segment from it to particle 1 is
  // split where the new segment at the start ends.
  const int start = Slot(block, block.count);
  const int added = Slot(block, block.count - 1);
  const int next = Slot(block, block.count - 2);
  CopySlot(added, start);
  const float newRest = block.cursorRest - block.spacing;
  const float f = newRest / block.cursorRest;
  for (float* a : {_p.x, _p.y, _p.z, _p.px, _p.py, _p.pz, _p.vx, _p.vy, _p.vz}) {
    a[added] = a[start] + (a[next] - a[start]) * f;
  }
  ++block.count;
  ++_count;
  for (Block& later : _blocks) {
    if (later.offset > block.offset) ++later.offset;
  }
  block.cursorRest = newRest;
}

void RopeSolver::RemoveAfterStart(Block& block) {
  const int start = Slot(block, block.count - 1);
  CopySlot(start, Slot(block, block.count - 2));
  ClearSlot(start);
  --block.count;
  --_count;
  for (Block& later : _blocks) {
    if (later.offset > block.offset) --later.offset;
  }
  block.cursorRest += block.spacing;
  // Fewer rows once two stand empty, so a reeled-in rope does not drag empty lanes along.
  const int rows = RowsFor(block.count);
  if (rows + 2 <= block.rows) ReLayOut(block, rows);
}

void RopeSolver::ApplyLength(RopeActor& actor) {
  Block& block = _blocks[static_cast<std::size_t>(actor._block)];
  const float length = actor.RestLength();
  const float s = block.spacing;
  bool changed = false;
  // Hysteresis: the cursor segment stays between half and one and a half spacings.
  while (length - static_cast<float>(block.count - 2) * s > 1.5f * s && block.count < block.maxCount) {
    block.cursorRest = length - static_cast<float>(block.count - 2) * s;
    InsertAfterStart(block);
    changed = true;
  }
  while (block.count > 2 && length - static_cast<float>(block.count - 2) * s < 0.5f * s) {
    RemoveAfterStart(block);
    changed = true;
  }
  block.cursorRest = length - static_cast<float>(block.count - 2) * s;
  if (changed) {
    RebuildBlock(block);
    RebuildTables();
    Publish();
  } else {
    UpdateCursor(block);
  }
}

// The same particles, a new rest length: only the cursor segment and the start's tether change.
void RopeSolver::UpdateCursor(const Block& block) {
  const int start = block.count - 1;
  if (start >= 1) {
    const auto i = static_cast<std::size_t>(Slot(block, start - 1));
    _p.rest[i] = block.cursorRest;
    _p.shortest[i] = Mathf::Min(CursorShortest * block.spacing, block.cursorRest);
  }
  _p.tether[static_cast<std::size_t>(Slot(block, start))] = block.RestLength();
}

void RopeSolver::LayOut(Block& block) {
  RopeActor& actor = *block.actor;
  const float length = actor.RestLength();
  const Vector3 forward = actor.GetTransform().Forward();
  Vector3 a = actor.GetTransform().Position();
  Vector3 b = a + forward * length;
  if (actor.startAttachment) a = actor.startAttachment->Position();
  if (actor.endAttachment) {
    b = actor.endAttachment->Position();
    if (!actor.startAttachment) a = b - forward * length;
  } else {
    b = a + forward * length;
  }
  block.startAttached = static_cast<bool>(actor.startAttachment);
  block.endAttached = static_cast<bool>(actor.endAttachment);
  block.startFrom = block.startTo = a;
  block.endFrom = block.endTo = b;
  for (int k = 0; k < block.count; ++k) {
    const float along = k == 0 ? 0.0f : block.cursorRest + static_cast<float>(k - 1) * block.spacing;
    const Vector3 p = k == block.count - 1 ? b : ArcPoint(a, b, length, along / length);
    const auto i = static_cast<std::size_t>(Slot(block, block.count - 1 - k));
    _p.x[i] = _p.px[i] = p.x;
    _p.y[i] = _p.py[i] = p.y;
    _p.z[i] = _p.pz[i] = p.z;
    _p.vx[i] = _p.vy[i] = _p.vz[i] = 0.0f;
  }
}

// The solver's own tables of one rope: inverse masses, the rest lengths of its segments (the
// cursor segment's shortest length below its rest), the lengths along the rope to its end.
void RopeSolver::RebuildBlock(const Block& block) {
  const int start = block.count - 1;
  for (int j = block.base; j < block.base + block.maxRows * Width; ++j) {
    const auto i = static_cast<std::size_t>(j);
    const int row = (j - block.base) / Width;
    const int c = (j - block.base) % Width * block.rows + row;
    if (row >= block.rows || c > start) {
      _p.w[i] = _p.tether[i] = _p.ka[i] = _p.kb[i] = 0.0f;
      _p.rest[i] = _p.shortest[i] = -1.0f;
      continue;
    }
    const bool attached = (c == start && block.startAttached) || (c == 0 && block.endAttached);
    _p.w[i] = attached ? 0.0f : 1.0f;
    if (c + 1 < start) {
      _p.rest[i] = _p.shortest[i] = block.spacing;
    } else if (c + 1 == start) {
      _p.rest[i] = block.cursorRest;
      _p.shortest[i] = Mathf::Min(CursorShortest * block.spacing, block.cursorRest);
    } else {
      _p.rest[i] = _p.shortest[i] = -1.0f;
    }
    _p.tether[i] = c < start ? static_cast<float>(c) * block.spacing : block.RestLength();
  }
  for (int c = 0; c < start; ++c) {
    const auto i = static_cast<std::size_t>(Slot(block, c));
    const float wa = _p.w[i];
    const float wb = _p.w[Slot(block, c + 1)];
    const float sum = wa + wb;
    _p.ka[i] = sum > 0.0f ? wa / sum : 0.0f;
    _p.kb[i] = sum > 0.0f ? wb / sum : 0.0f;
  }
  _p.ka[Slot(block, start)] = _p.kb[Slot(block, start)] = 0.0f;
}

// The public tables, in public order.
void RopeSolver::RebuildTables() {
  for (const Block& block : _blocks) {
    for (int k = 0; k < block.count; ++k) {
      const auto i = static_cast<std::size_t>(block.offset + k);
      const bool attached = (k == 0 && block.startAttached) || (k == block.count - 1 && block.endAttached);
      _inverseMasses[i] = attached ? 0.0f : 1.0f;
      _radii[i] = block.radius;
      _active[i] = 1;
      _records[i] = {block.actor, k};
      _simplices[i] = static_cast<int>(i);
    }
  }
  for (auto i = static_cast<std::size_t>(_count); i < static_cast<std::size_t>(_publicCapacity); ++i) {
    _inverseMasses[i] = 0.0f;
    _active[i] = 0;
    _records[i] = {};
  }
}

void RopeSolver::Publish() {
  for (const Block& block : _blocks) {
    for (int k = 0; k < block.count; ++k) {
      const Vector3 p = SlotPosition(Slot(block, block.count - 1 - k));
      _positions[static_cast<std::size_t>(block.offset + k)] = {p.x, p.y, p.z, 1.0f};
    }
  }
}

// The step.

void RopeSolver::LeaveInactive() {
  for (std::size_t b = _blocks.size(); b-- > 0;) {
    RopeActor* actor = _blocks[b].actor;
    if (!actor->IsActiveAndEnabled()) Leave(*actor);
  }
}

void RopeSolver::ReadAttachments(bool refreshAttachedFlags) {
  bool changed = false;
  for (Block& block : _blocks) {
    const RopeActor& actor = *block.actor;
    const bool start = static_cast<bool>(actor.startAttachment);
    const bool end = static_cast<bool>(actor.endAttachment);
    if (refreshAttachedFlags && (start != block.startAttached || end != block.endAttached)) {
      block.startAttached = start;
      block.endAttached = end;
      RebuildBlock(block);
      changed = true;
    }
    if (actor.radius != block.radius) {
      block.radius = actor.radius;
      changed = true;
    }
    block.startFrom = SlotPosition(Slot(block, block.count - 1));
    block.endFrom = SlotPosition(Slot(block, 0));
    block.startTo = start ? actor.startAttachment->Position() : block.startFrom;
    block.endTo = end ? actor.endAttachment->Position() : block.endFrom;
  }
  if (changed) RebuildTables();
}

void RopeSolver::GatherColliders() {
  _stepColliders.clear();
  for (RopeCollider* marker : RopeCollider::All()) {
    if (!Object::IsAlive(marker->GetInstanceId()) || !marker->IsActiveAndEnabled()) continue;
    Collider* collider = marker->GetCollider();
    if (collider == nullptr || !collider->IsQueryable() || collider->isTrigger) continue;
    StepCollider entry;
    entry.geometry = collider->WorldGeometry();
    entry.geometry.Bounds(entry.min, entry.max);
    entry.registryIndex = collider->RegistryIndex();
    entry.categoryBit = 1u << Mathf::Clamp(marker->category, 0, 15);
    _stepColliders.push_back(entry);
  }
}

TETHLINE_HOT_CLONES void RopeSolver::FindCandidates(float seconds) {
  _candidates.clear();
  for (Block& block : _blocks) {
    block.firstCandidate = static_cast<int>(_candidates.size());
    block.candidateCount = 0;
    const std::uint32_t mask = block.actor->collisionFilterMask;
    if (mask == 0 || _stepColliders.empty()) continue;
    Vector3 low{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    Vector3 high{Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    float speed = 0.0f;
    for (int k = 0; k < block.count; ++k) {
      const auto i = static_cast<std::size_t>(Slot(block, k));
      const Vector3 p{_p.x[i], _p.y[i], _p.z[i]};
      low = Vector3::Min(low, p);
      high = Vector3::Max(high, p);
      speed = Mathf::Max(speed, Mathf::Abs(_p.vx[i]) + Mathf::Abs(_p.vy[i]) + Mathf::Abs(_p.vz[i]));
    }
    // How far a particle may get from where it is during this step, and still be caught.
    const float pull = Mathf::Max(Vector3::Distance(block.startFrom, block.startTo),
                                  Vector3::Distance(block.endFrom, block.endTo));
    const float reach = 1.5f * speed * seconds + pull + block.radius + contactOffset + collisionSkin + 0.02f;
    const Vector3 grow{reach, reach, reach};
    for (int c = 0; c < static_cast<int>(_stepColliders.size()); ++c) {
      const StepCollider& collider = _stepColliders[static_cast<std::size_t>(c)];
      if ((collider.categoryBit & mask) == 0) continue;
      const Vector3 cmin = collider.min - grow;
      const Vector3 cmax = collider.max + grow;
      if (high.x < cmin.x || high.y < cmin.y || high.z < cmin.z || low.x > cmax.x || low.y > cmax.y ||
          low.z > cmax.z) {
        continue;
      }
      for (int k = 0; k < block.count; ++k) {
        const int j = Slot(block, block.count - 1 - k);
        const auto i = static_cast<std::size_t>(j);
        if (_p.w[i] == 0.0f) continue;
        if (_p.x[i] < cmin.x || _p.y[i] < cmin.y || _p.z[i] < cmin.z || _p.x[i] > cmax.x || _p.y[i] > cmax.y ||
            _p.z[i] > cmax.z) {
          continue;
        }
        _candidates.push_back({j, block.offset + k, c});
      }
    }
    block.candidateCount = static_cast<int>(_candidates.size()) - block.firstCandidate;
  }
}

TETHLINE_HOT_CLONES void RopeSolver::SolveBlock(const Block& block, float h, int steps) {
  const auto first = static_cast<std::size_t>(block.base);
  const int n = block.rows * Width;
  float* x = _p.x + first;
  float* y = _p.y + first;
  float* z = _p.z + first;
  float* px = _p.px + first;
  float* py = _p.py + first;
  float* pz = _p.pz + first;
  float* vx = _p.vx + first;
  float* vy = _p.vy + first;
  float* vz = _p.vz + first;
  const float* w = _p.w + first;
  const float* tether = _p.tether + first;
  const Vector3 g = gravity * h;
  const Motion motion{Splat(Mathf::Max(0.0f, 1.0f - damping * h)), Splat(g.x), Splat(g.y), Splat(g.z), Splat(h),
                      Splat(block.radius), Splat(groundFriction), Splat(1.0f / h), groundPlane};
  const Rows rows{x, y, z, _p.ka + first, _p.kb + first, _p.rest + first, _p.shortest + first};
  const int start = Slot(block, block.count - 1);
  const int end = Slot(block, 0);
  const Candidate* candidates = _candidates.data() + block.firstCandidate;

  // Ropes do not touch one another, so each takes all its sub-steps while its particles are at hand.
  Predict(x, y, z, px, py, pz, vx, vy, vz, w, motion, n);
  for (int k = 1; k <= steps; ++k) {
    // Attached ends move along their targets' paths over the step.
    const float t = static_cast<float>(k) / static_cast<float>(steps);
    if (block.startAttached) SetSlotPosition(start, Vector3::LerpUnclamped(block.startFrom, block.startTo, t));
    if (block.endAttached) SetSlotPosition(end, Vector3::LerpUnclamped(block.endFrom, block.endTo, t));

    // Segments from even chain positions, then from odd ones.
    ProjectRowPairs(rows, 0, block.rows);
    ProjectRowPairs(rows, 1, block.rows);
    ProjectJoins(rows, block.rows);

    // Tethers from the start (the ball) and from the end (the pin): a rope held up by its pin
    // hangs from it without stretching either.
    Anchors anchors;
    if (tethers && block.count >= 3) {
      const Vector3 a = SlotPosition(start), b = SlotPosition(end);
      anchors.start = block.startAttached;
      anchors.end = block.endAttached;
      anchors.sx = Splat(a.x);
      anchors.sy = Splat(a.y);
      anchors.sz = Splat(a.z);
      anchors.ex = Splat(b.x);
      anchors.ey = Splat(b.y);
      anchors.ez = Splat(b.z);
      anchors.total = Splat(block.RestLength());
      if (anchors.start || anchors.end) ProjectTethers(x, y, z, w, tether, anchors, n);
    }

    // Colliders push particles out to radius + skin; a particle farther than that outside a
    // collider's box is farther still from the collider.
    const float margin = block.radius + collisionSkin;
    for (int c = 0; c < block.candidateCount; ++c) {
      const StepCollider& collider = _stepColliders[static_cast<std::size_t>(candidates[c].collider)];
      const auto i = static_cast<std::size_t>(candidates[c].slot);
      const Vector3 p{_p.x[i], _p.y[i], _p.z[i]};
      if (p.x < collider.min.x - margin || p.y < collider.min.y - margin || p.z < collider.min.z - margin ||
          p.x > collider.max.x + margin || p.y > collider.max.y + margin || p.z > collider.max.z + margin) {
        continue;
      }
      Vector3 normal;
      const float d = collider.geometry.SignedDistance(p, normal) - margin;
      if (d < 0.0f) {
        _p.x[i] = p.x - normal.x * d;
        _p.y[i] = p.y - normal.y * d;
        _p.z[i] = p.z - normal.z * d;
      }
    }

    if (k < steps) {
      EndSubStep<true>(x, y, z, px, py, pz, vx, vy, vz, w, motion, n);
    } else {
      EndSubStep<false>(x, y, z, px, py, pz, vx, vy, vz, w, motion, n);
    }
  }
}

void RopeSolver::CollectContacts() {
  _contacts.clear();
  for (const Block& block : _blocks) {
    const Candidate* candidates = _candidates.data() + block.firstCandidate;
    for (int c = 0; c < block.candidateCount; ++c) {
      const StepCollider& collider = _stepColliders[static_cast<std::size_t>(candidates[c].collider)];
      Vector3 normal;
      const float d = collider.geometry.SignedDistance(SlotPosition(candidates[c].slot), normal) - block.radius;
      const int particle = candidates[c].particle;
      if (d < contactOffset) _contacts.push_back({d, _simplices[static_cast<std::size_t>(particle)], collider.registryIndex, normal});
    }
  }
}

void RopeSolver::Step(float seconds) {
  LeaveInactive();
  if (seconds > 0.0f && _count > 0) {
    const FlushDenormals flush;
    ReadAttachments(true);
    GatherColliders();
    FindCandidates(seconds);
    const int n = Mathf::Max(1, substeps);
    const float h = seconds / static_cast<float>(n);
    for (const Block& block : _blocks) SolveBlock(block, h, n);
    CollectContacts();
    Publish();
  } else {
    _candidates.clear();
    _contacts.clear();
    for (Block& block : _blocks) block.candidateCount = 0;
  }
  onCollision.Raise(RopeContactList{this, _contacts});
}

}  // namespace engine
