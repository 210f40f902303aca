#pragma once
// The rope physics of one level root: the particles of the active ropes under it, solved by
// extended position-based dynamics with sub-steps (one constraint iteration each), zero
// compliance on stretch, tethers from each rope's attached ends, gravity, damping, collisions
// with the RopeColliders in the scene and the board plane y = 0 with friction.
//
// It runs in the engine's PhysicsStep hook, so every 0.02 s step goes: the game's FixedUpdate
// (the held pin moves), then this solve, then the contact event, then the "end of physics step"
// waits. Its space is the world's. A solver that is inactive or disabled does not simulate and
// raises nothing, but still lets go of ropes that were deactivated.
//
// Particles of one rope are contiguous, start first, and the table is packed: every index below
// ParticleCount() is an active particle of some rope. Indices move when a rope joins, leaves or
// changes length, so read them afresh after those (they never move between a step and its event).
//
// Settings:
//   gravity, substeps, damping (per second), groundPlane, groundFriction,
//   tethers          long-range limits from each attached end
//   contactOffset    contacts are reported from this far outside a collider (world units)
//   collisionSkin    particles are kept this far outside colliders, so a rope resting against
//                    one reports a distance just above 0
// Reading:
//   onCollision      raised once per step, after it, with the step's complete contact list
//   ParticleCount(), Positions() (x, y, z, w = 1), InverseMasses(), Radii(), ActiveFlags()
//   ParticleToActor()  record of the owning rope and index within it, for every particle
//   Simplices()        simplex index -> particle index (one particle per simplex)
//   Contacts()         the last step's contacts
//   ActorCount(), Actor(i)   the ropes in the solver, in the order they joined
//   Step(seconds)      one solver step; the hook calls it, benchmarks may too
// No allocation per step once its ropes have joined; everything is reserved when a rope joins.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/events/Event.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/rope/RopeContact.h"
#include "platform/scene/Component.h"

namespace engine {

class RopeActor;

class RopeSolver final : public Component {
 public:
  RopeSolver();
  ~RopeSolver() override;

  Vector3 gravity{0.0f, -9.81f, 0.0f};
  int substeps = 16;
  float damping = 2.0f;
  bool groundPlane = true;
  float groundFriction = 0.6f;
  bool tethers = true;
  float contactOffset = 0.05f;
  float collisionSkin = 0.001f;

  Event<const RopeContactList&> onCollision;

  int ParticleCount() const { return _count; }
  std::span<const Vector4> Positions() const { return {_positions.data(), Size()}; }
  std::span<const float> InverseMasses() const { return {_w.data(), Size()}; }
  std::span<const float> Radii() const { return {_radius.data(), Size()}; }
  std::span<const std::uint8_t> ActiveFlags() const { return {_active.data(), Size()}; }
  std::span<const RopeParticleRecord> ParticleToActor() const { return {_records.data(), Size()}; }
  std::span<const int> Simplices() const { return {_simplices.data(), Size()}; }
  std::span<const RopeContact> Contacts() const { return _contacts; }
  int ActorCount() const { return static_cast<int>(_blocks.size()); }
  RopeActor* Actor(int i) const;

  void Step(float seconds);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class RopeActor;

  struct Block {
    RopeActor* actor = nullptr;
    int offset = 0;
    int count = 0;
    int maxCount = 0;
    float spacing = 0.0f;
    float cursorRest = 0.0f;  // rest length of the segment at the start
    float radius = 0.0f;
    bool startAttached = false;
    bool endAttached = false;
    Vector3 startFrom, startTo, endFrom, endTo;  // attachment targets over the current step
  };
  struct StepCollider {
    ColliderGeometry geometry;
    Vector3 min, max;
    int registryIndex = -1;
    std::uint32_t categoryBit = 0;
  };
  struct Candidate {
    int particle;
    int collider;  // into _stepColliders
  };

  std::size_t Size() const { return static_cast<std::size_t>(_count); }

  void Join(RopeActor& actor);
  void Leave(RopeActor& actor);
  void ApplyLength(RopeActor& actor);
  void Reserve(int particles);
  void InsertAfterStart(Block& block);
  void RemoveAfterStart(Block& block);
  void MoveTail(int from, int by);
  void LayOut(Block& block);
  void RebuildTables();
  void Publish();
  void LeaveInactive();
  void ReadAttachments(bool refreshAttachedFlags);
  void GatherColliders();
  void FindCandidates(float seconds);
  void SubStep(float h, float t, bool withTethers);
  void CollectContacts();

  std::vector<Block> _blocks;
  int _count = 0;
  int _capacity = 0;
  int _reserved = 0;  // sum of the joined ropes' reserves
  // Particle state, one entry per particle (structure of arrays), padded for 4-wide passes.
  std::vector<float> _x, _y, _z;     // positions
  std::vector<float> _px, _py, _pz;  // positions at the start of the sub-step
  std::vector<float> _vx, _vy, _vz;  // velocities
  std::vector<float> _w;             // inverse masses (0: attached)
  std::vector<float> _radius;
  std::vector<float> _rest;    // rest length of the segment from this particle to the next
  std::vector<float> _link;    // 1 where that segment exists (same rope), else 0
  std::vector<float> _tether;  // rest length along the rope from its start
  std::vector<float> _grip;    // share of sliding velocity kept after the board's friction
  std::vector<std::uint8_t> _active;
  std::vector<Vector4> _positions;
  std::vector<RopeParticleRecord> _records;
  std::vector<int> _simplices;
  std::vector<StepCollider> _stepColliders;
  std::vector<Candidate> _candidates;
  std::vector<RopeContact> _contacts;
  int _hook = -1;
};

}  // namespace engine
