#pragma once
// One rope: a run of particles in the RopeSolver of its nearest ancestor, with a distance
// constraint between neighbours. Its start follows one Transform (the ball), its end another
// (the pin), every sub-step. The rope has particles in the solver only while it is active and
// enabled: it joins the solver at the first physics step after it becomes active, laid out
// between its attachments, and leaves it at the first step after it is deactivated, keeping only
// its rest length.
//
// Set on the template, before the rope first joins a solver:
//   startAttachment, endAttachment   the ball and the pin; an end without one hangs free
//   radius                           half the rope's thickness, world units
//   spacing                          the target distance between neighbouring particles
//   maxLength                        the longest rest length the cursor may give it; the solver
//                                    reserves room for that many particles up front
// Any time:
//   collisionFilterMask              0 collides with nothing, 0xFFFF with every RopeCollider;
//                                    the board plane holds the rope whatever the mask
//   RestLength(), ChangeLength(l)    the rope's rest length; the change adds or removes
//                                    particles at the start (see RopeCursor)
//   CalculateLength()                length of the particle polyline now; 0 without particles
//   ParticleCount()                  particles in the solver now (0 while out of it)
//   IsParticleActive(indexInActor)   that particle is in the solver
//   SolverIndex(indexInActor)        its index in the solver's arrays, -1 when not there
//   Positions()                      its particles' world positions, start first (for drawing)
//   Solver()                         the solver it is in, or nullptr
//   IsAsleep()                       at rest and left alone by its solver (RopeSolver::sleepDistance)
//   LeaveSolver()                    out of its solver at once, keeping only its rest length, as
//                                    at the first step after a deactivation: a pooled rope given
//                                    back and lent again before that step still joins its next
//                                    solver laid out afresh, not along the path it left

#include <cstdint>
#include <span>

#include "platform/core/Object.h"
#include "platform/math/Vector4.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace engine {

class RopeSolver;

class RopeActor final : public Component {
 public:
  Ref<Transform> startAttachment;
  Ref<Transform> endAttachment;
  float radius = 0.05f;                        // world units
  float spacing = 0.05f;                       // world units between neighbouring particles
  float maxLength = 16.0f;                     // world units of rest length
  std::uint32_t collisionFilterMask = 0xFFFF;  // bit n: collides with RopeCollider category n

  float RestLength() const { return _restLength; }
  void ChangeLength(float restLength);
  float CalculateLength() const;

  int ParticleCount() const;
  bool IsParticleActive(int indexInActor) const;
  int SolverIndex(int indexInActor) const;
  std::span<const Vector4> Positions() const;
  RopeSolver* Solver() const;
  bool IsAsleep() const;
  void LeaveSolver();

  // Particles the rope can ever need, from maxLength and spacing (the solver's reserve).
  int MaxParticleCount() const;
  // Segments for a rest length: the cursor segment at the start takes what the whole spacings
  // leave, between half and one and a half spacings.
  static int SegmentsFor(float restLength, float spacing);

 protected:
  void FixedUpdate() override;  // joins the solver above it once active
  void OnDestroy() override;

 private:
  friend class RopeSolver;

  float ClampedLength(float restLength);

  Ref<RopeSolver> _solver;
  int _block = -1;  // entry in the solver's actor table while in it
  float _restLength = 2.0f;  // world units
  bool _warnedTooLong = false;
};

}  // namespace engine
