#pragma once
// A small CPU particle system: emits particles from a cone along its object's forward axis, moves
// them with gravity and drag, and ages them through their lifetime while their size and alpha
// change. Pure simulation; the front end draws the particles of every visible system each frame
// (ForEachVisible) as camera-facing squares of their size, colour and rotation.
//
// Settings: the public fields below, read as the system runs (set them before Play).
// Operations:
//   Play()          starts an emission cycle; nothing while one is running. Particles still alive
//                   from an earlier cycle go on
//   Stop(clear)     ends the cycle: no more particles are emitted; with clear the live ones go too
//   Clear()         removes the live particles
//   IsPlaying()     a cycle is running (its start delay included)
//   IsAlive()       playing, or particles left
//   ParticleCount(), Particles()   the live particles, positions in the simulation space
//   SimulationToWorld()            that space to the world (identity for World)
//   WorldPosition(particle)
//   Simulate(seconds)              one step by hand; the loop calls it every frame with the
//                                  frame's game time
//   ForEachVisible(fn)             fn(const ParticleSystem&) for each system of the active scene
//                                  that has particles, enabled on an active object, in creation
//                                  order; allocates nothing
// Random draws come from the system's own generator, never from the game's global one.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/CreationOrderList.h"
#include "platform/scene/Component.h"

namespace engine {

// A value drawn uniformly between min and max for each particle.
struct ParticleRange {
  float min = 0.0f;
  float max = 0.0f;
};

// Local: particles move with the system's object (they keep their place in its view); World:
// once emitted they no longer follow it. The object's scale is not applied in either.
enum class ParticleSimulationSpace { Local, World };

struct ParticleBurst {
  float time = 0.0f;  // seconds into the cycle; bursts at or after the duration never fire
  int count = 0;
};

struct Particle {
  Vector3 position;  // simulation space
  Vector3 velocity;  // units per second, simulation space
  Color color;       // now, the fade included
  float size = 0.0f;      // world units, now
  float rotation = 0.0f;  // degrees about the view axis
  float age = 0.0f;       // seconds
  float lifetime = 1.0f;  // seconds
  Color startColor;
  float startSize = 0.0f;
  float spin = 0.0f;  // degrees per second
};

class ParticleSystem final : public Component {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  // Cycle.
  float duration = 1.0f;    // seconds of one emission cycle
  bool looping = false;     // start the next cycle at the end of one
  bool playOnAwake = false;
  float startDelay = 0.0f;  // seconds from Play to the start of emission
  // Emission.
  float rateOverTime = 10.0f;  // particles per second during the cycle
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;  // emission pauses while this many are alive
  float coneAngle = 25.0f;  // degrees between the forward axis and the edge of the cone
  float shapeRadius = 0.0f; // particles start in a disc of this radius across the forward axis
  Vector2 shapeScale{1.0f, 1.0f};  // the cone's and the disc's spread along local x and y
  // Each particle's start.
  ParticleRange startLifetime{5.0f, 5.0f};  // seconds
  ParticleRange startSpeed{5.0f, 5.0f};     // units per second along its direction
  ParticleRange startSize{1.0f, 1.0f};      // world units
  ParticleRange startRotation{0.0f, 0.0f};  // degrees
  ParticleRange spin{0.0f, 0.0f};           // degrees per second
  std::vector<Color> startColors{Color::white};  // each particle takes one of them at random
  // Over its life.
  Vector3 gravity{0.0f, 0.0f, 0.0f};  // units per second squared, in the simulation space
  float drag = 0.0f;                  // per second: the speed shrinks by the factor 1 / (1 + drag * dt)
  float endSize = 1.0f;               // size at the end of its life, as a factor of the start size
  float fadeOut = 0.0f;               // the last fraction (0..1) of its life fades its alpha to 0
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  std::uint32_t randomSeed = 0;       // 0: a seed of the system's own

  void Play();
  void Stop(bool clear = false);
  void Clear() { _particles.clear(); }
  bool IsPlaying() const { return _playing; }
  bool IsAlive() const { return _playing || !_particles.empty(); }
  int ParticleCount() const { return static_cast<int>(_particles.size()); }
  std::span<const Particle> Particles() const { return _particles; }
  Matrix4x4 SimulationToWorld() const;
  Vector3 WorldPosition(const Particle& particle) const;

  void Simulate(float seconds);

  template <class F>
  static void ForEachVisible(F&& fn) {
    const Scene* active = ActiveScene();
    List().ForEach([&fn, active](ParticleSystem& system) {
      if (system.ParticleCount() > 0 && system.IsActiveAndEnabled() && system.InScene(active)) {
        fn(static_cast<const ParticleSystem&>(system));
      }
    });
  }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  friend class CreationOrderList<ParticleSystem>;

  static CreationOrderList<ParticleSystem>& List();
  static const Scene* ActiveScene();
  bool InScene(const Scene* scene) const;

  void Age(float seconds);
  void EmitDuring(float from, float to);  // cycle times [from, to)
  void Emit(int count);
  float Draw(ParticleRange range);
  float NextUnit();  // uniform in [0, 1)

  std::vector<Particle> _particles;
  float _cycleTime = 0.0f;
  float _delayLeft = 0.0f;
  std::uint32_t _random = 0;
  bool _playing = false;
  int _listSlot = -1;
};

}  // namespace engine
