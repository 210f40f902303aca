#pragma once
// The engine's one global random generator: xorshift128 over four 32-bit words, so a seed gives
// the same sequence on every platform. Process-wide and unsynchronised: use it from the game loop
// thread. Before any InitState the state is that of InitState(0).
//
//   InitState(seed)        restart the sequence from seed
//   GetState, SetState     save and restore the sequence position (e.g. around a seeded burst)
//   NextUInt()             one raw 32-bit draw
//   Value()                a float in [0, 1], both ends included
//   Range(int, int)        min <= r < max; min when equal; for max < min, max < r <= min
//   Range(float, float)    min + (max - min) * Value(), both ends included
// Every call except the state functions takes exactly one draw, whatever its arguments.

#include <cstdint>

namespace engine {

class Random {
 public:
  struct State {
    std::uint32_t s0, s1, s2, s3;
    bool operator==(const State&) const = default;
  };

  static void InitState(int seed);
  static State GetState();
  static void SetState(State state);

  static std::uint32_t NextUInt();
  static float Value();
  static int Range(int min, int max);
  static float Range(float min, float max);
};

}  // namespace engine
