// The rope kernels' two builds and the choice between them (RopeKernels.h); their body is
// RopeKernels.inl.
#include "platform/rope/RopeKernels.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

// The AVX2 build: GCC on x86-64, where a target pragma builds a stretch of code for another
// processor than the rest.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TETHLINE_ROPE_HAS_AVX2 1
#endif

// Each build's functions are this file's own, and its eight-lane vectors never cross a call that
// is not inlined, so the note that their calling convention depends on AVX does not apply (for
// the whole file: GCC gives it at the end).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace engine::rope {

namespace baseline {
namespace {
#include "platform/rope/RopeKernels.inl"
}  // namespace
}  // namespace baseline

#if defined(TETHLINE_ROPE_HAS_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#define TETHLINE_ROPE_AVX2 1
namespace avx2 {
namespace {
#include "platform/rope/RopeKernels.inl"
}  // namespace
}  // namespace avx2
#undef TETHLINE_ROPE_AVX2
#pragma GCC pop_options
#endif

namespace {

struct Build {
  void (*step)(const RopeStepJob&);
  void (*measure)(const RopeSlots&, int, int, Vector3&, Vector3&, float&);
  void (*inBox)(const RopeSlots&, int, Vector3, Vector3, std::uint8_t*);
  float (*farthest)(const RopeSlots&, const float*, const float*, const float*, int);
  void (*surface)(const RopeSlots&, const int*, int, const ColliderGeometry&, float*, Vector3*);
  const char* name;
};

Build Choose() {
#if defined(TETHLINE_ROPE_HAS_AVX2)
  const char* asked = std::getenv("TETHLINE_ROPE_KERNELS");
  const bool baselineAsked = asked != nullptr && std::strcmp(asked, "baseline") == 0;
  __builtin_cpu_init();
  if (!baselineAsked && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
    return {avx2::StepRope, avx2::MeasureRope, avx2::FreeLanesInBox, avx2::FarthestMove, avx2::MeasureSurface, "avx2"};
  }
#endif
  return {baseline::StepRope, baseline::MeasureRope, baseline::FreeLanesInBox, baseline::FarthestMove,
          baseline::MeasureSurface, "baseline"};
}

const Build& Chosen() {
  static const Build build = Choose();
  return build;
}

}  // namespace

void StepRope(const RopeStepJob& job) { Chosen().step(job); }

void MeasureRope(const RopeSlots& slots, int rows, int count, Vector3& low, Vector3& high, float& speed) {
  Chosen().measure(slots, rows, count, low, high, speed);
}

void FreeLanesInBox(const RopeSlots& slots, int rows, Vector3 low, Vector3 high, std::uint8_t* lanes) {
  Chosen().inBox(slots, rows, low, high, lanes);
}

float FarthestMove(const RopeSlots& slots, const float* rx, const float* ry, const float* rz, int rows) {
  return Chosen().farthest(slots, rx, ry, rz, rows);
}

void MeasureSurface(const RopeSlots& slots, const int* at, int count, const ColliderGeometry& collider,
                    float* distances, Vector3* normals) {
  Chosen().surface(slots, at, count, collider, distances, normals);
}

const char* KernelBuild() { return Chosen().name; }

#if defined(__SSE__)
FlushDenormals::FlushDenormals() : _saved(_mm_getcsr()) { _mm_setcsr(_saved | 0x8040u); }  // flush to zero, denormals are zero
FlushDenormals::~FlushDenormals() { _mm_setcsr(_saved); }
#else
FlushDenormals::FlushDenormals() = default;
FlushDenormals::~FlushDenormals() = default;
#endif

}  // namespace engine::rope
