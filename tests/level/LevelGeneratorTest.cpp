#include "level/LevelGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/ILevelObject.h"
#include "level/IPoolObject.h"
#include "platform/core/Log.h"
#include "support/HubScene.h"

namespace tethline {
namespace {

using engine::GameObject;
using testing::HubOptions;
using testing::HubScene;

std::vector<std::string>* g_log = nullptr;

// Both level roots back in the pool when a piece goes back: the board's root went back first.
std::string AfterTheRoot() {
  return GameManager::Instance->objectPool->QueuedCount(PoolTags::Level) == 2 ? " after the root" : "";
}

// A piece of any kind: says when it is built and when it goes back, and which board it sees.
struct Piece : engine::Component, ILevelObject, IPoolObject {
  std::string kind;
  explicit Piece(std::string k) : kind(std::move(k)) {}
  void LevelGenerateInitialization(const LevelObjectInfo* info) override {
    const bool underSolver = GetTransform().Parent() && GetTransform().Parent()->GetGameObject().GetComponent<Level>();
    g_log->push_back("build " + kind + (info ? " with info" : "") + (underSolver ? " under solver" : ""));
    if (kind == "TargetHole") {
      // As a target hole does: a count text of its own, registered with the generator.
      GameObject* label = GameManager::Instance->objectPool->SpawnFromPool(PoolTags::HoleCountText, {}, {});
      GameManager::Instance->levelManager->Generator().AddObject(*label, PoolTags::HoleCountText);
    }
  }
  void Initialize() override {}
  void PrepareToGame() override {}
  void Reset() override { g_log->push_back("reset " + kind + AfterTheRoot()); }
};

Piece* PieceOf(const std::string& kind) {
  std::vector<Piece*> pieces;
  engine::Scene::Active()->FindObjectsOfType(pieces);
  for (Piece* p : pieces) {
    if (p->kind == kind) return p;
  }
  return nullptr;
}

struct Label : engine::Component, IPoolObject {
  void Initialize() override {}
  void PrepareToGame() override {}
  void Reset() override { g_log->push_back("reset label" + AfterTheRoot()); }
};

engine::Template PieceTemplate(std::string kind) {
  return {kind, [kind](GameObject& root) { root.AddComponent<Piece>(kind); }};
}

HubOptions WithPieces() {
  HubOptions options;
  for (const char* kind : {"TargetHole", "Pole", "Obstacle", "SourceHole", "FreeTethline"}) {
    // Two copies of each kind: one for the first board and one still waiting when a restart builds
    // the second.
    options.pools.push_back({*PoolTagFromName(kind), PieceTemplate(kind), 2});
  }
  options.pools.push_back({PoolTags::HoleCountText, {"HoleCountText", [](GameObject& o) { o.AddComponent<Label>(); }}, 2});
  return options;
}

// Only the hole carries objectInfo, so it alone logs "with info". The pole's scale of 9 is there
// to show that it is ignored.
const char* Board =
    R"({"levelObjects":[)"
    R"({"position":{"x":1,"y":0,"z":2},"rotation":{"x":0,"y":0,"z":0,"w":1},"prefabName":"Obstacle","scale":{"x":2,"y":1,"z":0.5}},)"
    R"({"position":{"x":0,"y":0,"z":-3},"rotation":{"x":0,"y":0,"z":0,"w":1},"prefabName":"TargetHole","objectInfo":{"targetColors":[1]}},)"
    R"({"position":{"x":-2,"y":0,"z":0},"rotation":{"x":0,"y":1,"z":0,"w":0},"prefabName":"Pole","scale":{"x":9,"y":9,"z":9}})"
    R"(]})";

struct LevelGeneratorTest : ::testing::Test {
  std::vector<std::string> log;
  void SetUp() override { g_log = &log; }
  // The scene is a local of the test body and is gone by now, so its pieces could still log while
  // it was torn down.
  void TearDown() override { g_log = nullptr; }
};

TEST_F(LevelGeneratorTest, RecordsBecomePiecesUnderTheSolverInFileOrder) {
  HubScene s(WithPieces());
  s.assets.WriteLevel("1", Board);
  s.Start();
  EXPECT_EQ(log, (std::vector<std::string>{"build Obstacle under solver", "build TargetHole with info under solver",
                                           "build Pole under solver"}));
  std::vector<Piece*> pieces;
  engine::Scene::Active()->FindObjectsOfType(pieces);
  ASSERT_EQ(pieces.size(), 3u);
  for (Piece* p : pieces) {
    const engine::Transform& t = p->GetTransform();
    if (p->kind == "Obstacle") {
      EXPECT_EQ(t.LossyScale(), engine::Vector3(2, 1, 0.5f));
    }
    if (p->kind == "Pole") {
      EXPECT_EQ(t.LossyScale(), engine::Vector3(1, 1, 1));  // only obstacles take the record's scale
      EXPECT_EQ(t.Position(), engine::Vector3(-2, 0, 0));
    }
  }
  // Root, obstacle, the hole's count text, the hole, the pole.
  EXPECT_EQ(s.levelManager->Generator().RegisteredCount(), 5u);
}

TEST_F(LevelGeneratorTest, TheBoardGoesBackRootFirstAndEachCountTextBeforeItsHole) {
  HubScene s(WithPieces());
  s.assets.WriteLevel("1", Board);
  s.Start();
  const Piece* firstPole = PieceOf("Pole");
  log.clear();
  s.hub->RestartLevel(false);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
            (std::vector<std::string>{"reset Obstacle after the root", "reset label after the root",
                                      "reset TargetHole after the root", "reset Pole after the root"}));
  // The second board takes the copies never lent before ahead of those just given back, and the
  // third the first board's again: first in, first out.
  EXPECT_EQ(s.pool->QueuedCount(PoolTags::Pole), 1u);
  const Piece* secondPole = PieceOf("Pole");
  EXPECT_NE(secondPole, firstPole);
  s.hub->RestartLevel(false);
  EXPECT_EQ(PieceOf("Pole"), firstPole);
}

TEST_F(LevelGeneratorTest, AnEmptyBoardIsTheRootAlone) {
  HubScene s(WithPieces());
  s.Start();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(s.levelManager->Generator().RegisteredCount(), 1u);
}

}  // namespace
}  // namespace tethline
