#pragma once
// The rope solver's vector kernels: the passes of a sub-step over one rope's slots (see the
// Block layout in RopeSolver.h), eight lanes to a row. Only the solver uses them.
//
// Four lanes of floats through the compiler's vector extension. Square roots and divisions are
// the exact IEEE operations, lane by lane, so a vectorised run repeats a scalar one bit for bit
// (on one processor: the AVX2 build of the hot loops fuses multiply-adds, so its last bits differ).

#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine::rope {

// Lanes of a row: a rope is cut into this many pieces, solved side by side.
constexpr int Width = 8;
constexpr int Lanes = 4;

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 Splat(float f) { return Float4{f, f, f, f}; }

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

// The attached ends the tethers hold from, for one sub-step.
struct Anchors {
  bool start = false, end = false;
  Float4 sx, sy, sz, ex, ey, ez;
  Float4 total;  // the rope's rest length
};

struct Motion {
  Float4 keep, gx, gy, gz, h;         // damping share kept, gravity * h, sub-step length
  Float4 radius, friction, inverse;  // the board; 1 / h
  bool ground;
};

// The segments from rows first, first + 2, ... to the row after each, in every lane.
void ProjectRowPairs(Rows p, int first, int rows);
// The segments from the last row of each lane to the first row of the next.
void ProjectJoins(Rows p, int rows);
// Tethers over a rope's n slots.
void ProjectTethers(float* __restrict x, float* __restrict y, float* __restrict z, const float* __restrict w,
                    const float* __restrict tether, const Anchors& anchors, int n);
// The first sub-step's prediction, from the stored velocities.
void Predict(float* __restrict x, float* __restrict y, float* __restrict z, float* __restrict px, float* __restrict py,
             float* __restrict pz, const float* __restrict vx, const float* __restrict vy, const float* __restrict vz,
             const float* __restrict w, const Motion& m, int n);
// The end of a sub-step and the next one's prediction.
void EndSubStepAndPredict(float* __restrict x, float* __restrict y, float* __restrict z, float* __restrict px,
                          float* __restrict py, float* __restrict pz, float* __restrict vx, float* __restrict vy,
                          float* __restrict vz, const float* __restrict w, const Motion& m, int n);
// The end of the last sub-step: the velocities stored for the next step.
void EndStep(float* __restrict x, float* __restrict y, float* __restrict z, float* __restrict px, float* __restrict py,
             float* __restrict pz, float* __restrict vx, float* __restrict vy, float* __restrict vz,
             const float* __restrict w, const Motion& m, int n);

}  // namespace engine::rope
