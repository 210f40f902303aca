// The win confetti in the real game scene: one copy on the main camera, played on every win.
#include "effects/FXManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "effects/EffectsWorld.h"
#include "effects/ParticleLibrary.h"
#include "platform/core/Screen.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "support/HubScene.h"
#include "support/VectorNear.h"

namespace tethline {
namespace {

using engine::ParticleSystem;
using engine::Vector3;

// Particles that the main camera shows: in front of it and inside the screen.
int OnScreen(const ParticleSystem& ps) {
  // Needs a main camera in the scene, so it serves the tests on EffectsWorld and not those on the
  // bare hub.
  const engine::Camera& camera = *engine::Camera::Main();
  const auto width = static_cast<float>(engine::Screen::Width());
  const auto height = static_cast<float>(engine::Screen::Height());
  int count = 0;
  for (const engine::Particle& p : ps.Particles()) {
    const Vector3 s = camera.WorldToScreenPoint(ps.WorldPosition(p));
    // Depth is tested too, because a point behind the camera can still project to coordinates
    // inside the screen.
    if (s.z > camera.nearClipPlane && s.x >= 0 && s.x <= width && s.y >= 0 && s.y <= height) ++count;
  }
  return count;
}

int ParticleSystemsInScene() {
  std::vector<ParticleSystem*> found;
  engine::Scene::Active()->FindObjectsOfType(found);
  return static_cast<int>(found.size());
}

// The world's constructor has already run the first frame, so the manager's set-up is over when
// the checks begin.
TEST(FXManagerTest, StartUpPutsOneConfettiOnTheCameraAndAnEmptyParticlesRoot) {
  testing::EffectsWorld world;
  ASSERT_EQ(ParticleSystemsInScene(), 1);
  ParticleSystem* confetti = world.Fx().LevelCompletedPS();
  ASSERT_NE(confetti, nullptr);
  const engine::Transform& camera = engine::Camera::Main()->GetTransform();
  const engine::Transform& t = confetti->GetTransform();
  EXPECT_EQ(t.Parent(), &camera);
  ExpectNear(t.LocalPosition(), {0, -5, 5.7f});
  // A turn of 270 degrees about x takes the forward axis (0, 0, 1) to (0, 1, 0), the camera's up
  // in local terms.
  ExpectNear(t.LocalEulerAngles(), {270, 0, 0}, 1e-3f);
  ExpectNear(t.Forward(), camera.Up());  // it emits up the view
  ExpectNear(t.Position(), camera.Position() + camera.Forward() * 5.7f - camera.Up() * 5.0f);

  engine::GameObject* particles = world.engine.ActiveScene().Find("Particles");
  ASSERT_NE(particles, nullptr);
  EXPECT_EQ(particles, world.Fx().PoolParent());
  EXPECT_EQ(particles->GetTransform().Parent(), nullptr);
  EXPECT_EQ(particles->GetTransform().ChildCount(), 0);
}

TEST(FXManagerTest, EveryWinShowsConfettiAndNothingElseDoes) {
  testing::EffectsWorld world;
  // One reference serves the whole test, as wins and restarts are to reuse this system rather than
  // make new ones; the count at the end confirms it.
  ParticleSystem& confetti = *world.Fx().LevelCompletedPS();
  world.engine.RunFrames(30);
  EXPECT_EQ(confetti.ParticleCount(), 0);  // none at start

  world.hub->StartLevel();
  world.hub->EndLevel(false);
  world.engine.RunFrames(30);
  EXPECT_EQ(confetti.ParticleCount(), 0);  // none for a lost level
  world.hub->RestartLevel(false);
  world.engine.RunFrames(2);

  // The second round shows that a system which has run dry plays again after a restart.
  for (int win = 1; win <= 2; ++win) {
    world.Win();
    EXPECT_EQ(world.Fx().CelebrationsPlayed(), win);
    world.engine.RunFrames(18);  // 0.6 s: up in the view
    EXPECT_GT(confetti.ParticleCount(), 100) << "win " << win;
    // This is integer arithmetic: for 150 particles, 150 * 3 / 4 gives 112, so at least 113 must
    // be in view.
    EXPECT_GT(OnScreen(confetti), confetti.ParticleCount() * 3 / 4) << "win " << win;
    world.engine.RunSeconds(4.0f);
    EXPECT_EQ(confetti.ParticleCount(), 0) << "win " << win;  // all fallen out of the view and gone
    world.hub->RestartLevel(false);
    world.engine.RunFrames(2);
  }
  EXPECT_EQ(ParticleSystemsInScene(), 1);
}

TEST(FXManagerTest, AMissingPieceStopsTheSetUpAfterTheListenerIsAdded) {
  auto confettiTemplate = std::make_shared<ParticleLibrary>();
  confettiTemplate->levelCompletedPS = {"Confetti", [](engine::GameObject& o) { o.AddComponent<ParticleSystem>(); }};
  auto emptyTemplate = std::make_shared<ParticleLibrary>();
  auto noSystem = std::make_shared<ParticleLibrary>();
  noSystem->levelCompletedPS = {"Plain", [](engine::GameObject&) {}};
  struct Case {
    const char* name;
    std::shared_ptr<const ParticleLibrary> library;
    bool withCamera;
    bool throws;
    int copies;  // particle systems made
  };
  // The copies tell how far the set-up got. Without a library, a filled template or a particle
  // system in it, none is left in the scene; without a camera the copy has already been made when
  // the set-up stops, hence 1 together with a throw.
  const Case cases[] = {
      {"complete", confettiTemplate, true, false, 1},
      {"no library", nullptr, true, true, 0},
      {"empty template", emptyTemplate, true, true, 0},
      {"template without a particle system", noSystem, true, true, 0},
      {"no main camera", confettiTemplate, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::HubScene s;  // the hub alone: no camera, no effects
    engine::Scene& scene = s.engine.ActiveScene();
    if (c.withCamera) scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
    // Initialize is called by hand on a manager of the test's own. The hub is not started, so no
    // other listener gets into CompletedAction.
    FXManager& fx = scene.CreateObject("Effects").AddComponent<FXManager>(c.library);
    if (c.throws) {
      EXPECT_THROW(fx.Initialize(), std::runtime_error);
    } else {
      EXPECT_NO_THROW(fx.Initialize());
    }
    EXPECT_EQ(s.hub->CompletedAction.ListenerTargets(), std::vector<const void*>{&fx});
    EXPECT_EQ(ParticleSystemsInScene(), c.copies);
    // The root comes last in the set-up, so finding it means that the steps before it went
    // through.
    EXPECT_EQ(scene.Find("Particles") != nullptr, !c.throws);
  }
}

TEST(FXManagerTest, WithoutALibraryTheHubsWinsAreCountedAndNothingShows) {
  testing::HubScene s;
  s.Start();
  s.hub->StartLevel();
  s.hub->EndLevel(true);
  // Counted although the set-up could not finish, because the listener is added before the library
  // is needed.
  EXPECT_EQ(s.fx->CelebrationsPlayed(), 1);
  EXPECT_EQ(s.fx->LevelCompletedPS(), nullptr);
  EXPECT_EQ(ParticleSystemsInScene(), 0);
  EXPECT_EQ(s.engine.ActiveScene().Find("Particles"), nullptr);
}

}  // namespace
}  // namespace tethline
