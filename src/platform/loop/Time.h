#pragma once
// The engine's clock, read by game code. Values belong to the running Engine (Engine.h).
// Frame time is scaled by the time scale and capped by MaximumDeltaTime; during a physics step
// DeltaTime reads the step length, so code shared by frames and steps can use it either way.

#include <cstdint>

namespace engine {

struct TimeState {
  float deltaTime = 0.0f;           // game seconds of this frame (or of the step, inside one)
  float frameDeltaTime = 0.0f;      // game seconds of this frame, also inside a step
  float unscaledDeltaTime = 0.0f;   // real seconds of this frame
  float fixedDeltaTime = 0.02f;     // physics step length, game seconds
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;  // longer frames are cut to this, bounding the steps per frame
  double time = 0.0;                // game seconds since start, at the start of this frame
  double unscaledTime = 0.0;        // real seconds since start
  double fixedTime = 0.0;           // game seconds at the start of the current or last step
  std::int64_t frameCount = 0;      // frames begun so far
  int targetFrameRate = -1;         // -1: the platform's default pacing
  bool inPhysicsStep = false;
};

class Time {
 public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);  // ignored unless positive
  static float TimeScale();
  static void SetTimeScale(float scale);         // negative values are taken as 0
  static float MaximumDeltaTime();
  static double ElapsedTime();                   // game seconds since start
  static double UnscaledTime();
  static std::int64_t FrameCount();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
  static bool InPhysicsStep();
};

}  // namespace engine
