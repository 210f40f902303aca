#pragma once
// The rope solver's kernels: every sub-step of one rope's step over its slots, in one call. The
// slots are the Block layout of RopeSolver.h: eight lanes to a row, chain position c in row
// c % rows, lane c / rows, so one row is one vector of eight and a neighbour is the same lane one
// row on. Only the solver uses them.
//
// One sub-step, for every particle in this order: the prediction (gravity, damping, the move;
// an attached end goes to its target instead), the segments from even rows, from odd rows, the
// joins from the last row of a lane to the first of the next, the tethers, the colliders, then
// the board and the velocities the sub-step leaves. Particles touch only their own segments, so
// the sweep over the rows finishes each row as soon as its last segment is done, in registers;
// a rope near colliders leaves its rows for them and finishes them after. The colliders work on
// eight of their near particles at a time, gathered from wherever they lie in the rope.
//
// The kernels are built twice: for the baseline processor and for AVX2 with FMA, which runs
// where the processor has it. TETHLINE_ROPE_KERNELS=baseline in the environment makes the
// baseline build run anyway (tests run both). Square roots and divisions are the exact IEEE
// operations, so each build repeats itself bit for bit; the AVX2 build fuses multiply-adds, so
// its last bits differ from the baseline's.

#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/physics/ColliderGeometry.h"

namespace engine::rope {

// Lanes of a row: a rope is cut into this many pieces, solved side by side.
constexpr int Width = 8;

// One rope's arrays, from its first slot on (RopeSolver::Particles).
struct RopeSlots {
  float* x;
  float* y;
  float* z;
  float* px;
  float* py;
  float* pz;
  float* vx;
  float* vy;
  float* vz;
  const float* w;
  const float* rest;
  const float* shortest;
  const float* startReach;
  const float* endReach;
  const float* ka;
  const float* kb;
};

// A collider near a rope this step, and the rope's particles near it: slots[first] ..
// slots[first + count - 1] (the rope's slots, from its first).
struct NearCollider {
  const ColliderGeometry* geometry;
  int owner;  // the solver's own index of the collider
  int first;
  int count;
  Vector3 low, high;  // the collider's bounds
};

struct RopeStepJob {
  RopeSlots slots;
  int rows = 2;
  int steps = 1;       // sub-steps
  float h = 0.0f;      // sub-step length, seconds
  float keep = 1.0f;   // share of the velocity a sub-step keeps (damping)
  Vector3 gravity;     // per second squared
  bool ground = true;  // the board y >= radius, with friction
  float radius = 0.0f;
  float friction = 0.0f;
  // Attached ends move from ...From at the start of the step to ...To at its end; the start is
  // at slot startSlot, the end (chain position 0) at slot 0.
  bool startAttached = false;
  bool endAttached = false;
  int startSlot = 0;
  Vector3 startFrom, startTo, endFrom, endTo;
  bool tethers = false;     // from the attached ends
  float restLength = 0.0f;  // the rope's, for the start's tethers
  // Colliders keep the particles near them `margin` outside, one collider after the other,
  // between the tethers and the board of every sub-step.
  const NearCollider* near = nullptr;
  int nearCount = 0;
  const int* nearSlots = nullptr;
  float margin = 0.0f;
};

// All sub-steps of one rope.
void StepRope(const RopeStepJob& job);

// The box around a rope's `count` particles and the speed of the fastest free one, |vx| + |vy| + |vz|.
void MeasureRope(const RopeSlots& slots, int rows, int count, Vector3& low, Vector3& high, float& speed);

// How far the rope's farthest free particle is from where rx, ry, rz say it was, along the axis
// it is farthest on.
float FarthestMove(const RopeSlots& slots, const float* rx, const float* ry, const float* rz, int rows);

// Bit L of lanes[row] is set when the particle in that row and lane is free (inverse mass not
// 0) and inside the box [low, high].
void FreeLanesInBox(const RopeSlots& slots, int rows, Vector3 low, Vector3 high, std::uint8_t* lanes);

// The distance of `count` particles (at slots, from the rope's first) from a collider's surface
// and its outward normal there, as ColliderGeometry::SignedDistance measures them.
void MeasureSurface(const RopeSlots& slots, const int* at, int count, const ColliderGeometry& collider,
                    float* distances, Vector3* normals);

// "avx2" or "baseline": the build the kernels run.
const char* KernelBuild();

// Denormals are flushed to zero while the solver runs: a rope coming to rest drives offsets and
// velocities toward zero, where denormal arithmetic costs many times the normal. Still exact
// and repeatable; the caller's mode comes back afterwards.
class FlushDenormals {
 public:
  FlushDenormals();
  ~FlushDenormals();
  FlushDenormals(const FlushDenormals&) = delete;
  FlushDenormals& operator=(const FlushDenormals&) = delete;

 private:
  unsigned _saved = 0;
};

}  // namespace engine::rope
