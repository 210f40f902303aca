// The CPU particle system: emission by bursts and rate over a cycle, motion under gravity and
// drag against closed forms, the life of a particle, local and world space, the cone, and what
// the front end may walk.
#include "platform/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "support/VectorNear.h"

namespace engine {
namespace {

constexpr float Frame = 1.0f / 30.0f;

class ParticleSystemTest : public ::testing::Test {
 protected:
  // A system that emits only what a test asks for, straight along its forward axis.
  ParticleSystem& NewSystem(const char* name = "ps") {
    ParticleSystem& ps = engine.ActiveScene().CreateObject(name).AddComponent<ParticleSystem>();
    ps.rateOverTime = 0;
    ps.coneAngle = 0;
    ps.startLifetime = {10, 10};
    return ps;
  }

  Engine engine;
};

TEST_F(ParticleSystemTest, BurstsFireAtTheirTimesInEveryCycleAndTheRateSpreadsOverIt) {
  struct Case {
    const char* name;
    bool looping;
    float delay;
    std::vector<int> counts;  // alive after each frame of 1/30 s; a cycle is 0.21 s
  };
  const Case cases[] = {
      // A burst of 4 at 0 and one of 2 at 0.08 s.
      {"once", false, 0, {4, 4, 6, 6, 6, 6, 6, 6, 6}},
      {"looping", true, 0, {4, 4, 6, 6, 6, 6, 10, 10, 12}},
      {"after a delay of two frames", false, 2 * Frame, {0, 0, 4, 4, 6, 6, 6, 6, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem& ps = NewSystem();
    ps.duration = 0.21f;
    ps.looping = c.looping;
    ps.startDelay = c.delay;
    ps.bursts = {{0.0f, 4}, {0.08f, 2}, {0.21f, 50}};  // the last one lies at the end: it never fires
    ps.Play();
    for (std::size_t f = 0; f < c.counts.size(); ++f) {
      engine.RunFrame();
      EXPECT_EQ(ps.ParticleCount(), c.counts[f]) << "frame " << f + 1;
    }
    EXPECT_EQ(ps.IsPlaying(), c.looping);
    engine::DestroyImmediate(ps.GetGameObject());
  }

  ParticleSystem& steady = NewSystem();
  steady.duration = 1.0f;
  steady.rateOverTime = 24;
  steady.Play();
  engine.RunFrames(15);
  EXPECT_EQ(steady.ParticleCount(), 12);
  engine.RunFrames(30);
  EXPECT_EQ(steady.ParticleCount(), 24);  // a whole cycle's worth, then no more
  EXPECT_FALSE(steady.IsPlaying());
}

TEST_F(ParticleSystemTest, PlayStopAndClearFollowTheCycle) {
  ParticleSystem& ps = NewSystem();
  ps.duration = 1.0f;
  ps.bursts = {{0.0f, 3}};
  ps.startLifetime = {0.45f, 0.45f};
  EXPECT_FALSE(ps.IsAlive());
  engine.RunFrames(3);
  EXPECT_EQ(ps.ParticleCount(), 0);  // nothing plays by itself
  ps.Play();
  engine.RunFrame();
  ps.Play();  // already playing: no new cycle, no second burst
  engine.RunFrames(3);
  EXPECT_EQ(ps.ParticleCount(), 3);
  ps.Stop();
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 3);  // the live ones go on
  ps.Play();  // a new cycle: a new burst beside them
  engine.RunFrame();
  EXPECT_EQ(ps.ParticleCount(), 6);
  engine.RunFrames(10);  // the first three are 0.47 s old, past their lifetime
  EXPECT_EQ(ps.ParticleCount(), 3);
  ps.Stop(true);
  EXPECT_EQ(ps.ParticleCount(), 0);
  EXPECT_FALSE(ps.IsAlive());

  ps.Play();
  ps.maxParticles = 2;
  engine.RunFrame();
  EXPECT_EQ(ps.ParticleCount(), 2);  // the cap holds a burst back
}

TEST_F(ParticleSystemTest, AParticleMovesByGravityAndDragStepByStep) {
  struct Case {
    Vector3 gravity;
    float drag;
  };
  for (const Case c : {Case{{0, -9.81f, 0}, 0}, Case{{1, 0, -3}, 0.5f}, Case{{0, 0, 0}, 2.0f}}) {
    ParticleSystem& ps = NewSystem();
    ps.startSpeed = {4, 4};
    ps.gravity = c.gravity;
    ps.drag = c.drag;
    ps.bursts = {{0, 1}};
    ps.Play();
    ps.Simulate(Frame);  // emitted at rest position, moving at 4 along +Z
    // Each step: v = (v + g h) / (1 + drag h), x += v h.
    Vector3 v{0, 0, 4}, x{0, 0, 0};
    for (int step = 0; step < 45; ++step) {
      ps.Simulate(Frame);
      v = (v + c.gravity * Frame) * (1.0f / (1.0f + c.drag * Frame));
      x += v * Frame;
    }
    ASSERT_EQ(ps.ParticleCount(), 1);
    ExpectNear(ps.Particles()[0].position, x, 1e-3f);
    ExpectNear(ps.Particles()[0].velocity, v, 1e-3f);
    if (c.drag == 0) {  // semi-implicit Euler: x_n = v0 n h + g h^2 n (n + 1) / 2
      const float n = 45;
      ExpectNear(ps.Particles()[0].position, Vector3{0, 0, 4} * (n * Frame) + c.gravity * (Frame * Frame * n * (n + 1) / 2), 1e-3f);
    }
    engine::DestroyImmediate(ps.GetGameObject());
  }
}

TEST_F(ParticleSystemTest, OverItsLifeAParticleShrinksFadesAndGoes) {
  ParticleSystem& ps = NewSystem();
  ps.startLifetime = {2, 2};
  ps.startSize = {0.4f, 0.4f};
  ps.endSize = 0.5f;
  ps.fadeOut = 0.25f;
  ps.spin = {90, 90};
  ps.startColors = {Color{1, 0.5f, 0, 0.8f}};
  ps.bursts = {{0, 1}};
  ps.Play();
  ps.Simulate(0.001f);
  struct Step {
    float at;  // seconds of age
    float size, alpha, rotation;
  };
  const Step steps[] = {{1.0f, 0.3f, 0.8f, 90}, {1.5f, 0.25f, 0.8f, 135}, {1.75f, 0.225f, 0.4f, 157.5f}};
  float age = 0;
  for (const Step& s : steps) {
    ps.Simulate(s.at - age);
    age = s.at;
    ASSERT_EQ(ps.ParticleCount(), 1);
    const Particle& p = ps.Particles()[0];
    EXPECT_NEAR(p.age, s.at, 1e-3f);
    EXPECT_NEAR(p.size, s.size, 1e-3f);
    EXPECT_NEAR(p.color.a, s.alpha, 1e-3f);
    EXPECT_EQ(p.color.g, 0.5f);
    EXPECT_NEAR(p.rotation, s.rotation, 0.1f);
  }
  ps.Simulate(0.26f);
  EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheirObjectAndWorldOnesStayBehind) {
  for (const auto space : {ParticleSimulationSpace::Local, ParticleSimulationSpace::World}) {
    ParticleSystem& ps = NewSystem();
    ps.simulationSpace = space;
    ps.startSpeed = {2, 2};
    ps.bursts = {{0, 1}};
    Transform& t = ps.GetTransform();
    t.SetPosition({1, 2, 3});
    t.SetRotation(Quaternion::Euler(0, 90, 0));  // forward is +X
    ps.Play();
    ps.Simulate(0.5f);
    ExpectNear(ps.WorldPosition(ps.Particles()[0]), {1, 2, 3});  // emitted where the object is
    ps.Simulate(0.5f);
    ExpectNear(ps.WorldPosition(ps.Particles()[0]), {2, 2, 3});  // one unit along its forward
    t.SetPosition({1, 7, 3});
    const Vector3 expected = space == ParticleSimulationSpace::Local ? Vector3{2, 7, 3} : Vector3{2, 2, 3};
    ExpectNear(ps.WorldPosition(ps.Particles()[0]), expected);
    ExpectNear(ps.SimulationToWorld().MultiplyPoint3x4(ps.Particles()[0].position), expected);
    engine::DestroyImmediate(ps.GetGameObject());
  }
}

TEST_F(ParticleSystemTest, ParticlesLeaveWithinTheConeAndTheDiscWithTheirStartValues) {
  ParticleSystem& ps = NewSystem();
  ps.coneAngle = 20;
  ps.shapeRadius = 0.5f;
  ps.shapeScale = {1.0f, 0.25f};
  ps.startSpeed = {3, 5};
  ps.startSize = {0.1f, 0.2f};
  const std::vector<Color> colors = {Color::red, Color::green, Color::blue};
  ps.startColors = colors;
  ps.bursts = {{0, 300}};
  ps.maxParticles = 300;
  const Random::State game = Random::GetState();
  ps.Play();
  ps.Simulate(1e-4f);
  EXPECT_EQ(Random::GetState(), game);  // the game's random sequence is left alone
  ASSERT_EQ(ps.ParticleCount(), 300);
  std::vector<int> used(colors.size());
  float widest = 0, deepest = 0;
  for (const Particle& p : ps.Particles()) {
    const float speed = p.velocity.Magnitude();
    EXPECT_GE(speed, 3 - 1e-3f);
    EXPECT_LE(speed, 5 + 1e-3f);
    EXPECT_LE(Vector3::Angle(Vector3::forward, p.velocity), 20.0f + 1e-2f);
    EXPECT_LE(std::hypot(p.position.x, p.position.y / 0.25f), 0.5f + 1e-3f);
    EXPECT_NEAR(p.position.z, 0, 1e-3f);
    EXPECT_GE(p.size, 0.1f);
    EXPECT_LE(p.size, 0.2f);
    widest = std::max(widest, std::abs(p.velocity.x / speed));
    deepest = std::max(deepest, std::abs(p.velocity.y / speed));
    for (std::size_t i = 0; i < colors.size(); ++i) used[i] += p.startColor == colors[i];
  }
  EXPECT_GT(widest, 0.25f);       // the cone is used across x ...
  EXPECT_LT(deepest, widest / 2);  // ... and flattened along y
  for (std::size_t i = 0; i < colors.size(); ++i) EXPECT_GT(used[i], 60) << "colour " << i;
}

TEST_F(ParticleSystemTest, TheLoopDrivesSystemsOnGameTimeAndTheFrontEndSeesThoseWithParticles) {
  ParticleSystem& a = NewSystem("a");
  a.bursts = {{0, 2}};
  ParticleSystem& b = NewSystem("b");
  b.bursts = {{0, 1}};
  NewSystem("idle");
  a.Play();
  b.Play();
  engine.RunFrame();
  std::vector<const ParticleSystem*> seen;
  ParticleSystem::ForEachVisible([&](const ParticleSystem& ps) { seen.push_back(&ps); });
  EXPECT_EQ(seen, (std::vector<const ParticleSystem*>{&a, &b}));

  b.GetGameObject().SetActive(false);
  seen.clear();
  ParticleSystem::ForEachVisible([&](const ParticleSystem& ps) { seen.push_back(&ps); });
  EXPECT_EQ(seen, (std::vector<const ParticleSystem*>{&a}));

  const float age = a.Particles()[0].age;
  Time::SetTimeScale(0);
  engine.RunFrames(5);
  EXPECT_EQ(a.Particles()[0].age, age);  // frozen with the game
  Time::SetTimeScale(1);
  engine.RunFrames(3);
  EXPECT_NEAR(a.Particles()[0].age, age + 3 * Frame, 1e-5f);

  // Set before its Awake, as a template sets it, playOnAwake starts a system by itself.
  GameObject& sparks = engine.ActiveScene().Instantiate(
      {"Sparks", [](GameObject& root) { root.AddComponent<ParticleSystem>().playOnAwake = true; }});
  EXPECT_TRUE(sparks.GetComponent<ParticleSystem>()->IsPlaying());
}

}  // namespace
}  // namespace engine
