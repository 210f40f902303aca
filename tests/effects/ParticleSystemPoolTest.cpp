// The particle system pool: copies made stopped under their parent, played in rotation where
// they are asked to play.
#include "effects/ParticleSystemPool.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/loop/Engine.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "support/VectorNear.h"

namespace tethline {
namespace {

using engine::ParticleSystem;
using engine::Vector3;

// A template that plays by itself as soon as it is made, at a pose of its own.
engine::Template Sparks() {
  return {"Sparks", [](engine::GameObject& root) {
            root.GetTransform().SetLocalPosition({0, 1, 0});
            root.GetTransform().SetLocalEulerAngles({0, 90, 0});
            auto& ps = root.AddComponent<ParticleSystem>();
            ps.playOnAwake = true;
            ps.rateOverTime = 0;
            ps.duration = 0.02f;  // one burst, over within a frame
            ps.startSpeed = {0, 0};
            ps.bursts = {{0, 5}};
          }};
}

TEST(ParticleSystemPoolTest, CopiesAreMadeStoppedUnderTheParentWithTheTemplatesPoseRelativeToIt) {
  engine::Engine engine;
  engine::GameObject& parent = engine.ActiveScene().CreateObject("Particles");
  parent.GetTransform().SetPosition({10, 0, 0});
  const engine::Template sparks = Sparks();
  ParticleSystemPool pool(3, sparks, &parent.GetTransform());
  ASSERT_EQ(pool.PoolSize(), 3);
  EXPECT_EQ(parent.GetTransform().ChildCount(), 3);
  engine.RunFrames(2);
  for (int i = 0; i < 3; ++i) {
    const ParticleSystem& ps = *pool.At(i);
    EXPECT_EQ(ps.GetTransform().Parent(), &parent.GetTransform());
    ExpectNear(ps.GetTransform().LocalPosition(), {0, 1, 0});
    ExpectNear(ps.GetTransform().Position(), {10, 1, 0});
    EXPECT_FALSE(ps.IsPlaying()) << i;  // whatever the template's start setting
    EXPECT_EQ(ps.ParticleCount(), 0) << i;
  }
}

TEST(ParticleSystemPoolTest, PlaysGoRoundTheCopiesEachMovedBeforeItStarts) {
  engine::Engine engine;
  const engine::Template sparks = Sparks();
  ParticleSystemPool pool(3, sparks, nullptr);
  const Vector3 places[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  const int expected[] = {0, 1, 2, 0};
  for (int i = 0; i < 4; ++i) {
    ParticleSystem& played = pool.Play(places[i]);
    EXPECT_EQ(&played, pool.At(expected[i])) << "play " << i;
    ExpectNear(played.GetTransform().Position(), places[i]);
    EXPECT_TRUE(played.IsPlaying());
    engine.RunFrame();
    ASSERT_GT(played.ParticleCount(), 0);
    ExpectNear(played.WorldPosition(played.Particles().back()), places[i]);  // the burst left from there
  }
  EXPECT_EQ(pool.At(0)->GetTransform().Position().x, 4.0f);
  EXPECT_EQ(pool.At(3), nullptr);

  ParticleSystemPool empty(0, sparks, nullptr);
  EXPECT_THROW(empty.Play({0, 0, 0}), std::out_of_range);
}

}  // namespace
}  // namespace tethline
