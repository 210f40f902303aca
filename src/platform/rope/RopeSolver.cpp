#include "platform/rope/RopeSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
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

// Room past the last particle, so 4-wide passes read and write whole groups without a tail.
constexpr int Padding = 16;

// Four lanes of floats through the compiler's vector extension. Square roots and divisions are
// the exact IEEE operations, lane by lane, so a vectorised run repeats a scalar one bit for bit.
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
// Lanes 0, 2, 4, 6 and 1, 3, 5, 7 of eight consecutive floats, and back.
inline Float4 Evens(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 2, 4, 6); }
inline Float4 Odds(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 1, 3, 5, 7); }
inline Float4 LowHalf(Float4 e, Float4 o) { return __builtin_shufflevector(e, o, 0, 4, 1, 5); }
inline Float4 HighHalf(Float4 e, Float4 o) { return __builtin_shufflevector(e, o, 2, 6, 3, 7); }

// One colour of the chain: segments c = parity, parity + 2, ... below count - 1 (segment c joins
// particles c and c + 1). Segments of one colour share no particle, so four go at once.
void ProjectDistances(float* x, float* y, float* z, const float* w, const float* rest, const float* link,
                      int parity, int count) {
  const Float4 zero = Splat(0.0f);
  const Float4 one = Splat(1.0f);
  for (int c = parity; c < count - 1; c += 8) {
    const Float4 xa = Load(x + c), xb = Load(x + c + 4);
    const Float4 ya = Load(y + c), yb = Load(y + c + 4);
    const Float4 za = Load(z + c), zb = Load(z + c + 4);
    const Float4 wa = Load(w + c), wb = Load(w + c + 4);
    Float4 xi = Evens(xa, xb), xj = Odds(xa, xb);
    Float4 yi = Evens(ya, yb), yj = Odds(ya, yb);
    Float4 zi = Evens(za, zb), zj = Odds(za, zb);
    const Float4 wi = Evens(wa, wb), wj = Odds(wa, wb);
    const Float4 r = Evens(Load(rest + c), Load(rest + c + 4));
    const Float4 l = Evens(Load(link + c), Load(link + c + 4));

    const Float4 dx = xj - xi, dy = yj - yi, dz = zj - zi;
    const Float4 length = Sqrt(dx * dx + dy * dy + dz * dz);
    const Float4 denominator = (wi + wj) * length;
    const Int4 live = (denominator > zero) & (l > zero);
    const Float4 s = Select(live, (length - r) / Select(live, denominator, one), zero);
    const Float4 si = s * wi, sj = s * wj;
    xi += si * dx;
    yi += si * dy;
    zi += si * dz;
    xj -= sj * dx;
    yj -= sj * dy;
    zj -= sj * dz;

    Store(x + c, LowHalf(xi, xj));
    Store(x + c + 4, HighHalf(xi, xj));
    Store(y + c, LowHalf(yi, yj));
    Store(y + c + 4, HighHalf(yi, yj));
    Store(z + c, LowHalf(zi, zj));
    Store(z + c + 4, HighHalf(zi, zj));
  }
}

// Keeps particles first .. first + count - 1 within their rest length along the rope from an
// attached end, so a long rope cannot stretch under its own weight. `tether` holds the length
// from the start; from the other end the limit is `total` minus it (`sign` -1).
void ProjectTethers(float* x, float* y, float* z, const float* w, const float* tether, int first, int count,
                    Vector3 anchor, float total, float sign) {
  const Float4 zero = Splat(0.0f);
  const Float4 one = Splat(1.0f);
  const Float4 ax = Splat(anchor.x), ay = Splat(anchor.y), az = Splat(anchor.z);
  const Int4 lanes{0, 1, 2, 3};
  const int end = first + count;
  for (int i = first; i < end; i += 4) {
    const Float4 px = Load(x + i), py = Load(y + i), pz = Load(z + i);
    const Float4 limit = Splat(total) + Splat(sign) * Load(tether + i);
    const Float4 dx = px - ax, dy = py - ay, dz = pz - az;
    const Float4 d = Sqrt(dx * dx + dy * dy + dz * dz);
    const Int4 inside = (Int4{i, i, i, i} + lanes) < Int4{end, end, end, end};
    const Int4 over = inside & (d > limit) & (Load(w + i) > zero);
    const Float4 f = Select(over, limit / Select(over, d, one), one);
    Store(x + i, Select(over, ax + dx * f, px));
    Store(y + i, Select(over, ay + dy * f, py));
    Store(z + i, Select(over, az + dz * f, pz));
  }
}

// The board: y >= radius. Friction acts on the velocity the sub-step leaves (Coulomb: the push
// out of the plane stands for the normal impulse), not on the positions, so it never undoes the
// constraints and a rope held up from the board does not stretch at its foot. `grip` gets the
// share of the sliding velocity each particle keeps (1 off the board).
void ProjectGround(float* y, const float* x, const float* z, const float* px, const float* pz, const float* w,
                   const float* radius, float friction, int count, float* grip) {
  const Float4 zero = Splat(0.0f);
  const Float4 one = Splat(1.0f);
  const Float4 mu = Splat(friction);
  for (int i = 0; i < count; i += 4) {
    const Float4 cy = Load(y + i);
    const Float4 r = Load(radius + i);
    const Float4 depth = r - cy;
    const Int4 hit = (depth > zero) & (Load(w + i) > zero);
    const Float4 tx = Load(x + i) - Load(px + i), tz = Load(z + i) - Load(pz + i);
    const Float4 slide = Sqrt(tx * tx + tz * tz);
    const Float4 hold = mu * depth;
    const Int4 sliding = slide > hold;
    const Float4 keep = Select(sliding, one - hold / Select(sliding, slide, one), zero);
    Store(grip + i, Select(hit, keep, one));
    Store(y + i, Select(hit, r, cy));
  }
}

// Gravity and damping on the free particles (inverse mass above 0), then the move. Separate
// arrays (restrict) so the compiler runs it four or eight lanes wide.
void Predict(float* __restrict x, float* __restrict y, float* __restrict z, float* __restrict px,
             float* __restrict py, float* __restrict pz, float* __restrict vx, float* __restrict vy,
             float* __restrict vz, const float* __restrict w, float keep, Vector3 g, float h, int n) {
  for (int i = 0; i < n; ++i) {
    const float free = w[i] > 0.0f ? 1.0f : 0.0f;
    vx[i] = (vx[i] * keep + g.x) * free;
    vy[i] = (vy[i] * keep + g.y) * free;
    vz[i] = (vz[i] * keep + g.z) * free;
    px[i] = x[i];
    py[i] = y[i];
    pz[i] = z[i];
    x[i] += vx[i] * h;
    y[i] += vy[i] * h;
    z[i] += vz[i] * h;
  }
}

// Velocities from the sub-step's moves; `grip` (or none) scales the sliding on the board.
void UpdateVelocities(const float* __restrict x, const float* __restrict y, const float* __restrict z,
                      const float* __restrict px, const float* __restrict py, const float* __restrict pz,
                      float* __restrict vx, float* __restrict vy, float* __restrict vz,
                      const float* __restrict grip, float inverse, int n) {
  if (grip == nullptr) {
    for (int i = 0; i < n; ++i) {
      vx[i] = (x[i] - px[i]) * inverse;
      vy[i] = (y[i] - py[i]) * inverse;
      vz[i] = (z[i] - pz[i]) * inverse;
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    vx[i] = (x[i] - px[i]) * inverse * grip[i];
    vy[i] = (y[i] - py[i]) * inverse;
    vz[i] = (z[i] - pz[i]) * inverse * grip[i];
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

// Layout changes.

void RopeSolver::Reserve(int particles) {
  if (particles <= _capacity) return;
  _capacity = particles;
  const auto n = static_cast<std::size_t>(_capacity + Padding);
  for (auto* v : {&_x, &_y, &_z, &_px, &_py, &_pz, &_vx, &_vy, &_vz, &_w, &_radius, &_rest, &_link, &_tether, &_grip}) {
    v->resize(n, 0.0f);
  }
  _active.resize(n, 0);
  _positions.resize(n);
  _records.resize(n);
  _simplices.resize(n, 0);
  // Contacts come from candidates; a few colliders near each particle are room enough.
  _candidates.reserve(static_cast<std::size_t>(_capacity) * 4);
  _contacts.reserve(static_cast<std::size_t>(_capacity) * 4);
}

void RopeSolver::Join(RopeActor& actor) {
  const std::size_t before = _blocks.size();
  Block block;
  block.actor = &actor;
  block.maxCount = actor.MaxParticleCount();
  block.spacing = actor.spacing > 0.0f ? actor.spacing : 0.05f;
  block.radius = actor.radius;
  const int segments = RopeActor::SegmentsFor(actor.RestLength(), block.spacing);
  block.count = Mathf::Min(segments + 1, block.maxCount);
  block.cursorRest = actor.RestLength() - static_cast<float>(block.count - 2) * block.spacing;
  block.offset = _count;
  _reserved += block.maxCount;
  Reserve(_reserved);
  _blocks.push_back(block);
  _count += block.count;
  actor._solver = Ref<RopeSolver>(this);
  actor._block = static_cast<int>(before);
  LayOut(_blocks.back());
  RebuildTables();
  Publish();
}

void RopeSolver::Leave(RopeActor& actor) {
  const int index = actor._block;
  if (index < 0 || index >= ActorCount() || _blocks[static_cast<std::size_t>(index)].actor != &actor) return;
  const Block block = _blocks[static_cast<std::size_t>(index)];
  MoveTail(block.offset + block.count, -block.count);
  _count -= block.count;
  _reserved -= block.maxCount;
  _blocks.erase(_blocks.begin() + index);
  for (std::size_t b = static_cast<std::size_t>(index); b < _blocks.size(); ++b) {
    _blocks[b].offset -= block.count;
    _blocks[b].actor->_block = static_cast<int>(b);
  }
  actor._block = -1;
  actor._solver = nullptr;
  RebuildTables();
  Publish();
}

// Moves the particle state of [from, _count) by `by` places (the caller fixes _count).
void RopeSolver::MoveTail(int from, int by) {
  const int n = _count - from;
  if (n <= 0 || by == 0) return;
  for (auto* v : {&_x, &_y, &_z, &_px, &_py, &_pz, &_vx, &_vy, &_vz}) {
    std::memmove(v->data() + from + by, v->data() + from, static_cast<std::size_t>(n) * sizeof(float));
  }
}

void RopeSolver::InsertAfterStart(Block& block) {
  const int at = block.offset + 1;
  MoveTail(at, 1);
  ++_count;
  ++block.count;
  for (Block& later : _blocks) {
    if (later.offset > block.offset) ++later.offset;
  }
  // The old cursor segment from particle `at - 1` to `at + 1` is split where the new one ends.
  const float newRest = block.cursorRest - block.spacing;
  const float f = newRest / block.cursorRest;
  for (auto* v : {&_x, &_y, &_z, &_px, &_py, &_pz, &_vx, &_vy, &_vz}) {
    float* p = v->data();
    p[at] = p[at - 1] + (p[at + 1] - p[at - 1]) * f;
  }
  block.cursorRest = newRest;
}

void RopeSolver::RemoveAfterStart(Block& block) {
  const int at = block.offset + 1;
  MoveTail(at + 1, -1);
  --_count;
  --block.count;
  for (Block& later : _blocks) {
    if (later.offset > block.offset) --later.offset;
  }
  block.cursorRest += block.spacing;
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
  RebuildTables();
  if (changed) Publish();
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
    const auto i = static_cast<std::size_t>(block.offset + k);
    _x[i] = _px[i] = p.x;
    _y[i] = _py[i] = p.y;
    _z[i] = _pz[i] = p.z;
    _vx[i] = _vy[i] = _vz[i] = 0.0f;
  }
}

void RopeSolver::RebuildTables() {
  for (const Block& block : _blocks) {
    for (int k = 0; k < block.count; ++k) {
      const auto i = static_cast<std::size_t>(block.offset + k);
      const bool attached = (k == 0 && block.startAttached) || (k == block.count - 1 && block.endAttached);
      _w[i] = attached ? 0.0f : 1.0f;
      _radius[i] = block.radius;
      _rest[i] = k == 0 ? block.cursorRest : block.spacing;
      _link[i] = k < block.count - 1 ? 1.0f : 0.0f;
      _tether[i] = k == 0 ? 0.0f : block.cursorRest + static_cast<float>(k - 1) * block.spacing;
      _active[i] = 1;
      _records[i] = {block.actor, k};
      _simplices[i] = static_cast<int>(i);
    }
  }
  const auto end = static_cast<std::size_t>(_capacity + Padding);
  for (auto i = static_cast<std::size_t>(_count); i < end; ++i) {
    _w[i] = 0.0f;
    _link[i] = 0.0f;
    _active[i] = 0;
    _records[i] = {};
  }
}

void RopeSolver::Publish() {
  for (std::size_t i = 0; i < Size(); ++i) _positions[i] = {_x[i], _y[i], _z[i], 1.0f};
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
      changed = true;
    }
    const auto first = static_cast<std::size_t>(block.offset);
    const auto last = static_cast<std::size_t>(block.offset + block.count - 1);
    block.startFrom = {_x[first], _y[first], _z[first]};
    block.endFrom = {_x[last], _y[last], _z[last]};
    block.startTo = start ? actor.startAttachment->Position() : block.startFrom;
    block.endTo = end ? actor.endAttachment->Position() : block.endFrom;
    block.radius = actor.radius;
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

void RopeSolver::FindCandidates(float seconds) {
  _candidates.clear();
  if (_stepColliders.empty()) return;
  for (const Block& block : _blocks) {
    const std::uint32_t mask = block.actor->collisionFilterMask;
    if (mask == 0) continue;
    Vector3 low{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    Vector3 high{Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    float speed = 0.0f;
    for (int i = block.offset; i < block.offset + block.count; ++i) {
      const auto k = static_cast<std::size_t>(i);
      low = Vector3::Min(low, {_x[k], _y[k], _z[k]});
      high = Vector3::Max(high, {_x[k], _y[k], _z[k]});
      speed = Mathf::Max(speed, Mathf::Abs(_vx[k]) + Mathf::Abs(_vy[k]) + Mathf::Abs(_vz[k]));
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
      for (int i = block.offset; i < block.offset + block.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (_w[k] == 0.0f) continue;
        if (_x[k] < cmin.x || _y[k] < cmin.y || _z[k] < cmin.z || _x[k] > cmax.x || _y[k] > cmax.y ||
            _z[k] > cmax.z) {
          continue;
        }
        _candidates.push_back({i, c});
      }
    }
  }
}

void RopeSolver::SubStep(float h, float t, bool withTethers) {
  const int n = _count;
  float* x = _x.data();
  float* y = _y.data();
  float* z = _z.data();
  float* px = _px.data();
  float* py = _py.data();
  float* pz = _pz.data();
  float* vx = _vx.data();
  float* vy = _vy.data();
  float* vz = _vz.data();
  const float* w = _w.data();

  // Predict: gravity and damping on the free particles, then move.
  Predict(x, y, z, px, py, pz, vx, vy, vz, w, Mathf::Max(0.0f, 1.0f - damping * h), gravity * h, h, n);

  // Attached ends move along their targets' paths over the step.
  for (const Block& block : _blocks) {
    if (block.startAttached) {
      const Vector3 p = Vector3::LerpUnclamped(block.startFrom, block.startTo, t);
      const auto i = static_cast<std::size_t>(block.offset);
      x[i] = p.x;
      y[i] = p.y;
      z[i] = p.z;
    }
    if (block.endAttached) {
      const Vector3 p = Vector3::LerpUnclamped(block.endFrom, block.endTo, t);
      const auto i = static_cast<std::size_t>(block.offset + block.count - 1);
      x[i] = p.x;
      y[i] = p.y;
      z[i] = p.z;
    }
  }

  ProjectDistances(x, y, z, w, _rest.data(), _link.data(), 0, n);
  ProjectDistances(x, y, z, w, _rest.data(), _link.data(), 1, n);

  if (withTethers) {
    // From the start (the ball), then from the end (the pin): a rope held up by its pin hangs
    // from it without stretching either.
    for (const Block& block : _blocks) {
      if (block.count < 3) continue;
      if (block.startAttached) {
        const auto s = static_cast<std::size_t>(block.offset);
        ProjectTethers(x, y, z, w, _tether.data(), block.offset + 1, block.count - 2, {x[s], y[s], z[s]}, 0.0f, 1.0f);
      }
      if (block.endAttached) {
        const auto e = static_cast<std::size_t>(block.offset + block.count - 1);
        const float total = _tether[e];
        ProjectTethers(x, y, z, w, _tether.data(), block.offset + 1, block.count - 2, {x[e], y[e], z[e]}, total, -1.0f);
      }
    }
  }

  for (const Candidate& candidate : _candidates) {
    const auto i = static_cast<std::size_t>(candidate.particle);
    const StepCollider& collider = _stepColliders[static_cast<std::size_t>(candidate.collider)];
    Vector3 normal;
    const Vector3 p{x[i], y[i], z[i]};
    const float d = collider.geometry.SignedDistance(p, normal) - _radius[i] - collisionSkin;
    if (d < 0.0f) {
      x[i] = p.x - normal.x * d;
      y[i] = p.y - normal.y * d;
      z[i] = p.z - normal.z * d;
    }
  }

  const float inverse = 1.0f / h;
  if (groundPlane) {
    ProjectGround(y, x, z, px, pz, w, _radius.data(), groundFriction, n, _grip.data());
    UpdateVelocities(x, y, z, px, py, pz, vx, vy, vz, _grip.data(), inverse, n);
  } else {
    UpdateVelocities(x, y, z, px, py, pz, vx, vy, vz, nullptr, inverse, n);
  }
}

void RopeSolver::CollectContacts() {
  _contacts.clear();
  for (const Candidate& candidate : _candidates) {
    const auto i = static_cast<std::size_t>(candidate.particle);
    const StepCollider& collider = _stepColliders[static_cast<std::size_t>(candidate.collider)];
    Vector3 normal;
    const float d = collider.geometry.SignedDistance({_x[i], _y[i], _z[i]}, normal) - _radius[i];
    if (d < contactOffset) _contacts.push_back({d, _simplices[i], collider.registryIndex, normal});
  }
}

void RopeSolver::Step(float seconds) {
  LeaveInactive();
  if (seconds > 0.0f && _count > 0) {
    ReadAttachments(true);
    GatherColliders();
    FindCandidates(seconds);
    const int n = Mathf::Max(1, substeps);
    const float h = seconds / static_cast<float>(n);
    for (int k = 1; k <= n; ++k) SubStep(h, static_cast<float>(k) / static_cast<float>(n), tethers);
    CollectContacts();
    Publish();
  } else {
    _candidates.clear();
    _contacts.clear();
  }
  onCollision.Raise(RopeContactList{this, _contacts});
}

}  // namespace engine
