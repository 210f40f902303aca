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
// The segment at a rope's start (the cursor's) holds against stretching like the others but may
// lie slack down to a quarter spacing: rope the cursor pays out stays at the start until the rope
// is pulled, so paying out what a loaded rope measures does not make it creep longer.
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
//   sleepDistance, sleepSeconds
//                    a rope whose free particles all stay within sleepDistance (world units,
//                    along each axis) of where they were for sleepSeconds, its ends held still,
//                    sleeps: its particles stay where they are, at rest, and cost no sub-steps,
//                    though its contacts are still reported every step. It wakes in the step
//                    its end moves, its length, radius, collision mask or attachments change,
//                    any collider the solver sees changes, or a setting above changes. A rope
//                    at rest is never quite still (its constraints leave it trembling by a
//                    fraction of a millimetre), so without sleep it would be solved for ever.
//                    sleepDistance 0: ropes never sleep.
// Reading:
//   onCollision      raised once per step, after it, with the step's complete contact list
//   ParticleCount(), Positions() (x, y, z, w = 1), InverseMasses(), Radii(), ActiveFlags()
//   ParticleToActor()  record of the owning rope and index within it, for every particle
//   Simplices()        simplex index -> particle index (one particle per simplex)
//   Contacts()         the last step's contacts
//   ActorCount(), Actor(i)   the ropes in the solver, in the order they joined
//   IsAsleep(i)        rope i sleeps (see sleepDistance)
//   Step(seconds)      one solver step; the hook calls it, benchmarks may too
// No allocation per step once its ropes have joined and its colliders are there: what a step
// needs is reserved when a rope joins, or in the first step with more colliders.

#include <cstdint>
#include <memory>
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
namespace rope {
struct RopeSlots;
struct NearCollider;
}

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
  float sleepDistance = 0.004f;
  float sleepSeconds = 0.5f;

  Event<const RopeContactList&> onCollision;

  int ParticleCount() const { return _count; }
  std::span<const Vector4> Positions() const { return {_positions.data(), Size()}; }
  std::span<const float> InverseMasses() const { return {_inverseMasses.data(), Size()}; }
  std::span<const float> Radii() const { return {_radii.data(), Size()}; }
  std::span<const std::uint8_t> ActiveFlags() const { return {_active.data(), Size()}; }
  std::span<const RopeParticleRecord> ParticleToActor() const { return {_records.data(), Size()}; }
  std::span<const int> Simplices() const { return {_simplices.data(), Size()}; }
  std::span<const RopeContact> Contacts() const { return _contacts; }
  int ActorCount() const { return static_cast<int>(_blocks.size()); }
  RopeActor* Actor(int i) const;
  bool IsAsleep(int i) const;

  void Step(float seconds);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class RopeActor;

  // One rope's share of the solver. Its public indices run offset .. offset + count - 1, start
  // first. Inside, its particles are in chain order from the end (the pin, chain 0) to the start
  // (chain count - 1), cut into eight pieces of `rows` particles, one piece per lane of a row:
  // chain c is in row c % rows, lane c / rows, slot base + row * 8 + lane. So a neighbour is the
  // same lane one row on, every pass works on whole rows, and paying out or reeling in at the
  // start moves one particle until the last lane is full.
  struct Block {
    RopeActor* actor = nullptr;
    int offset = 0;
    int base = 0;     // first slot
    int rows = 2;     // even, so segments starting in even rows form one colour
    int maxRows = 2;  // room reserved
    int count = 0;
    int maxCount = 0;
    float spacing = 0.0f;
    float cursorRest = 0.0f;  // rest length of the segment at the start
    float radius = 0.0f;
    bool startAttached = false;
    bool endAttached = false;
    Vector3 startFrom, startTo, endFrom, endTo;  // attachment targets over the current step
    // This step's colliders near it: its run of _near (nearCount 0: none).
    int firstNear = 0;
    int nearCount = 0;
    // Sleep: whether the rope is watched (its particles' places noted in rx, ry, rz), how long
    // it has stayed near them, whether it sleeps; the collision mask it was solved with.
    bool watched = false;
    float stillSeconds = 0.0f;
    bool asleep = false;
    std::uint32_t mask = 0;

    void Wake() {
      watched = false;
      stillSeconds = 0.0f;
      asleep = false;
    }

    float RestLength() const { return cursorRest + static_cast<float>(count - 2) * spacing; }
    // How far its attached ends move over the current step.
    float Pull() const { return Mathf::Max(Vector3::Distance(startFrom, startTo), Vector3::Distance(endFrom, endTo)); }
  };
  // The particle state, one entry per slot (structure of arrays).
  struct Particles {
    float* x = nullptr;
    float* y = nullptr;
    float* z = nullptr;
    float* px = nullptr;  // positions at the start of the sub-step
    float* py = nullptr;
    float* pz = nullptr;
    float* vx = nullptr;
    float* vy = nullptr;
    float* vz = nullptr;
    float* w = nullptr;         // inverse mass; 0 attached or empty
    float* rest = nullptr;      // rest length of the segment to the next chain position; < 0: none
    float* shortest = nullptr;  // shortest length of that segment (its rest, but for the cursor's)
    // How far along the rope a free particle lies from the start and from the end: the tethers
    // keep it that near each attached end. Infinity where no tether holds (attached, empty).
    float* startReach = nullptr;
    float* endReach = nullptr;
    float* ka = nullptr;        // shares of a segment's correction its two ends take
    float* kb = nullptr;
    // Where each particle lay when its rope's watch for sleep began (written at the start of
    // every watch, so layout changes, which wake the rope, need not move them).
    float* rx = nullptr;
    float* ry = nullptr;
    float* rz = nullptr;
  };
  struct StepCollider {
    ColliderGeometry geometry;
    Vector3 min, max;
    int registryIndex = -1;
    std::uint32_t categoryBit = 0;

    bool SameAs(const StepCollider& other) const;
  };
  // What every rope's motion depends on besides its own ends and length: when one changes,
  // every rope wakes.
  struct Surroundings {
    Vector3 gravity;
    int substeps = 0;
    float damping = 0.0f, groundFriction = 0.0f, collisionSkin = 0.0f, sleepDistance = 0.0f;
    bool groundPlane = false, tethers = false;

    bool operator==(const Surroundings&) const = default;
  };
  std::size_t Size() const { return static_cast<std::size_t>(_count); }
  rope::RopeSlots Slots(const Block& block) const;
  static int Slot(const Block& block, int chain);
  Vector3 SlotPosition(int slot) const;

  void Join(RopeActor& actor);
  void Leave(RopeActor& actor);
  void ApplyLength(RopeActor& actor);
  void ReserveSlots(int slots);
  void InsertAfterStart(Block& block);
  void RemoveAfterStart(Block& block);
  void ReLayOut(Block& block, int rows);
  void CopySlot(int from, int to);
  void ClearSlot(int slot);
  void LayOut(Block& block);
  void RebuildBlock(const Block& block);
  void RefreshReaches(const Block& block);
  void RefreshStartReaches(const Block& block);
  void UpdateCursor(const Block& block);
  void RebuildTables();
  void WriteTables(const Block& block);
  void ClearEntry(std::size_t i);
  void MoveTablesAfter(int from, int by);
  void Publish();
  void Publish(const Block& block);
  void LeaveInactive();
  void ReadAttachments(bool refreshAttachedFlags);
  bool GatherColliders();
  void FindNearColliders(float seconds);
  void SolveBlock(const Block& block, float h, int steps);
  bool SurroundingsChanged();
  void Settle(Block& block, float seconds);
  void CollectContacts();

  std::vector<Block> _blocks;
  int _count = 0;
  struct FreeAligned {
    void operator()(float* p) const;
  };
  using SlotArrays = std::unique_ptr<float[], FreeAligned>;

  int _slotCapacity = 0;
  std::size_t _slotStride = 0;  // floats from one array to the next
  SlotArrays _slots;            // the particle arrays, end to end
  Particles _p;
  std::vector<float> _scratch;  // one rope's state while it is laid out anew
  // Public tables, one entry per particle in public order (padded past the count).
  std::vector<Vector4> _positions;
  std::vector<float> _inverseMasses;
  std::vector<float> _radii;
  std::vector<std::uint8_t> _active;
  std::vector<RopeParticleRecord> _records;
  std::vector<int> _simplices;
  int _publicCapacity = 0;
  std::vector<StepCollider> _stepColliders;
  std::vector<StepCollider> _lastColliders;  // the last step's, to see whether one changed
  Surroundings _surroundings;
  std::vector<rope::NearCollider> _near;  // every rope's this step, and their particles near:
  std::vector<int> _nearSlots;
  std::vector<std::uint8_t> _laneMasks;   // one rope's near one collider, row by row
  std::vector<float> _distances;          // one rope's near one collider, while contacts are read
  std::vector<Vector3> _normals;
  std::vector<RopeContact> _contacts;
  int _hook = -1;
};

}  // namespace engine
