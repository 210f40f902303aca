// RopeSolver's life in the scene and its step: attachments, the colliders and the particles
// that may touch them, the sub-steps of each rope through the kernels (RopeKernels.h), contacts.
// The layout of the particles is in RopeSolverLayout.cpp.
#include "platform/rope/RopeSolver.h"

#include "platform/core/CpuClones.h"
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
      EndSubStepAndPredict(x, y, z, px, py, pz, vx, vy, vz, w, motion, n);
    } else {
      EndStep(x, y, z, px, py, pz, vx, vy, vz, w, motion, n);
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
