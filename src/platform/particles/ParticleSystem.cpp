/*
 * Simulates particles on the CPU, stepped by Update with the frame time. Simulate first ages the
 * live particles, then walks the emission clock through the start delay and one or more cycles,
 * handing each slice to EmitDuring, which turns bursts and rate into counts for Emit. Positions
 * and velocities are stored in the simulation space, so readers go through WorldPosition or
 * SimulationToWorld. Random values come from one per-system generator, seeded on first use.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/Time.h"
#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace engine {
namespace {

// A cycle is never shorter than this, so a looping system with duration 0 cannot spin.
constexpr float MinDuration = 0.01f;
constexpr float TwoPi = 2.0f * Mathf::PI;

// Each step is reversible, so distinct seeds stay distinct and only 0 maps to 0.
std::uint32_t Mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

// Repeats the removal in OnDestroy, so Remove must accept a system already gone from the list.
ParticleSystem::~ParticleSystem() { List().Remove(*this); }

CreationOrderList<ParticleSystem>& ParticleSystem::List() {
  static CreationOrderList<ParticleSystem> list;
  return list;
}

const Scene* ParticleSystem::ActiveScene() { return Scene::Active(); }

bool ParticleSystem::InScene(const Scene* scene) const { return &GetGameObject().GetScene() == scene; }

void ParticleSystem::Awake() {
  List().Add(*this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDestroy() {
  List().Remove(*this);
  _playing = false;
  _particles.clear();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Play() {
  if (_playing) return;
  _playing = true;
  _cycleTime = 0.0f;
  _delayLeft = std::max(0.0f, startDelay);
  // Emit never exceeds maxParticles, so reserving it here avoids reallocation while that limit is
  // not raised.
  _particles.reserve(static_cast<std::size_t>(std::max(0, maxParticles)));
}

void ParticleSystem::Stop(bool clear) {
  _playing = false;
  if (clear) Clear();
}

Matrix4x4 ParticleSystem::SimulationToWorld() const {
  if (simulationSpace == ParticleSimulationSpace::World) return Matrix4x4::identity;
  const Transform& t = GetTransform();
  // Unit scale on purpose: the transform's scale does not affect particles, matching
  // WorldPosition.
  return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::one);
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const {
  if (simulationSpace == ParticleSimulationSpace::World) return particle.position;
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * particle.position;
}

void ParticleSystem::Simulate(float seconds) {
  // Written as a negation so that NaN is rejected too.
  if (!(seconds > 0.0f)) return;
  // Runs before emission, so new particles stay at age 0 until the next step, and before the
  // _playing test, so existing ones live out after Stop.
  Age(seconds);
  if (!_playing) return;
  float left = seconds;
  if (_delayLeft > 0.0f) {
    const float used = std::min(left, _delayLeft);
    _delayLeft -= used;
    left -= used;
  }
  const float cycle = std::max(duration, MinDuration);
  // With a looping cycle of 1, _cycleTime 0.75 and a step of 0.5, this emits for 0.75..1, then
  // 0..0.25, and leaves _cycleTime at 0.25.
  while (left > 0.0f && _playing) {
    const float toEnd = cycle - _cycleTime;
    if (left < toEnd) {
      EmitDuring(_cycleTime, _cycleTime + left);
      _cycleTime += left;
      break;
    }
    EmitDuring(_cycleTime, cycle);
    left -= toEnd;
    _cycleTime = 0.0f;
    if (!looping) _playing = false;
  }
}

void ParticleSystem::Age(float seconds) {
  // Stays within (0, 1] for a long step too, so drag slows a particle but cannot reverse it; drag
  // 1 over 1 second halves the velocity.
  const float damping = 1.0f / (1.0f + std::max(0.0f, drag) * seconds);
  const float fade = Mathf::Clamp01(fadeOut);
  for (Particle& p : _particles) {
    p.age += seconds;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + gravity * seconds) * damping;
    p.position += p.velocity * seconds;
    p.rotation += p.spin * seconds;
    const float life = p.age / p.lifetime;
    // endSize is a factor on startSize: size 2 with endSize 0.5 is 1.5 at half life.
    p.size = p.startSize * (1.0f + (endSize - 1.0f) * life);
    p.color = p.startColor;
    // With fade 0.25, alpha holds until life 0.75 and is halved at 0.875.
    if (fade > 0.0f) p.color.a = p.startColor.a * Mathf::Clamp01((1.0f - life) / fade);
  }
  std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::EmitDuring(float from, float to) {
  for (const ParticleBurst& burst : bursts) {
    // Half-open, so a burst on the boundary between two slices fires once.
    if (burst.time >= from && burst.time < to) Emit(burst.count);
  }
  // Counted from the cycle's start, so a whole cycle emits rate * duration however it is cut.
  const double rate = std::max(0.0f, rateOverTime);
  // At rate 10, quarter-second slices emit 2, 3, 2, 3. The small addend keeps a product just under
  // a whole number from losing a particle.
  const auto due = [rate](float t) { return static_cast<long>(std::floor(rate * t + 1e-4)); };
  Emit(static_cast<int>(due(to) - due(from)));
}

void ParticleSystem::Emit(int count) {
  // Particles beyond the free room are dropped, not queued.
  count = std::min(count, std::max(0, maxParticles) - ParticleCount());
  if (count <= 0) return;
  const bool world = simulationSpace == ParticleSimulationSpace::World;
  const Vector3 origin = world ? GetTransform().Position() : Vector3::zero;
  const Quaternion rotation = world ? GetTransform().Rotation() : Quaternion::identity;
  const float cosEdge = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
  for (int i = 0; i < count; ++i) {
    Particle p;
    // A uniform cosine spreads directions evenly over the cone's cap before shapeScale; coneAngle
    // is measured from +Z, so 90 gives a hemisphere.
    const float cosT = 1.0f - NextUnit() * (1.0f - cosEdge);
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = TwoPi * NextUnit();
    const Vector3 direction =
        Vector3{sinT * std::cos(phi) * shapeScale.x, sinT * std::sin(phi) * shapeScale.y, cosT}.Normalized();
    // The square root evens out the disc: a draw of 0.25 lands at half the radius, which encloses
    // a quarter of the area.
    const float r = std::max(0.0f, shapeRadius) * std::sqrt(NextUnit());
    const float a = TwoPi * NextUnit();
    const Vector3 start{r * std::cos(a) * shapeScale.x, r * std::sin(a) * shapeScale.y, 0.0f};
    p.position = origin + rotation * start;
    p.velocity = rotation * direction * Draw(startSpeed);
    // The minimum keeps Age from dividing by zero.
    p.lifetime = std::max(1e-3f, Draw(startLifetime));
    p.startSize = p.size = Draw(startSize);
    p.rotation = Draw(startRotation);
    p.spin = Draw(spin);
    if (!startColors.empty()) {
      const auto pick = static_cast<std::size_t>(NextUnit() * static_cast<float>(startColors.size()));
      p.startColor = startColors[std::min(pick, startColors.size() - 1)];
    } else {
      p.startColor = Color::white;
    }
    p.color = p.startColor;
    _particles.push_back(p);
  }
}

float ParticleSystem::Draw(ParticleRange range) { return range.min + (range.max - range.min) * NextUnit(); }

float ParticleSystem::NextUnit() {
  if (_random == 0) {
    _random = Mix(randomSeed != 0 ? randomSeed : GetInstanceId().index * 2654435761u + 1u);
    // Xorshift would stay at 0 forever, and 0 also marks the generator as unseeded.
    if (_random == 0) _random = 0x9e3779b9u;
  }
  // xorshift32
  _random ^= _random << 13;
  _random ^= _random >> 17;
  _random ^= _random << 5;
  // The top 24 bits fit a float exactly, so the result is in [0, 1) and never 1.
  return static_cast<float>(_random >> 8) * (1.0f / 16777216.0f);
}

}  // namespace engine
