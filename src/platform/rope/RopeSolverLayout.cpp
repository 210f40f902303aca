// RopeSolver's block layout and its bookkeeping: slots, ropes joining and leaving, paying out
// and reeling in, the solver's own tables of each rope and the public ones.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeKernels.h"
#include "platform/rope/RopeSolver.h"

namespace engine {
namespace {

using rope::Width;

// Arrays of particle state (x, y, z, px, py, pz, vx, vy, vz), then w, rest, shortest,
// startReach, endReach, ka, kb, and rx, ry, rz for sleep.
constexpr int StateArrays = 9;
constexpr int Arrays = 19;

// The cursor segment at the start may be slack down to this share of the spacing. Rope the
// cursor pays out lies at the start until the rope draws it out, the way a cord leaves its reel
// only when pulled: pushed into the rope, it would let a loaded rope give way to its own
// stretch every time the game pays that stretch out, and the rope would creep longer.
constexpr float CursorShortest = 0.25f;

constexpr int RoundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }
// Rows for a rope of `count` particles: whole Width pieces, an even number, at least two.
constexpr int RowsFor(int count) { return Mathf::Max(2, RoundUp((count + Width - 1) / Width, 2)); }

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

void RopeSolver::FreeAligned::operator()(float* p) const { ::operator delete(p, std::align_val_t{64}); }

// Slots.

int RopeSolver::Slot(const Block& block, int chain) { return block.base + (chain % block.rows) * Width + chain / block.rows; }

Vector3 RopeSolver::SlotPosition(int slot) const {
  const auto i = static_cast<std::size_t>(slot);
  return {_p.x[i], _p.y[i], _p.z[i]};
}

void RopeSolver::ReserveSlots(int slots) {
  if (slots <= _slotCapacity) return;
  const auto before = static_cast<std::size_t>(_slotCapacity);
  // Each array starts on a cache line, so a row (a multiple of eight floats in) never straddles two.
  const auto stride = static_cast<std::size_t>(RoundUp(slots, 16));
  SlotArrays grown(static_cast<float*>(::operator new(stride * Arrays * sizeof(float), std::align_val_t{64})));
  std::fill(grown.get(), grown.get() + stride * Arrays, 0.0f);
  for (std::size_t a = 0; a < Arrays && before > 0; ++a) {
    std::memcpy(grown.get() + a * stride, _slots.get() + a * _slotStride, before * sizeof(float));
  }
  _slots = std::move(grown);
  _slotCapacity = slots;
  _slotStride = stride;
  float* p = _slots.get();
  for (float** field : {&_p.x, &_p.y, &_p.z, &_p.px, &_p.py, &_p.pz, &_p.vx, &_p.vy, &_p.vz, &_p.w, &_p.rest,
                        &_p.shortest, &_p.startReach, &_p.endReach, &_p.ka, &_p.kb, &_p.rx, &_p.ry, &_p.rz}) {
    *field = p;
    p += stride;
  }
}

void RopeSolver::CopySlot(int from, int to) {
  const auto i = static_cast<std::size_t>(from);
  const auto k = static_cast<std::size_t>(to);
  for (float* a : {_p.x, _p.y, _p.z, _p.px, _p.py, _p.pz, _p.vx, _p.vy, _p.vz}) a[k] = a[i];
}

void RopeSolver::ClearSlot(int slot) {
  const auto i = static_cast<std::size_t>(slot);
  for (float* a : {_p.x, _p.y, _p.z, _p.px, _p.py, _p.pz, _p.vx, _p.vy, _p.vz, _p.w, _p.ka, _p.kb}) a[i] = 0.0f;
  _p.rest[i] = _p.shortest[i] = -1.0f;
  _p.startReach[i] = _p.endReach[i] = Mathf::Infinity;
}

// Layout changes.

void RopeSolver::Join(RopeActor& actor) {
  Block block;
  block.actor = &actor;
  block.maxCount = actor.MaxParticleCount();
  block.spacing = actor.spacing > 0.0f ? actor.spacing : 0.05f;
  block.radius = actor.radius;
  block.mask = actor.collisionFilterMask;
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
  // One rope's share of the scratch the step uses.
  _laneMasks.reserve(static_cast<std::size_t>(block.maxRows));
  _distances.reserve(static_cast<std::size_t>(block.maxCount));
  _normals.reserve(static_cast<std::size_t>(block.maxCount));
  if (reserved > _publicCapacity) {
    _publicCapacity = reserved;
    const auto n = static_cast<std::size_t>(_publicCapacity);
    _positions.resize(n);
    _inverseMasses.resize(n, 0.0f);
    _radii.resize(n, 0.0f);
    _active.resize(n, 0);
    _records.resize(n);
    _simplices.resize(n);
    std::iota(_simplices.begin(), _simplices.end(), 0);  // rope simplices are single particles
    // A few colliders near each particle are room enough.
    _nearSlots.reserve(n * 4);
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
    for (std::size_t a = 0; a < Arrays; ++a) {
      float* p = _slots.get() + a * _slotStride;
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
  const int before = block.count;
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
  const float cursorRest = length - static_cast<float>(block.count - 2) * s;
  if (changed || cursorRest != block.cursorRest) block.Wake();
  block.cursorRest = cursorRest;
  if (changed) {
    RebuildBlock(block);
    // The ropes after this one keep their entries, one place on or back.
    MoveTablesAfter(block.offset + before, block.count - before);
    WriteTables(block);
    Publish(block);
  } else {
    UpdateCursor(block);
  }
}

// The public entries from index `from` to the end move by `by` places; those left behind past
// the end are cleared.
void RopeSolver::MoveTablesAfter(int from, int by) {
  const int end = _count - by;  // before the move
  const auto moved = static_cast<std::size_t>(end - from);
  if (moved > 0) {
    const auto to = static_cast<std::size_t>(from + by);
    const auto at = static_cast<std::size_t>(from);
    std::memmove(_positions.data() + to, _positions.data() + at, moved * sizeof(Vector4));
    std::memmove(_inverseMasses.data() + to, _inverseMasses.data() + at, moved * sizeof(float));
    std::memmove(_radii.data() + to, _radii.data() + at, moved * sizeof(float));
    std::memmove(_active.data() + to, _active.data() + at, moved * sizeof(std::uint8_t));
    std::memmove(_records.data() + to, _records.data() + at, moved * sizeof(RopeParticleRecord));
  }
  for (int i = _count; i < end; ++i) ClearEntry(static_cast<std::size_t>(i));
}

// The same particles, a new rest length: the cursor segment and the reaches from the start change.
void RopeSolver::UpdateCursor(const Block& block) {
  const int start = block.count - 1;
  if (start >= 1) {
    const auto i = static_cast<std::size_t>(Slot(block, start - 1));
    _p.rest[i] = block.cursorRest;
    _p.shortest[i] = Mathf::Min(CursorShortest * block.spacing, block.cursorRest);
  }
  const auto i = static_cast<std::size_t>(Slot(block, start));
  if (_p.w[i] != 0.0f) _p.endReach[i] = block.RestLength();
  RefreshStartReaches(block);
}

// The rest length along the rope from each free particle to the end (its chain position in
// spacings; the start's is the whole rope) and to the start (the rest of the rope).
void RopeSolver::RefreshReaches(const Block& block) {
  const int start = block.count - 1;
  const float total = block.RestLength();
  const int slots = block.rows * Width;
  for (int j = 0; j < slots; ++j) {
    const auto i = static_cast<std::size_t>(block.base + j);
    const int c = j % Width * block.rows + j / Width;
    const bool held = c <= start && _p.w[i] != 0.0f;
    _p.endReach[i] = !held ? Mathf::Infinity : c < start ? static_cast<float>(c) * block.spacing : total;
  }
  RefreshStartReaches(block);
}

void RopeSolver::RefreshStartReaches(const Block& block) {
  const float total = block.RestLength();
  const auto base = static_cast<std::size_t>(block.base);
  const float* toEnd = _p.endReach + base;
  float* toStart = _p.startReach + base;
  for (int j = 0; j < block.rows * Width; ++j) {
    const float limit = total - toEnd[j];  // -infinity where no tether holds
    toStart[j] = limit >= 0.0f ? limit : Mathf::Infinity;
  }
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
// cursor segment's shortest length below its rest), the reaches of the tethers.
void RopeSolver::RebuildBlock(const Block& block) {
  const int start = block.count - 1;
  for (int j = block.base; j < block.base + block.maxRows * Width; ++j) {
    const auto i = static_cast<std::size_t>(j);
    const int row = (j - block.base) / Width;
    const int c = (j - block.base) % Width * block.rows + row;
    if (row >= block.rows || c > start) {
      _p.w[i] = _p.ka[i] = _p.kb[i] = 0.0f;
      _p.rest[i] = _p.shortest[i] = -1.0f;
      _p.startReach[i] = _p.endReach[i] = Mathf::Infinity;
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
  RefreshReaches(block);
}

// The public tables, in public order.
void RopeSolver::RebuildTables() {
  for (const Block& block : _blocks) WriteTables(block);
  for (auto i = static_cast<std::size_t>(_count); i < static_cast<std::size_t>(_publicCapacity); ++i) ClearEntry(i);
}

void RopeSolver::WriteTables(const Block& block) {
  for (int k = 0; k < block.count; ++k) {
    const auto i = static_cast<std::size_t>(block.offset + k);
    const bool attached = (k == 0 && block.startAttached) || (k == block.count - 1 && block.endAttached);
    _inverseMasses[i] = attached ? 0.0f : 1.0f;
    _radii[i] = block.radius;
    _active[i] = 1;
    _records[i] = {block.actor, k};
  }
}

void RopeSolver::ClearEntry(std::size_t i) {
  _inverseMasses[i] = 0.0f;
  _active[i] = 0;
  _records[i] = {};
}

void RopeSolver::Publish() {
  for (const Block& block : _blocks) Publish(block);
}

// Lane by lane: a lane's rows are consecutive chain positions, so consecutive entries backwards.
void RopeSolver::Publish(const Block& block) {
  const auto base = static_cast<std::size_t>(block.base);
  const float* x = _p.x + base;
  const float* y = _p.y + base;
  const float* z = _p.z + base;
  Vector4* last = _positions.data() + block.offset + block.count - 1;  // chain position 0, the end
  for (int lane = 0; lane < Width && lane * block.rows < block.count; ++lane) {
    const int first = lane * block.rows;
    const int rows = Mathf::Min(block.rows, block.count - first);
    Vector4* out = last - first;
    for (int row = 0; row < rows; ++row) {
      const int i = row * Width + lane;
      out[-row] = {x[i], y[i], z[i], 1.0f};
    }
  }
}

}  // namespace engine
