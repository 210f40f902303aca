#include "platform/random/Random.h"

namespace engine {
namespace {

constexpr Random::State Seeded(int seed) {
  // Each word from the last by the Mersenne Twister's seeding multiplier (wrapping 32-bit).
  const std::uint32_t s0 = static_cast<std::uint32_t>(seed);
  const std::uint32_t s1 = s0 * 1812433253u + 1u;
  const std::uint32_t s2 = s1 * 1812433253u + 1u;
  const std::uint32_t s3 = s2 * 1812433253u + 1u;
  return {s0, s1, s2, s3};
}

constinit Random::State g_state = Seeded(0);  // ready before any static constructor runs

}  // namespace

void Random::InitState(int seed) { g_state = Seeded(seed); }

Random::State Random::GetState() { return g_state; }

void Random::SetState(State newState) { g_state = newState; }

std::uint32_t Random::NextUInt() {
  std::uint32_t t = g_state.s0;
  t ^= t << 11;
  t ^= t >> 8;
  g_state.s0 = g_state.s1;
  g_state.s1 = g_state.s2;
  g_state.s2 = g_state.s3;
  g_state.s3 = g_state.s3 ^ (g_state.s3 >> 19) ^ t;
  return g_state.s3;
}

float Random::Value() {
  // 23 bits over 2^23 - 1 steps, so 0 and 1 are both reachable.
  return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

int Random::Range(int min, int max) {
  const std::uint32_t draw = NextUInt();
  if (max == min) return min;
  // Differences of up to 2^32 - 1 fit a uint32 and the result stays between min and max, so the
  // sums are done in 64 bits only to keep int overflow out.
  if (max > min) {
    const std::uint32_t span = static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min);
    return static_cast<int>(static_cast<std::int64_t>(min) + draw % span);
  }
  const std::uint32_t span = static_cast<std::uint32_t>(min) - static_cast<std::uint32_t>(max);
  return static_cast<int>(static_cast<std::int64_t>(min) - draw % span);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace engine
