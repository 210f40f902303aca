/*
 * Checks the pool's whole cycle: copies made at start-up, lent in queue order, reset on return and
 * queued again behind the waiting ones. The test piece logs each pool call together with its
 * object's active state and parent, which pins down what the pool has already done when it calls.
 * Pools must be filled in before Initialize, since that call makes the copies.
 */
#include "level/ObjectPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/IPoolObject.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"

namespace tethline {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

std::vector<std::string>* g_log = nullptr;

// A pooled piece that says when the pool calls it and what state its object is in then.
struct Piece : engine::Component, IPoolObject {
  void Initialize() override { Note("Initialize"); }
  void PrepareToGame() override { Note("PrepareToGame"); }
  void Reset() override { Note("Reset"); }
  void Note(const char* what) {
    // The fixture's engine outlives TearDown, which clears g_log; a call arriving after that is
    // dropped.
    if (g_log) {
      g_log->push_back(std::string(what) + (GetGameObject().ActiveSelf() ? " active" : " inactive") + " under " +
                       (GetTransform().Parent() ? GetTransform().Parent()->Name() : "-"));
    }
  }
};

struct ObjectPoolTest : ::testing::Test {
  std::vector<std::string> log;
  engine::Engine engine;
  // The root is placed away from the origin so that a copy can be seen to keep the template's
  // pose.
  engine::Template pole{"Pole", [](GameObject& root) {
                          root.GetTransform().SetPosition({0, 2, 0});
                          root.AddComponent<Piece>();
                        }};
  engine::Template text{"HoleCountText", [](GameObject&) {}};
  ObjectPool* pool = nullptr;

  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }

  // The pool entries point at the fixture's templates, which live as long as the test, so the pool
  // can copy from them again when a kind runs out.
  ObjectPool& Make(std::vector<ObjectPool::Pool> pools) {
    pool = &engine.ActiveScene().CreateObject("ObjectPool").AddComponent<ObjectPool>();
    pool->pools = std::move(pools);
    pool->Initialize();
    return *pool;
  }
  static std::vector<std::string> ChildNames(const engine::Transform& t) {
    std::vector<std::string> names;
    for (int i = 0; i < t.ChildCount(); ++i) names.push_back(t.GetChild(i)->Name());
    return names;
  }
};

TEST_F(ObjectPoolTest, StartUpMakesInactiveNumberedCopiesUnderAKindParent) {
  Make({{PoolTags::Pole, &pole, 3, nullptr}});
  const engine::Transform& root = pool->POOL_PARENT->GetTransform();
  EXPECT_EQ(pool->POOL_PARENT->Name(), "POOL_PARENT");
  ASSERT_EQ(ChildNames(root), std::vector<std::string>{"Pole"});
  const engine::Transform& kind = *root.GetChild(0);
  EXPECT_EQ(ChildNames(kind), (std::vector<std::string>{"Pole(Clone) clone 0", "Pole(Clone) clone 1",
                                                         "Pole(Clone) clone 2"}));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(kind.GetChild(i)->GetGameObject().ActiveSelf());
  // Initialize comes once for each copy, after the copy is inactive and already under its kind's
  // object.
  EXPECT_EQ(log, std::vector<std::string>(3, "Initialize inactive under Pole"));
  EXPECT_EQ(kind.GetChild(0)->Position(), Vector3(0, 2, 0));  // the template's pose as world pose
}

TEST_F(ObjectPoolTest, LendingIsFirstInFirstOutAndPlacesTheObject) {
  Make({{PoolTags::Pole, &pole, 2, nullptr}});
  GameObject* a = pool->SpawnFromPool(PoolTags::Pole, {1, 0, 2}, Quaternion::Euler(0, 90, 0));
  GameObject* b = pool->SpawnFromPool(PoolTags::Pole, {3, 0, 4}, Quaternion::identity);
  EXPECT_EQ(a->Name(), "Pole(Clone) clone 0");
  EXPECT_EQ(b->Name(), "Pole(Clone) clone 1");
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_EQ(a->GetTransform().Position(), Vector3(1, 0, 2));
  EXPECT_TRUE(Quaternion::ExactlyEqual(a->GetTransform().Rotation(), Quaternion::Euler(0, 90, 0)));
  EXPECT_EQ(a->GetTransform().Parent()->Name(), "Pole");  // the parent is left as it is

  log.clear();
  // Returned in the opposite order to the lending, so that the next two spawns tell a queue from a
  // stack or a fixed order: b went back first and comes out first.
  pool->DestroyToPool(PoolTags::Pole, *b);
  pool->DestroyToPool(PoolTags::Pole, *a);
  // By the time Reset runs, the object is already switched off and moved to POOL_PARENT itself,
  // not back under the "Pole" object it started from.
  EXPECT_EQ(log, std::vector<std::string>(2, "Reset inactive under POOL_PARENT"));
  EXPECT_EQ(b->GetTransform().Position(), Vector3(3, 0, 4));  // world pose kept on the way back
  EXPECT_EQ(pool->SpawnFromPool(PoolTags::Pole, {}, Quaternion::identity), b);  // returned order
  EXPECT_EQ(pool->SpawnFromPool(PoolTags::Pole, {}, Quaternion::identity), a);
}

TEST_F(ObjectPoolTest, AnEmptyKindGrowsByOneCopyWithoutANumber) {
  Make({{PoolTags::Pole, &pole, 0, nullptr}});
  EXPECT_EQ(pool->QueuedCount(PoolTags::Pole), 0u);
  // With a size of 0 the queue is empty at once, so this spawn has to make a copy. It passes
  // through Initialize like the start-up copies but gets no "clone" number in its name.
  GameObject* grown = pool->SpawnFromPool(PoolTags::Pole, {}, Quaternion::identity);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->Name(), "Pole(Clone)");
  EXPECT_EQ(log, std::vector<std::string>{"Initialize inactive under Pole"});
}

TEST_F(ObjectPoolTest, AGivenParentIsUsedAndCountTextsKeepTheirParent) {
  GameObject& canvas = engine.ActiveScene().CreateObject("Canvas");
  // The fourth value is the parent for the copies. Where it is given, no kind object is made under
  // POOL_PARENT.
  Make({{PoolTags::HoleCountText, &text, 1, &canvas.GetTransform()}});
  EXPECT_EQ(pool->POOL_PARENT->GetTransform().ChildCount(), 0);  // no kind object
  GameObject* label = pool->SpawnFromPool(PoolTags::HoleCountText, {100, 200, 0}, Quaternion::identity);
  EXPECT_EQ(label->GetTransform().Parent(), &canvas.GetTransform());
  pool->DestroyToPool(PoolTags::HoleCountText, *label);
  // Other kinds move to POOL_PARENT on return, but a count text stays under its canvas and is only
  // switched off.
  EXPECT_EQ(label->GetTransform().Parent(), &canvas.GetTransform());
  EXPECT_FALSE(label->ActiveSelf());
}

TEST_F(ObjectPoolTest, KindsWithoutAPoolGiveNothingAndTakeNothing) {
  Make({{PoolTags::Pole, &pole, 1, nullptr}});
  EXPECT_EQ(pool->SpawnFromPool(PoolTags::None, {}, Quaternion::identity), nullptr);
  EXPECT_EQ(pool->SpawnFromPool(PoolTags::Obstacle, {}, Quaternion::identity), nullptr);
  // An object handed back under a kind that has no pool is left untouched: still active and still
  // without a parent, neither queued nor destroyed.
  GameObject& stray = engine.ActiveScene().CreateObject("stray");
  pool->DestroyToPool(PoolTags::Obstacle, stray);
  EXPECT_TRUE(stray.ActiveSelf());
  EXPECT_EQ(stray.GetTransform().Parent(), nullptr);
}

}  // namespace
}  // namespace tethline
