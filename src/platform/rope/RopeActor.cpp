/*
 * Keeps a rope's settings and rest length, and reaches its particles through the solver it has
 * joined. The particles live in the solver's arrays; the actor holds only the index of its block
 * there, so the queries go through Solver() first and give an empty answer without one.
 * FixedUpdate joins the rope, and LeaveSolver or OnDestroy takes it out.
 */
#include "platform/rope/RopeActor.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/rope/RopeSolver.h"
#include "platform/scene/GameObject.h"

namespace engine {

// Rounds to the nearest whole count, at least 1: length 1.0 at spacing 0.3 gives 3 segments, two
// of 0.3 and one of 0.4.
int RopeActor::SegmentsFor(float restLength, float spacing) {
  if (!(spacing > 0.0f)) return 1;
  return Mathf::Max(1, static_cast<int>(std::floor(restLength / spacing + 0.5f)));
}

int RopeActor::MaxParticleCount() const {
  const float s = spacing > 0.0f ? spacing : 0.05f;
  // With maxLength 16 and spacing 0.05 this is 320 + 2 = 322.
  return static_cast<int>(std::ceil(Mathf::Max(maxLength, s) / s)) + 2;
}

float RopeActor::ClampedLength(float restLength) {
  const float s = spacing > 0.0f ? spacing : 0.05f;
  if (restLength > maxLength) {
    if (!_warnedTooLong) {
      Log::Warning("Rope '" + Name() + "' cannot be longer than its maxLength " + std::to_string(maxLength) + ".");
      _warnedTooLong = true;
    }
    restLength = maxLength;
  }
  // The lower bound comes last, so it wins when maxLength is below the spacing.
  return Mathf::Max(restLength, s);
}

void RopeActor::ChangeLength(float restLength) {
  // NaN fails every comparison, so it would slip past the maxLength check.
  if (std::isnan(restLength)) return;
  _restLength = ClampedLength(restLength);
  if (RopeSolver* solver = Solver()) solver->ApplyLength(*this);
}

int RopeActor::ParticleCount() const {
  const RopeSolver* solver = Solver();
  return solver ? solver->_blocks[static_cast<std::size_t>(_block)].count : 0;
}

bool RopeActor::IsParticleActive(int indexInActor) const {
  return indexInActor >= 0 && indexInActor < ParticleCount();
}

int RopeActor::SolverIndex(int indexInActor) const {
  if (!IsParticleActive(indexInActor)) return -1;
  return Solver()->_blocks[static_cast<std::size_t>(_block)].offset + indexInActor;
}

std::span<const Vector4> RopeActor::Positions() const {
  const RopeSolver* solver = Solver();
  if (solver == nullptr) return {};
  const auto& block = solver->_blocks[static_cast<std::size_t>(_block)];
  return solver->Positions().subspan(static_cast<std::size_t>(block.offset), static_cast<std::size_t>(block.count));
}

float RopeActor::CalculateLength() const {
  const std::span<const Vector4> p = Positions();
  float length = 0.0f;
  for (std::size_t i = 1; i < p.size(); ++i) length += Vector3::Distance(ToVector3(p[i]), ToVector3(p[i - 1]));
  return length;
}

// A non-null result implies a valid _block, which lets callers index _blocks after a null check
// alone.
RopeSolver* RopeActor::Solver() const { return _block >= 0 ? _solver.Get() : nullptr; }

bool RopeActor::IsAsleep() const {
  const RopeSolver* solver = Solver();
  return solver != nullptr && solver->IsAsleep(_block);
}

void RopeActor::LeaveSolver() {
  if (RopeSolver* solver = Solver()) solver->Leave(*this);
}

void RopeActor::FixedUpdate() {
  // A rope already in a solver stays there, even if its ancestors change.
  if (Solver() != nullptr) return;
  RopeSolver* solver = GetGameObject().GetComponentInParent<RopeSolver>();
  if (solver == nullptr || !solver->IsActiveAndEnabled()) return;
  // Clamped again because spacing and maxLength are public and may have changed since the length
  // was set.
  _restLength = ClampedLength(_restLength);
  solver->Join(*this);
}

void RopeActor::OnDestroy() {
  // The solver's block keeps a raw pointer to this actor and follows it every step, so it must be
  // dropped here.
  if (RopeSolver* solver = Solver()) solver->Leave(*this);
}

}  // namespace engine
