// RopeSolver's life in the scene and its step: attachments, the colliders and the particles
// that may touch them, the sub-steps of each rope through the kernels (RopeKernels.h), contacts.
// The layout of the particles is in RopeSolverLayout.cpp.
#include "platform/rope/RopeSolver.h"

#include <algorithm>

#include "platform/loop/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeCollider.h"
#include "platform/rope/RopeKernels.h"
#include "platform/scene/GameObject.h"

namespace engine {

using namespace rope;

RopeSolver::RopeSolver() = default;
RopeSolver::~RopeSolver() = default;

RopeActor* RopeSolver::Actor(int i) const {
  return i >= 0 && i < ActorCount() ? _blocks[static_cast<std::size_t>(i)].actor : nullptr;
}

bool RopeSolver::IsAsleep(int i) const { return i >= 0 && i < ActorCount() && _blocks[static_cast<std::size_t>(i)].asleep; }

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

// The step.

void RopeSolver::LeaveInactive() {
  for (std::size_t b = _blocks.size(); b-- > 0;) {
    RopeActor* actor = _blocks[b].actor;
    if (!actor->IsActiveAndEnabled()) Leave(*actor);
  }
}

void RopeSolver::ReadAttachments(bool refreshAttachedFlags) {
  for (Block& block : _blocks) {
    bool changed = false;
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
    if (changed || actor.collisionFilterMask != block.mask) block.Wake();
    block.mask = actor.collisionFilterMask;
    block.startFrom = SlotPosition(Slot(block, block.count - 1));
    block.endFrom = SlotPosition(Slot(block, 0));
    block.startTo = start ? actor.startAttachment->Position() : block.startFrom;
    block.endTo = end ? actor.endAttachment->Position() : block.endFrom;
    if (changed) WriteTables(block);
  }
}

// The colliders of this step; true when they differ from the last step's.
bool RopeSolver::GatherColliders() {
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
  _near.reserve(_blocks.size() * _stepColliders.size());
  bool changed = _stepColliders.size() != _lastColliders.size();
  for (std::size_t c = 0; !changed && c < _stepColliders.size(); ++c) changed = !_stepColliders[c].SameAs(_lastColliders[c]);
  if (changed) _lastColliders = _stepColliders;
  return changed;
}

bool RopeSolver::StepCollider::SameAs(const StepCollider& other) const {
  const ColliderGeometry& a = geometry;
  const ColliderGeometry& b = other.geometry;
  return registryIndex == other.registryIndex && categoryBit == other.categoryBit && a.shape == b.shape &&
         a.center == b.center && a.axes[0] == b.axes[0] && a.axes[1] == b.axes[1] && a.axes[2] == b.axes[2] &&
         a.halfExtents == b.halfExtents && a.pointA == b.pointA && a.pointB == b.pointB && a.radius == b.radius;
}

bool RopeSolver::SurroundingsChanged() {
  const Surroundings now{gravity, substeps, damping, groundFriction, collisionSkin, sleepDistance, groundPlane, tethers};
  if (now == _surroundings) return false;
  _surroundings = now;
  return true;
}

// Whether a rope sleeps through this step: its free particles near where they were for long
// enough, with its ends where they were.
void RopeSolver::Settle(Block& block, float seconds) {
  // An attached end the solver put at its target sits there to the last bit or two of rounding.
  constexpr float StillEnd = 1e-5f;
  if (block.Pull() > StillEnd || !(sleepDistance > 0.0f)) {
    block.Wake();
    return;
  }
  if (block.asleep) return;
  const RopeSlots slots = Slots(block);
  const auto first = static_cast<std::size_t>(block.base);
  const auto used = static_cast<std::size_t>(block.rows * Width);
  if (!block.watched || !(FarthestMove(slots, _p.rx + first, _p.ry + first, _p.rz + first, block.rows) <= sleepDistance)) {
    std::copy_n(slots.x, used, _p.rx + first);
    std::copy_n(slots.y, used, _p.ry + first);
    std::copy_n(slots.z, used, _p.rz + first);
    block.watched = true;
    block.stillSeconds = 0.0f;
    return;
  }
  block.stillSeconds += seconds;
  if (block.stillSeconds < sleepSeconds) return;
  block.asleep = true;
  for (float* v : {_p.vx, _p.vy, _p.vz}) std::fill_n(v + first, used, 0.0f);
}

// The colliders each rope may come within reach of this step, and its free particles that may.
void RopeSolver::FindNearColliders(float seconds) {
  _near.clear();
  _nearSlots.clear();
  for (Block& block : _blocks) {
    block.firstNear = static_cast<int>(_near.size());
    block.nearCount = 0;
    const std::uint32_t mask = block.mask;
    if (mask == 0 || _stepColliders.empty()) continue;
    const RopeSlots slots = Slots(block);
    Vector3 low, high;
    float speed = 0.0f;
    MeasureRope(slots, block.rows, block.count, low, high, speed);
    // How far a particle may get from where it is during this step, and still be caught.
    const float reach = 1.5f * speed * seconds + block.Pull() + block.radius + contactOffset + collisionSkin + 0.02f;
    const Vector3 grow{reach, reach, reach};
    const auto rows = static_cast<std::size_t>(block.rows);
    _laneMasks.resize(rows);
    for (int c = 0; c < static_cast<int>(_stepColliders.size()); ++c) {
      StepCollider& collider = _stepColliders[static_cast<std::size_t>(c)];
      if ((collider.categoryBit & mask) == 0) continue;
      const Vector3 cmin = collider.min - grow;
      const Vector3 cmax = collider.max + grow;
      if (high.x < cmin.x || high.y < cmin.y || high.z < cmin.z || low.x > cmax.x || low.y > cmax.y ||
          low.z > cmax.z) {
        continue;
      }
      FreeLanesInBox(slots, block.rows, cmin, cmax, _laneMasks.data());
      const int first = static_cast<int>(_nearSlots.size());
      for (std::size_t row = 0; row < rows; ++row) {
        for (unsigned lanes = _laneMasks[row]; lanes != 0; lanes &= lanes - 1) {
          _nearSlots.push_back(static_cast<int>(row) * Width + __builtin_ctz(lanes));
        }
      }
      const int count = static_cast<int>(_nearSlots.size()) - first;
      if (count > 0) _near.push_back({&collider.geometry, c, first, count, collider.min, collider.max});
    }
    block.nearCount = static_cast<int>(_near.size()) - block.firstNear;
  }
}

RopeSlots RopeSolver::Slots(const Block& block) const {
  const auto first = static_cast<std::size_t>(block.base);
  return {_p.x + first,  _p.y + first,    _p.z + first,        _p.px + first,         _p.py + first,
          _p.pz + first, _p.vx + first,   _p.vy + first,       _p.vz + first,         _p.w + first,
          _p.rest + first, _p.shortest + first, _p.startReach + first, _p.endReach + first, _p.ka + first,
          _p.kb + first};
}

void RopeSolver::SolveBlock(const Block& block, float h, int steps) {
  RopeStepJob job;
  job.slots = Slots(block);
  job.rows = block.rows;
  job.steps = steps;
  job.h = h;
  job.keep = Mathf::Max(0.0f, 1.0f - damping * h);
  job.gravity = gravity;
  job.ground = groundPlane;
  job.radius = block.radius;
  job.friction = groundFriction;
  // Attached ends move along their targets' paths over the step.
  job.startAttached = block.startAttached;
  job.endAttached = block.endAttached;
  job.startSlot = Slot(block, block.count - 1) - block.base;
  job.startFrom = block.startFrom;
  job.startTo = block.startTo;
  job.endFrom = block.endFrom;
  job.endTo = block.endTo;
  // Tethers from the start (the ball) and from the end (the pin): a rope held up by its pin
  // hangs from it without stretching either.
  job.tethers = tethers && block.count >= 3;
  job.restLength = block.RestLength();
  // Colliders push particles out to radius + skin.
  if (block.nearCount > 0) {
    job.near = _near.data() + block.firstNear;
    job.nearCount = block.nearCount;
    job.nearSlots = _nearSlots.data();
    job.margin = block.radius + collisionSkin;
  }
  // Ropes do not touch one another, so each takes all its sub-steps while its particles are at hand.
  StepRope(job);
}

void RopeSolver::CollectContacts() {
  _contacts.clear();
  for (const Block& block : _blocks) {
    const RopeSlots slots = Slots(block);
    for (int n = block.firstNear; n < block.firstNear + block.nearCount; ++n) {
      const NearCollider& near = _near[static_cast<std::size_t>(n)];
      const auto count = static_cast<std::size_t>(near.count);
      _distances.resize(count);
      _normals.resize(count);
      const int* at = _nearSlots.data() + near.first;
      MeasureSurface(slots, at, near.count, *near.geometry, _distances.data(), _normals.data());
      const int registryIndex = _stepColliders[static_cast<std::size_t>(near.owner)].registryIndex;
      for (std::size_t j = 0; j < count; ++j) {
        const float d = _distances[j] - block.radius;
        if (!(d < contactOffset)) continue;
        const int chain = at[j] % Width * block.rows + at[j] / Width;
        const int particle = block.offset + block.count - 1 - chain;
        _contacts.push_back({d, _simplices[static_cast<std::size_t>(particle)], registryIndex, _normals[j]});
      }
    }
  }
}

void RopeSolver::Step(float seconds) {
  LeaveInactive();
  if (seconds > 0.0f && _count > 0) {
    const rope::FlushDenormals flush;
    ReadAttachments(true);
    // Every rope's motion hangs on the settings and the colliders.
    const bool settingsChanged = SurroundingsChanged();
    if (GatherColliders() || settingsChanged) {
      for (Block& block : _blocks) block.Wake();
    }
    FindNearColliders(seconds);
    const int n = Mathf::Max(1, substeps);
    const float h = seconds / static_cast<float>(n);
    for (Block& block : _blocks) {
      Settle(block, seconds);
      if (!block.asleep) SolveBlock(block, h, n);
    }
    // A sleeping rope's contacts are measured where it lies, as every step's are.
    CollectContacts();
    for (const Block& block : _blocks) {
      if (!block.asleep) Publish(block);
    }
  } else {
    _near.clear();
    _contacts.clear();
    for (Block& block : _blocks) block.nearCount = 0;
  }
  onCollision.Raise(RopeContactList{this, _contacts});
}

}  // namespace engine
