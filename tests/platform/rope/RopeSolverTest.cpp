#include "platform/rope/RopeSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/ColliderRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeCollider.h"
#include "platform/rope/RopeCursor.h"
#include "platform/rope/RopeKernels.h"
#include "platform/tasks/Task.h"

namespace engine {
namespace {

constexpr float Step = 0.02f;

// Runs a callback in FixedUpdate, where the game moves its pins.
struct FixedHook : Component {
  std::function<void()> run;
  explicit FixedHook(std::function<void()> f) : run(std::move(f)) {}
  void FixedUpdate() override { run(); }
};

struct Rope {
  GameObject* object;
  RopeActor* actor;
  RopeCursor* cursor;
  Transform* ball;
  Transform* pin;
};

class RopeSolverTest : public ::testing::Test {
 protected:
  RopeSolverTest() : root(engine.ActiveScene().CreateObject("level")), solver(root.AddComponent<RopeSolver>()) {}

  Rope MakeRope(Vector3 start, Vector3 end, float length, Transform* parent = nullptr) {
    Scene& scene = engine.ActiveScene();
    Transform& under = parent ? *parent : root.GetTransform();
    Rope r;
    r.ball = &scene.CreateObject("ball", &under).GetTransform();
    r.ball->SetPosition(start);
    r.pin = &scene.CreateObject("pin", &under).GetTransform();
    r.pin->SetPosition(end);
    r.object = &scene.CreateObject("rope", &under);
    r.actor = &r.object->AddComponent<RopeActor>();
    r.actor->startAttachment = r.ball;
    r.actor->endAttachment = r.pin;
    r.actor->ChangeLength(length);
    r.cursor = &r.object->AddComponent<RopeCursor>();
    return r;
  }

  // A standing pole through the board at (x, z), reaching from below it up to y = 2.
  CapsuleCollider& MakePole(float x, float z, float radius, bool collides = true) {
    GameObject& pole = engine.ActiveScene().CreateObject("pole", &root.GetTransform());
    pole.GetTransform().SetPosition({x, 0.5f, z});
    auto& capsule = pole.AddComponent<CapsuleCollider>(radius, 3.0f, 1);
    if (collides) pole.AddComponent<RopeCollider>();
    return capsule;
  }

  // Physics steps of 0.02 s, one per frame.
  void RunSteps(int steps) { engine.RunFrames(steps, Step); }

  static void ExpectEndAt(const Rope& rope, Vector3 pin) {
    const auto p = rope.actor->Positions();
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(p.back().x, pin.x, 1e-4f);
    EXPECT_NEAR(p.back().y, pin.y, 1e-4f);
    EXPECT_NEAR(p.back().z, pin.z, 1e-4f);
  }

  static float SurfaceDistance(const Collider& collider, Vector4 p, float radius) {
    Vector3 normal;
    return collider.WorldGeometry().SignedDistance(ToVector3(p), normal) - radius;
  }

  Engine engine;
  GameObject& root;
  RopeSolver& solver;
};

TEST_F(RopeSolverTest, RopeHangingBetweenTwoPointsKeepsItsLength) {
  struct Case {
    float span, length;
  };
  const std::vector<Case> cases = {{1.0f, 2.0f}, {1.9f, 2.0f}, {4.0f, 6.0f}, {2.0f, 12.0f}};
  for (const Case& c : cases) {
    Rope rope = MakeRope({0, 10, 0}, {c.span, 10, 0}, c.length);
    RunSteps(150);
    EXPECT_NEAR(rope.actor->CalculateLength(), c.length, 0.01f * c.length) << c.span << " " << c.length;
    // It sags under gravity rather than staying in its starting arc.
    float lowest = 10.0f;
    for (const Vector4& p : rope.actor->Positions()) lowest = Mathf::Min(lowest, p.y);
    EXPECT_LT(lowest, 10.0f - 0.3f * std::sqrt(c.length * c.length - c.span * c.span)) << c.length;
    rope.object->SetActive(false);
  }
}

TEST_F(RopeSolverTest, RopeFreeAtBothEndsFallsOntoTheBoardWhole) {
  Rope rope = MakeRope({0, 1, 0}, {3, 1, 0}, 3.0f);
  rope.actor->startAttachment = nullptr;
  rope.actor->endAttachment = nullptr;
  RunSteps(100);
  EXPECT_NEAR(rope.actor->CalculateLength(), 3.0f, 0.01f * 3.0f);
  for (const Vector4& p : rope.actor->Positions()) EXPECT_NEAR(p.y, rope.actor->radius, 1e-3f);
}

TEST_F(RopeSolverTest, LongRopeHangingFromItsStartDoesNotStretch) {
  Rope rope = MakeRope({0, 12, 0}, {8, 12, 0}, 8.0f);
  rope.actor->endAttachment = nullptr;  // falls free from the ball
  RunSteps(200);
  EXPECT_NEAR(rope.actor->CalculateLength(), 8.0f, 0.08f);
  const auto p = rope.actor->Positions();
  EXPECT_LT(p.back().y, 12.0f - 7.5f);  // hangs straight down
}

// Two ropes fanning out of one hole toward the near edge, each longer than its gap: laid out, each
// bulges outward, away from the other, so their coils do not lie over one another.
TEST_F(RopeSolverTest, RopesFanningOutOfOneHoleBulgeAwayFromEachOther) {
  const Vector3 hole{0, 0.05f, 0};
  const Vector3 leftPin{-0.27f, 0.05f, -1.0f};
  const Vector3 rightPin{0.27f, 0.05f, -1.0f};
  Rope left = MakeRope(hole, leftPin, 2.0f);
  Rope right = MakeRope(hole, rightPin, 2.0f);
  RunSteps(1);
  // Across the board from each rope's chord: how far its particles reach on either side.
  auto reach = [](const Rope& rope, Vector3 pin, float sideSign) {
    float most = 0.0f;
    for (const Vector4& p : rope.actor->Positions()) {
      const float along = p.z / pin.z;  // 0 at the hole, 1 at the pin
      most = std::max(most, sideSign * (p.x - pin.x * along));
    }
    return most;
  };
  EXPECT_GT(reach(left, leftPin, -1.0f), 0.3f);   // out to the left
  EXPECT_LT(reach(left, leftPin, +1.0f), 0.05f);  // not toward the other rope
  EXPECT_GT(reach(right, rightPin, +1.0f), 0.3f);
  EXPECT_LT(reach(right, rightPin, -1.0f), 0.05f);
}

TEST_F(RopeSolverTest, RopeLiesOnTheBoardAndComesToRest) {
  Rope rope = MakeRope({0, 0.5f, 0}, {1.5f, 0.5f, 0}, 3.0f);
  RunSteps(150);
  const std::vector<Vector4> before(rope.actor->Positions().begin(), rope.actor->Positions().end());
  RunSteps(25);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Vector4 p = rope.actor->Positions()[i];
    EXPECT_GE(p.y, rope.actor->radius - 1e-4f) << i;
    EXPECT_NEAR(p.x, before[i].x, 2e-3f) << i;  // friction holds it where it lies
    EXPECT_NEAR(p.z, before[i].z, 2e-3f) << i;
  }
  int onBoard = 0;
  for (const Vector4& p : rope.actor->Positions()) onBoard += p.y < rope.actor->radius + 1e-3f ? 1 : 0;
  EXPECT_GT(onBoard, static_cast<int>(before.size()) / 2);
}

TEST_F(RopeSolverTest, RopePulledAroundAPoleTouchesItAndStaysOutside) {
  CapsuleCollider& pole = MakePole(0, 0, 0.2f);
  Rope rope = MakeRope({0, 0.1f, -1}, {0.6f, 0.1f, -1}, 2.6f);
  // The pin's body is not kinematic, as while the player drags it; the rope follows it all the same.
  auto& body = rope.pin->GetGameObject().AddComponent<Rigidbody>();
  const std::vector<Vector3> path = {{0.6f, 0.1f, -1}, {0.6f, 0.1f, 1}, {-1.5f, 0.1f, 1}};
  int step = 0;
  root.AddComponent<FixedHook>([&] {
    const float t = Mathf::Min(1.0f, static_cast<float>(step++) / 100.0f) * 2.0f;
    const int leg = Mathf::Min(1, static_cast<int>(t));
    body.SetPosition(Vector3::Lerp(path[static_cast<std::size_t>(leg)], path[static_cast<std::size_t>(leg) + 1],
                                   t - static_cast<float>(leg)));
    const float length = rope.actor->CalculateLength();  // pays out as the game does while held
    if (length > 1.9f) rope.cursor->ChangeLength(length);
  });
  float closest = Mathf::Infinity;
  for (int k = 0; k < 150; ++k) {
    RunSteps(1);
    for (const Vector4& p : rope.actor->Positions()) {
      closest = Mathf::Min(closest, SurfaceDistance(pole, p, rope.actor->radius));
    }
  }
  EXPECT_GT(closest, -0.005f);  // never inside the pole
  bool touching = false;
  for (const RopeContact& c : solver.Contacts()) touching |= c.colliderIndex == pole.RegistryIndex() && c.distance < 0.025f;
  EXPECT_TRUE(touching);
  ExpectEndAt(rope, body.Position());
}

TEST_F(RopeSolverTest, RestingAgainstAPoleReportsDistancesJustAboveZero) {
  struct Case {
    std::string name;
    float poleZ;  // the rope lies along z = 0
    float low, high;
  };
  const std::vector<Case> cases = {
      {"pushed aside", 0.1f, 0.0f, 0.005f},
      {"lying 0.01 off", 0.26f, 0.005f, 0.015f},
  };
  for (const Case& c : cases) {
    CapsuleCollider& pole = MakePole(0, c.poleZ, 0.2f);
    Rope rope = MakeRope({-1, 0.05f, 0}, {1, 0.05f, 0}, 2.0f);
    RunSteps(50);
    float nearest = Mathf::Infinity;
    for (const RopeContact& contact : solver.Contacts()) {
      if (contact.colliderIndex == pole.RegistryIndex()) nearest = Mathf::Min(nearest, contact.distance);
    }
    EXPECT_GE(nearest, c.low) << c.name;
    EXPECT_LE(nearest, c.high) << c.name;
    rope.object->SetActive(false);
    pole.GetGameObject().SetActive(false);
  }
}

TEST_F(RopeSolverTest, RopeLaidThroughAColliderComesOutAndStaysOut) {
  // A rope laid straight through the collider, above the board: the particles inside go out
  // through the nearest side (for a box, its nearest face; the centre of a ball goes up).
  struct Case {
    std::string name;
    std::function<Collider&(GameObject&)> add;
    Vector3 at;
    Quaternion turn;
  };
  const std::vector<Case> cases = {
      {"ball", [](GameObject& o) -> Collider& { return o.AddComponent<SphereCollider>(0.3f); }, {0, 1.0f, 0}, Quaternion::identity},
      {"lying capsule", [](GameObject& o) -> Collider& { return o.AddComponent<CapsuleCollider>(0.2f, 1.2f, 2); },
       {0, 1.0f, 0}, Quaternion::identity},
      {"box", [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(Vector3{0.6f, 0.4f, 0.8f}); },
       {0, 1.0f, 0.05f}, Quaternion::identity},
      {"turned box", [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(Vector3{0.6f, 0.4f, 0.8f}); },
       {0, 1.0f, 0}, Quaternion::Euler(20, 35, 10)},
  };
  for (const Case& c : cases) {
    GameObject& object = engine.ActiveScene().CreateObject(c.name, &root.GetTransform());
    object.GetTransform().SetPosition(c.at);
    object.GetTransform().SetRotation(c.turn);
    Collider& collider = c.add(object);
    object.AddComponent<RopeCollider>();
    int inside = 0;  // of the particles the rope is laid out with, 0.05 apart
    for (float x = -1.5f; x <= 1.5f; x += 0.05f) inside += SurfaceDistance(collider, {x, 1.0f, 0, 1}, 0.0f) < 0.0f ? 1 : 0;
    ASSERT_GT(inside, 5) << c.name;
    Rope rope = MakeRope({-1.5f, 1.0f, 0}, {1.5f, 1.0f, 0}, 3.0f);
    float closest = Mathf::Infinity;
    for (int k = 0; k < 60; ++k) {
      RunSteps(1);
      if (k < 5) continue;
      for (const Vector4& p : rope.actor->Positions()) {
        closest = Mathf::Min(closest, SurfaceDistance(collider, p, rope.actor->radius));
      }
    }
    EXPECT_GT(closest, -0.002f) << c.name;
    bool touching = false;
    for (const RopeContact& contact : solver.Contacts()) {
      touching |= contact.colliderIndex == collider.RegistryIndex() && contact.distance < 0.025f;
    }
    EXPECT_TRUE(touching) << c.name;  // it hangs over the collider
    rope.object->SetActive(false);
    object.SetActive(false);
  }
}

TEST_F(RopeSolverTest, FilterMaskSwitchesCollisionsOffAndOn) {
  CapsuleCollider& pole = MakePole(0, 0.26f, 0.2f);
  MakePole(0, -0.26f, 0.2f, false);  // no RopeCollider: a pin or a hole, never touched
  Rope rope = MakeRope({-1, 0.05f, 0}, {1, 0.05f, 0}, 2.0f);
  auto contactsWithPole = [&] {
    int n = 0;
    for (const RopeContact& c : solver.Contacts()) {
      EXPECT_EQ(c.colliderIndex, pole.RegistryIndex());
      n += c.distance < 0.025f ? 1 : 0;
    }
    return n;
  };
  RunSteps(10);
  EXPECT_GT(contactsWithPole(), 0);
  rope.actor->collisionFilterMask = 0;
  RunSteps(1);
  EXPECT_EQ(solver.Contacts().size(), 0u);
  rope.actor->collisionFilterMask = 0xFFFF;
  RunSteps(1);
  EXPECT_GT(contactsWithPole(), 0);
  // A collider of a category outside the mask is not met either.
  pole.GetGameObject().GetComponent<RopeCollider>()->category = 3;
  rope.actor->collisionFilterMask = 0xFFFF & ~(1u << 3);
  RunSteps(1);
  EXPECT_EQ(solver.Contacts().size(), 0u);
}

TEST_F(RopeSolverTest, ContactEventOncePerStepAfterFixedUpdateWithTheCompleteList) {
  CapsuleCollider& pole = MakePole(0, 0.1f, 0.2f);
  BoxCollider& box = engine.ActiveScene().CreateObject("box", &root.GetTransform()).AddComponent<BoxCollider>(Vector3{0.4f, 1, 0.4f});
  box.GetTransform().SetPosition({0.7f, 0.5f, -0.15f});
  box.GetGameObject().AddComponent<RopeCollider>();
  Rope rope = MakeRope({-1, 0.05f, 0}, {1.4f, 0.05f, 0}, 2.4f);

  std::vector<std::string> order;
  root.AddComponent<FixedHook>([&] { order.push_back("fixed"); });
  int raised = 0;
  bool complete = true;
  auto listener = solver.onCollision.AddListener([&](const RopeContactList& list) {
    order.push_back("contacts");
    ++raised;
    EXPECT_EQ(list.solver, &solver);
    // Every particle within the game's threshold of either collider is in the list, once.
    const auto positions = solver.Positions();
    for (int i = 0; i < solver.ParticleCount(); ++i) {
      for (const Collider* collider : {static_cast<const Collider*>(&pole), static_cast<const Collider*>(&box)}) {
        const float d = SurfaceDistance(*collider, positions[static_cast<std::size_t>(i)], rope.actor->radius);
        int found = 0;
        for (const RopeContact& c : list) {
          if (c.colliderIndex == collider->RegistryIndex() && solver.Simplices()[static_cast<std::size_t>(c.simplexIndex)] == i) {
            ++found;
            EXPECT_NEAR(c.distance, d, 1e-5f);
          }
        }
        if (d < 0.025f && found != 1) complete = false;
        if (found > 1) complete = false;
      }
    }
  });
  auto waiter = [&]() -> Task<> {
    for (;;) {
      co_await EndOfPhysicsStep();
      order.push_back("end of step");
    }
  };
  waiter();
  RunSteps(1);  // the rope joins in this step's FixedUpdate and is solved at once
  order.clear();
  raised = 0;
  engine.RunFrames(3, 1.0f / 30.0f);  // five physics steps
  EXPECT_EQ(raised, 5);
  EXPECT_TRUE(complete);
  ASSERT_EQ(order.size(), 15u);
  for (std::size_t i = 0; i < order.size(); i += 3) {
    EXPECT_EQ(order[i], "fixed");
    EXPECT_EQ(order[i + 1], "contacts");
    EXPECT_EQ(order[i + 2], "end of step");
  }
  bool touchedBox = false;
  for (const RopeContact& c : solver.Contacts()) touchedBox |= c.colliderIndex == box.RegistryIndex() && c.distance < 0.025f;
  EXPECT_TRUE(touchedBox);

  solver.onCollision.RemoveListener(listener);
  RunSteps(2);
  EXPECT_EQ(raised, 5);
}

TEST_F(RopeSolverTest, CursorKeepsTheSpacingFromTwoToTwelveUnitsAndBack) {
  Rope rope = MakeRope({0, 0.05f, 0}, {2, 0.05f, 0}, 2.0f);
  const float spacing = rope.actor->spacing;
  RunSteps(5);
  auto check = [&](const std::string& when) {
    const int n = rope.actor->ParticleCount();
    ASSERT_GE(n, 2) << when;
    const float mean = rope.actor->RestLength() / static_cast<float>(n - 1);
    EXPECT_NEAR(mean, spacing, 0.1f * spacing) << when;
    const auto p = rope.actor->Positions();
    // Whole spacings from the second particle on; the cursor segment at the start takes the rest.
    const float cursor = Vector3::Distance(ToVector3(p[0]), ToVector3(p[1]));
    EXPECT_GT(cursor, 0.4f * spacing) << when;
    EXPECT_LT(cursor, 1.6f * spacing) << when;
    for (std::size_t i = 2; i < p.size(); ++i) {
      EXPECT_NEAR(Vector3::Distance(ToVector3(p[i]), ToVector3(p[i - 1])), spacing, 0.1f * spacing)
          << when << " segment " << i;
    }
  };
  for (int k = 0; k <= 100; ++k) {
    rope.cursor->ChangeLength(2.0f + 10.0f * static_cast<float>(k) / 100.0f);
    RunSteps(1);
    check("out " + std::to_string(k));
  }
  EXPECT_NEAR(rope.actor->CalculateLength(), 12.0f, 0.12f);
  for (int k = 100; k >= 0; --k) {
    rope.cursor->ChangeLength(2.0f + 10.0f * static_cast<float>(k) / 100.0f);
    RunSteps(1);
    check("in " + std::to_string(k));
  }
  RunSteps(50);
  EXPECT_NEAR(rope.actor->CalculateLength(), 2.0f, 0.02f);
}

TEST_F(RopeSolverTest, RopePaysOutWhenItsPinIsPulled) {
  Rope rope = MakeRope({0, 0.2f, 0}, {1, 0.1f, 0}, 2.04f);
  RunSteps(30);
  int step = 0;
  root.AddComponent<FixedHook>([&] {
    // The game's order: move the pin, measure, pay out what the pull took.
    const float x = 1.0f + 4.0f * Mathf::Min(1.0f, static_cast<float>(step++) / 100.0f);
    rope.pin->SetPosition({x, 0.6f, 0});
    const float length = rope.actor->CalculateLength();
    if (length > 1.9f) rope.cursor->ChangeLength(length);
  });
  RunSteps(150);
  const float reach = Vector3::Distance(rope.ball->Position(), rope.pin->Position());
  EXPECT_GE(rope.actor->RestLength(), reach);
  // What the drag stretched is paid out too; the slack lies by the start, it does not run away.
  EXPECT_LT(rope.actor->RestLength(), reach * 1.2f);
  EXPECT_NEAR(rope.actor->CalculateLength(), rope.actor->RestLength(), 0.02f * rope.actor->RestLength());
}

// While the player holds a pin the game pays out what the rope measures: every physics step
// after moving the pin, the rest length becomes the polyline length once that is above 1.9.
class HeldPinTest : public RopeSolverTest {
 protected:
  void HoldPin(const Rope& rope, std::function<Vector3(int)> pinAt) {
    root.AddComponent<FixedHook>([this, &rope, pinAt = std::move(pinAt)] {
      rope.pin->SetPosition(pinAt(step++));
      const float length = rope.actor->CalculateLength();
      if (length > 1.9f) rope.cursor->ChangeLength(length);
    });
  }

  int step = 0;
};

TEST_F(HeldPinTest, PinHeldStillAboveTheBoardDoesNotPayTheRopeOut) {
  // From the ball on the board up to a pin held 0.6 above it; most of the rope lies on the board.
  const Vector3 pin{1.5f, 0.6f, 0.0f};
  Rope rope = MakeRope({0, 0.05f, 0}, pin, 2.5f);
  HoldPin(rope, [pin](int) { return pin; });
  RunSteps(150);
  EXPECT_LT(rope.actor->RestLength(), 2.5f * 1.01f);
  EXPECT_GE(rope.actor->RestLength(), 2.5f);
  ExpectEndAt(rope, pin);
}

TEST_F(HeldPinTest, DraggedPinPaysOutAsFarAsItIsPulled) {
  // The rope starts nearly as short as the reach, so what the drag pays out is what it pulls.
  const Vector3 ball{0, 0.05f, 0};
  Rope rope = MakeRope(ball, {1.8f, 0.6f, 0}, 2.0f);
  HoldPin(rope, [](int k) { return Vector3{1.8f + 4.0f * Mathf::Min(1.0f, static_cast<float>(k) / 50.0f), 0.6f, 0.0f}; });
  RunSteps(50 + 50);  // the drag of 4 units in 1 s, then 1 s held still
  const Vector3 pin = rope.pin->Position();
  // The longest rope the pull accounts for: lying straight on the board from the ball to under
  // the pin, then straight up to it. The shortest is the straight reach.
  const float alongBoard = Vector2::Distance({ball.x, ball.z}, {pin.x, pin.z});
  const float upToPin = pin.y - rope.actor->radius;
  const float expected = alongBoard + upToPin;
  EXPECT_NEAR(rope.actor->RestLength(), expected, 0.1f * expected);
  EXPECT_GE(rope.actor->RestLength(), Vector3::Distance(ball, pin));
  ExpectEndAt(rope, pin);
}

TEST_F(RopeSolverTest, OnlyActiveRopesHaveParticlesAndEveryParticleHasItsRecord) {
  Transform& hole = engine.ActiveScene().CreateObject("hole", &root.GetTransform()).GetTransform();
  Rope a = MakeRope({0, 0.5f, 0}, {1, 0.5f, 0}, 1.0f);
  Rope b = MakeRope({0, 0.5f, 1}, {1, 0.5f, 1}, 2.0f, &hole);
  Rope c = MakeRope({0, 0.5f, 2}, {1, 0.5f, 2}, 1.5f);
  auto expectTable = [&](const std::string& when, std::vector<RopeActor*> active) {
    int total = 0;
    for (RopeActor* actor : active) total += actor->ParticleCount();
    EXPECT_EQ(solver.ParticleCount(), total) << when;
    EXPECT_EQ(solver.ActorCount(), static_cast<int>(active.size())) << when;
    const auto records = solver.ParticleToActor();
    ASSERT_EQ(static_cast<int>(records.size()), solver.ParticleCount()) << when;
    for (int i = 0; i < solver.ParticleCount(); ++i) {
      const RopeParticleRecord& r = records[static_cast<std::size_t>(i)];
      ASSERT_NE(r.actor, nullptr) << when << " " << i;
      EXPECT_TRUE(std::find(active.begin(), active.end(), r.actor) != active.end()) << when << " " << i;
      EXPECT_TRUE(r.actor->IsParticleActive(r.indexInActor)) << when << " " << i;
      EXPECT_EQ(r.actor->SolverIndex(r.indexInActor), i) << when;
      EXPECT_EQ(solver.Simplices()[static_cast<std::size_t>(i)], i) << when;
      EXPECT_EQ(solver.ActiveFlags()[static_cast<std::size_t>(i)], 1) << when;
    }
  };

  EXPECT_EQ(solver.ParticleCount(), 0);  // nothing until the first physics step
  RunSteps(1);
  expectTable("all three", {a.actor, b.actor, c.actor});
  EXPECT_EQ(b.actor->ParticleCount(), RopeActor::SegmentsFor(2.0f, b.actor->spacing) + 1);

  hole.GetGameObject().SetActive(false);  // b goes back to the pool with its hole
  RunSteps(1);
  expectTable("b inactive", {a.actor, c.actor});
  EXPECT_EQ(b.actor->ParticleCount(), 0);
  EXPECT_FALSE(b.actor->IsParticleActive(0));
  EXPECT_EQ(b.actor->CalculateLength(), 0.0f);

  a.cursor->ChangeLength(3.0f);  // indices of the ropes after it move
  a.object->SetActive(false);
  b.ball->SetPosition({3, 0.5f, 1});
  b.pin->SetPosition({5, 0.5f, 1});
  hole.GetGameObject().SetActive(true);
  RunSteps(1);
  expectTable("a out, b back", {c.actor, b.actor});
  const auto p = b.actor->Positions();
  EXPECT_NEAR(p.front().x, 3.0f, 0.05f);  // laid out anew between its attachments
  EXPECT_NEAR(p.back().x, 5.0f, 1e-4f);
  EXPECT_NEAR(b.actor->CalculateLength(), 2.0f, 0.02f);

  a.object->SetActive(true);
  RunSteps(1);
  expectTable("all back", {c.actor, b.actor, a.actor});
  EXPECT_NEAR(a.actor->RestLength(), 3.0f, 1e-6f);

  engine.ActiveScene().DestroyImmediate(*c.object);
  expectTable("c destroyed", {b.actor, a.actor});
}

TEST_F(RopeSolverTest, PayingOutOrReelingInOneRopeKeepsEveryRopesEntries) {
  Rope a = MakeRope({0, 0.5f, 0}, {1, 0.5f, 0}, 1.0f);
  Rope b = MakeRope({0, 0.5f, 1}, {1, 0.5f, 1}, 2.0f);
  Rope c = MakeRope({0, 0.5f, 2}, {1, 0.5f, 2}, 1.5f);
  c.actor->endAttachment = nullptr;
  RunSteps(3);
  const std::vector<Rope> ropes = {a, b, c};
  for (const float length : {1.2f, 3.0f, 0.4f, 2.2f, 2.25f, 1.0f}) {
    const std::vector<Vector4> bBefore(b.actor->Positions().begin(), b.actor->Positions().end());
    const std::vector<Vector4> cBefore(c.actor->Positions().begin(), c.actor->Positions().end());
    a.cursor->ChangeLength(length);  // at once, between two steps
    int total = 0;
    for (const Rope& rope : ropes) {
      const int n = rope.actor->ParticleCount();
      for (int k = 0; k < n; ++k) {
        const int i = rope.actor->SolverIndex(k);
        ASSERT_EQ(i, total + k) << length;
        const RopeParticleRecord& record = solver.ParticleToActor()[static_cast<std::size_t>(i)];
        EXPECT_EQ(record.actor, rope.actor) << length << " " << i;
        EXPECT_EQ(record.indexInActor, k) << length << " " << i;
        EXPECT_EQ(solver.ActiveFlags()[static_cast<std::size_t>(i)], 1) << length << " " << i;
        const bool attached = (k == 0 && rope.actor->startAttachment) || (k == n - 1 && rope.actor->endAttachment);
        EXPECT_EQ(solver.InverseMasses()[static_cast<std::size_t>(i)], attached ? 0.0f : 1.0f) << length << " " << i;
        EXPECT_EQ(solver.Radii()[static_cast<std::size_t>(i)], rope.actor->radius) << length << " " << i;
      }
      total += n;
    }
    EXPECT_EQ(solver.ParticleCount(), total) << length;
    EXPECT_EQ(a.actor->ParticleCount(), RopeActor::SegmentsFor(a.actor->RestLength(), a.actor->spacing) + 1) << length;
    // The ropes after it did not move.
    ASSERT_EQ(b.actor->Positions().size(), bBefore.size());
    ASSERT_EQ(c.actor->Positions().size(), cBefore.size());
    for (std::size_t k = 0; k < bBefore.size(); ++k) EXPECT_EQ(b.actor->Positions()[k].x, bBefore[k].x) << length;
    for (std::size_t k = 0; k < cBefore.size(); ++k) EXPECT_EQ(c.actor->Positions()[k].z, cBefore[k].z) << length;
    // The changed rope runs from its ball to its pin.
    EXPECT_NEAR(a.actor->Positions().front().x, a.ball->Position().x, 1e-4f) << length;
    EXPECT_NEAR(a.actor->Positions().back().x, a.pin->Position().x, 1e-4f) << length;
    RunSteps(2);
  }
}

TEST_F(RopeSolverTest, ARopeTakenOutAndLetInAgainBeforeAStepIsLaidOutAfresh) {
  Rope rope = MakeRope({0, 0.5f, 0}, {1, 0.5f, 0}, 1.0f);
  RunSteps(1);
  rope.pin->SetPosition({0, 0.5f, 1.0f});  // pulled round: the particles now lie along a bend
  RunSteps(20);
  const int before = rope.actor->ParticleCount();
  ASSERT_GT(before, 0);

  // Given back and lent again within one frame, somewhere else on the board.
  rope.object->SetActive(false);
  rope.actor->LeaveSolver();
  EXPECT_EQ(rope.actor->ParticleCount(), 0);
  EXPECT_EQ(solver.ParticleCount(), 0);
  EXPECT_EQ(rope.actor->Solver(), nullptr);
  rope.ball->SetPosition({3, 0.5f, 0});
  rope.pin->SetPosition({4, 0.5f, 0});
  rope.object->SetActive(true);
  RunSteps(1);
  EXPECT_EQ(rope.actor->ParticleCount(), before);
  for (const Vector4& p : rope.actor->Positions()) {
    EXPECT_GE(p.x, 3.0f - 0.05f);  // between its new attachments, nothing left where it was
    EXPECT_NEAR(p.z, 0.0f, 0.3f);
  }
  rope.actor->LeaveSolver();
  rope.actor->LeaveSolver();  // twice: nothing more
  EXPECT_EQ(solver.ActorCount(), 0);
}

// Steps until the rope sleeps; false when it is still awake after `steps`.
bool SleepsWithin(Engine& engine, const RopeActor& rope, int steps) {
  for (int k = 0; k < steps; ++k) {
    if (rope.IsAsleep()) return true;
    engine.RunFrames(1, Step);
  }
  return rope.IsAsleep();
}

std::vector<Vector4> PositionsOf(const RopeActor& rope) { return {rope.Positions().begin(), rope.Positions().end()}; }

float FarthestMove(const std::vector<Vector4>& before, const RopeActor& rope) {
  const auto now = rope.Positions();
  float farthest = now.size() == before.size() ? 0.0f : Mathf::Infinity;
  for (std::size_t i = 0; i < before.size() && i < now.size(); ++i) {
    farthest = Mathf::Max(farthest, Vector3::Distance(ToVector3(now[i]), ToVector3(before[i])));
  }
  return farthest;
}

// A rope at rest against a pole sleeps: it stays exactly where it lies, reports its contacts with
// the pole every step, and lies where the same rope under a solver that never lets ropes sleep does.
TEST_F(RopeSolverTest, ARopeAtRestSleepsWhereItWouldLieAwakeAndKeepsItsContacts) {
  GameObject& other = engine.ActiveScene().CreateObject("awake level");
  RopeSolver& awake = other.AddComponent<RopeSolver>();
  awake.sleepDistance = 0.0f;
  const Vector3 apart{20, 0, 0};
  CapsuleCollider& pole = MakePole(0, 0.1f, 0.2f);
  MakePole(apart.x, 0.1f, 0.2f);
  Rope rope = MakeRope({-1, 0.6f, 0}, {1, 0.6f, 0}, 2.4f);
  Rope twin = MakeRope(Vector3{-1, 0.6f, 0} + apart, Vector3{1, 0.6f, 0} + apart, 2.4f, &other.GetTransform());
  RunSteps(1);
  ASSERT_EQ(twin.actor->Solver(), &awake);
  RunSteps(24);
  EXPECT_FALSE(rope.actor->IsAsleep());  // laid out moving, and still for half a second at the least
  ASSERT_TRUE(SleepsWithin(engine, *rope.actor, 300));

  const std::vector<Vector4> asleep = PositionsOf(*rope.actor);
  const std::vector<RopeContact> contacts(solver.Contacts().begin(), solver.Contacts().end());
  RunSteps(250);
  EXPECT_TRUE(rope.actor->IsAsleep());
  EXPECT_FALSE(twin.actor->IsAsleep());
  EXPECT_EQ(FarthestMove(asleep, *rope.actor), 0.0f);
  ASSERT_EQ(solver.Contacts().size(), contacts.size());
  bool touching = false;
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    const RopeContact& c = solver.Contacts()[i];
    EXPECT_EQ(c.simplexIndex, contacts[i].simplexIndex);
    EXPECT_EQ(c.colliderIndex, contacts[i].colliderIndex);
    EXPECT_EQ(c.distance, contacts[i].distance);
    touching |= c.colliderIndex == pole.RegistryIndex() && c.distance < 0.025f;
  }
  EXPECT_TRUE(touching);

  const auto a = rope.actor->Positions();
  const auto b = twin.actor->Positions();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_LT(Vector3::Distance(ToVector3(a[i]) + apart, ToVector3(b[i])), 0.005f) << i;
  }
}

// Whatever a rope's motion depends on wakes it in the step it changes, and once it is still
// again it sleeps again.
TEST_F(RopeSolverTest, ASleepingRopeWakesWhenAnythingItRestsOnChanges) {
  struct Case {
    std::string name;
    std::function<void(Rope&, CapsuleCollider&)> change;
    bool moves;  // the rope is seen to move after the change
  };
  const std::vector<Case> cases = {
      {"its pin is moved", [](Rope& r, CapsuleCollider&) { r.pin->SetPosition(r.pin->Position() + Vector3{0, 0, 0.3f}); },
       true},
      {"its length changes", [](Rope& r, CapsuleCollider&) { r.cursor->ChangeLength(r.actor->RestLength() - 0.15f); },
       true},
      {"its length changes by less than a spacing",
       [](Rope& r, CapsuleCollider&) { r.cursor->ChangeLength(r.actor->RestLength() - 0.02f); }, true},
      {"its radius changes", [](Rope& r, CapsuleCollider&) { r.actor->radius *= 1.5f; }, true},
      {"its collision mask changes", [](Rope& r, CapsuleCollider&) { r.actor->collisionFilterMask = 0; }, true},
      {"the pole it rests on moves",
       [](Rope&, CapsuleCollider& pole) {
         Transform& t = pole.GetGameObject().GetTransform();
         t.SetPosition(t.Position() + Vector3{0, 0, 0.1f});
       },
       true},
      {"the pole is taken away", [](Rope&, CapsuleCollider& pole) { pole.GetGameObject().SetActive(false); }, true},
      {"gravity changes", [this](Rope&, CapsuleCollider&) { solver.gravity = {0, -20, 0}; }, false},
  };
  for (const Case& c : cases) {
    solver.gravity = {0, -9.81f, 0};
    CapsuleCollider& pole = MakePole(0, 0.1f, 0.2f);
    Rope rope = MakeRope({-1, 0.6f, 0}, {1, 0.6f, 0}, 2.4f);
    ASSERT_TRUE(SleepsWithin(engine, *rope.actor, 300)) << c.name;
    const std::vector<Vector4> asleep = PositionsOf(*rope.actor);
    c.change(rope, pole);
    RunSteps(1);
    EXPECT_FALSE(rope.actor->IsAsleep()) << c.name;
    ExpectEndAt(rope, rope.pin->Position());  // the pin's end goes with it in that very step
    RunSteps(5);
    if (c.moves) {
      EXPECT_GT(FarthestMove(asleep, *rope.actor), 1e-3f) << c.name;
    }
    EXPECT_TRUE(SleepsWithin(engine, *rope.actor, 500)) << c.name;
    rope.object->SetActive(false);
    pole.GetGameObject().SetActive(false);
    RunSteps(1);
  }
}

TEST_F(RopeSolverTest, ASwingingRopeStaysAwake) {
  Rope rope = MakeRope({0, 5, 0}, {2, 5, 0}, 2.0f);
  rope.actor->endAttachment = nullptr;  // swings down from its ball, slowing at each end of a swing
  for (int k = 0; k < 100; ++k) {
    RunSteps(1);
    ASSERT_FALSE(rope.actor->IsAsleep()) << k;
  }
}

// The baseline runs of the rope tests (TETHLINE_ROPE_KERNELS=baseline) are the baseline build's.
TEST(RopeSolverKernelsTest, TheBuildAskedForRuns) {
  const char* asked = std::getenv("TETHLINE_ROPE_KERNELS");
  if (asked == nullptr || std::string(asked) != "baseline") GTEST_SKIP() << "the processor's build runs";
  EXPECT_STREQ(rope::KernelBuild(), "baseline");
}

// The kernels measure the colliders eight particles at a time; they must agree with the
// collider's own distance and normal everywhere: outside, inside, on a capsule's caps, at a
// ball's centre.
TEST(RopeSolverKernelsTest, SurfacesMatchTheCollidersOwnDistances) {
  std::vector<ColliderGeometry> shapes(5);
  shapes[0].shape = ColliderShape::Sphere;
  shapes[0].center = {0.2f, 0.5f, -0.1f};
  shapes[0].radius = 0.3f;
  shapes[1].shape = ColliderShape::Capsule;
  shapes[1].pointA = {-0.3f, 0.4f, 0.1f};
  shapes[1].pointB = {0.4f, 0.6f, -0.2f};
  shapes[1].radius = 0.2f;
  shapes[2] = shapes[1];
  shapes[2].pointB = shapes[2].pointA;  // a ball
  shapes[3].shape = ColliderShape::Box;
  shapes[3].center = {0.1f, 0.5f, 0.0f};
  shapes[3].halfExtents = {0.3f, 0.2f, 0.4f};
  shapes[4] = shapes[3];
  const Quaternion turn = Quaternion::Euler(20, 35, 10);
  for (int k = 0; k < 3; ++k) shapes[4].axes[k] = turn * shapes[4].axes[k];

  // Slots of a rope of 61 rows (its layout does not matter here): every third point of a grid.
  std::vector<Vector3> points;
  for (float x = -0.8f; x <= 0.8f; x += 0.1f) {
    for (float y = -0.1f; y <= 1.1f; y += 0.1f) {
      for (float z = -0.8f; z <= 0.8f; z += 0.1f) points.push_back({x, y, z});
    }
  }
  points.push_back(shapes[0].center);
  points.push_back(shapes[2].pointA);
  const int n = static_cast<int>(points.size());
  std::vector<float> x(points.size()), y(points.size()), z(points.size());
  std::vector<int> at;
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)].x;
    y[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)].y;
    z[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)].z;
    if (i % 3 == 0 || i >= n - 2) at.push_back(i);
  }
  rope::RopeSlots slots{};
  slots.x = x.data();
  slots.y = y.data();
  slots.z = z.data();
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    std::vector<float> distances(at.size());
    std::vector<Vector3> normals(at.size());
    rope::MeasureSurface(slots, at.data(), static_cast<int>(at.size()), shapes[s], distances.data(), normals.data());
    for (std::size_t j = 0; j < at.size(); ++j) {
      const Vector3 p = points[static_cast<std::size_t>(at[j])];
      Vector3 normal;
      const float d = shapes[s].SignedDistance(p, normal);
      EXPECT_NEAR(distances[j], d, 1e-5f) << "shape " << s << " at " << p.x << " " << p.y << " " << p.z;
      EXPECT_NEAR(Vector3::Distance(normals[j], normal), 0.0f, 1e-4f) << "shape " << s << " at " << p.x << " " << p.y << " " << p.z;
    }
  }
}

TEST(RopeSolverRepeatTest, RunsRepeatExactly) {
  auto run = [] {
    std::vector<Vector4> out;
    Engine e;
    GameObject& level = e.ActiveScene().CreateObject("level");
    auto& s = level.AddComponent<RopeSolver>();
    GameObject& pole = e.ActiveScene().CreateObject("pole", &level.GetTransform());
    pole.GetTransform().SetPosition({0.3f, 1, 0});
    pole.AddComponent<CapsuleCollider>(0.2f, 2.0f);
    pole.AddComponent<RopeCollider>();
    GameObject& ball = e.ActiveScene().CreateObject("ball", &level.GetTransform());
    GameObject& pin = e.ActiveScene().CreateObject("pin", &level.GetTransform());
    pin.GetTransform().SetPosition({1, 0.3f, -1});
    GameObject& rope = e.ActiveScene().CreateObject("rope", &level.GetTransform());
    auto& actor = rope.AddComponent<RopeActor>();
    actor.startAttachment = &ball.GetTransform();
    actor.endAttachment = &pin.GetTransform();
    actor.ChangeLength(2.5f);
    int step = 0;
    level.AddComponent<FixedHook>([&] {
      pin.GetTransform().SetPosition({1, 0.3f, -1.0f + 0.02f * static_cast<float>(step++)});
      if (actor.CalculateLength() > 1.9f) actor.ChangeLength(actor.CalculateLength());
    });
    e.RunFrames(120, 1.0f / 30.0f);
    out.assign(s.Positions().begin(), s.Positions().end());
    return out;
  };
  const std::vector<Vector4> first = run();
  const std::vector<Vector4> second = run();
  ASSERT_EQ(first.size(), second.size());
  ASSERT_FALSE(first.empty());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, second[i].x) << i;
    EXPECT_EQ(first[i].y, second[i].y) << i;
    EXPECT_EQ(first[i].z, second[i].z) << i;
  }
}

}  // namespace
}  // namespace engine
