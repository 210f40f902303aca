// The rope solver against Box2D's b2Rope and Bullet's soft-body rope on the same ropes: ns per
// particle per sub-step, the stretch a copy of the rope is left with after 10 s of simulated
// time (polyline length over rest length, minus one) and the heap allocations per step, on free
// ropes hanging from their start and on a rope draped over two capsules and a box; then a
// level-sized scene of ours. After the run a table sets our figures beside each peer's.
//
// The race is fair: every solver does the same work per 0.02 s step.
//   - 16 sub-steps of one constraint iteration each. Box2D's b2Rope::Step(dt, iterations) is one
//     step of `iterations` passes, so it is called 16 times with dt = 0.02 / 16 and 1 iteration;
//     Bullet's world takes 16 steps of 0.02 / 16 with one position iteration.
//   - No bending pass for Box2D: b2Rope picks its bending pass by the tuning's model, one branch
//     per named model, and a value past the named ones runs none, its cheapest setting for a
//     rope with no bending stiffness (a bending model at stiffness 0 still pays an atan2 and two
//     divisions per particle per pass that change nothing).
//   - The same damping: 2 per second. Ours keeps 1 - 2 h of the velocity per sub-step of length
//     h, b2Rope exp(-2 h), Bullet 1 - kDP with kDP = 2 h.
//   - "distance only" is our step without tethers and board, the work b2Rope does (gravity,
//     damping, one distance pass, the velocities); "full" adds the tethers and the board.
//     Box2D is 2D and does not collide, so it runs the free ropes only.
//   - Stretch is read on a copy of each rope after 500 steps, not at the end of the timing loop,
//     whose length depends on the machine.
//   - Allocations count every malloc of the program (HeapCount.cpp), so the peers' own
//     allocators are seen as ours are.
// Run it pinned to one core: taskset -c N build/release/bench/tethline_bench --benchmark_filter=Rope
#include <benchmark/benchmark.h>

#include <box2d/b2_draw.h>
#include <box2d/b2_rope.h>
#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Summary.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeCollider.h"
#include "platform/rope/RopeCursor.h"
#include "platform/rope/RopeSolver.h"

extern "C" std::size_t tethline_bench_heap_allocations() __attribute__((weak));

namespace {

using namespace engine;

constexpr float StepSeconds = 0.02f;
constexpr int SubSteps = 16;
constexpr float SubStepSeconds = StepSeconds / SubSteps;
constexpr float Damping = 2.0f;  // per second, for every solver
constexpr float Spacing = 0.05f;
constexpr float Height = 100.0f;  // free ropes hang far above the board
constexpr int WarmUpSteps = 50;
constexpr int StretchSteps = 500;  // 10 s

constexpr int CountedSteps = 100;

// Heap allocations per step, over CountedSteps steps taken outside the timing loop (the loop's
// own bookkeeping allocates now and then); -1 when the program does not count them.
double AllocationsPerStep(const std::function<void()>& step) {
  if (tethline_bench_heap_allocations == nullptr) return -1.0;
  const std::size_t before = tethline_bench_heap_allocations();
  for (int i = 0; i < CountedSteps; ++i) step();
  return static_cast<double>(tethline_bench_heap_allocations() - before) / CountedSteps;
}

// The stretch of a copy of the rope after StretchSteps steps, measured once per rope and kept:
// the benchmark function runs several times while the library sizes its loop.
double StretchOnce(const std::string& key, const std::function<double()>& measure) {
  static std::map<std::string, double> measured;
  const auto it = measured.find(key);
  if (it != measured.end()) return it->second;
  return measured[key] = measure();
}

void Report(benchmark::State& state, int particles, double stretch, double allocations) {
  const double work = static_cast<double>(state.iterations()) * SubSteps * particles;
  state.counters["ns_per_particle_substep"] =
      benchmark::Counter(work * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["stretch_percent"] = stretch * 100.0;
  if (allocations >= 0) state.counters["allocations_per_step"] = allocations;
}

// Ours: ropes under one solver, whole steps through the solver as the engine's hook takes them.
struct OurScene {
  Engine engine;
  GameObject& root = engine.ActiveScene().CreateObject("level");
  RopeSolver& solver = root.AddComponent<RopeSolver>();
  std::vector<RopeActor*> ropes;
  const float gameSleepDistance = solver.sleepDistance;

  // The race times the solver's work, so no rope sleeps in it (a free rope comes to rest and
  // would sleep); the level scene puts the game's sleep back.
  OurScene() {
    solver.substeps = SubSteps;
    solver.damping = Damping;
    solver.sleepDistance = 0.0f;
  }
  RopeActor& AddRope(Vector3 start, Vector3 end, float length, bool attachEnd) {
    Scene& scene = engine.ActiveScene();
    GameObject& ball = scene.CreateObject("ball", &root.GetTransform());
    ball.GetTransform().SetPosition(start);
    GameObject& pin = scene.CreateObject("pin", &root.GetTransform());
    pin.GetTransform().SetPosition(end);
    GameObject& object = scene.CreateObject("rope", &root.GetTransform());
    object.GetTransform().SetRotation(Quaternion::LookRotation(end - start));
    auto& actor = object.AddComponent<RopeActor>();
    actor.radius = Spacing;
    actor.spacing = Spacing;
    actor.maxLength = length + 1.0f;
    actor.startAttachment = &ball.GetTransform();
    if (attachEnd) actor.endAttachment = &pin.GetTransform();
    actor.ChangeLength(length);
    object.AddComponent<RopeCursor>();
    ropes.push_back(&actor);
    return actor;
  }
  void Join() { engine.RunFrame(StepSeconds); }  // ropes join in the first physics step
  void Steps(int steps) {
    for (int i = 0; i < steps; ++i) solver.Step(StepSeconds);
  }
};

double Stretch(const RopeActor& rope) { return rope.CalculateLength() / rope.RestLength() - 1.0; }

// A rope of n particles attached at its start, laid out horizontally, falling free.
struct OurFreeRope : OurScene {
  RopeActor& rope;
  OurFreeRope(int n, bool full)
      : rope(AddRope({0, Height, 0}, {Spacing * static_cast<float>(n - 1), Height, 0}, Spacing * static_cast<float>(n - 1),
                     false)) {
    solver.tethers = full;
    solver.groundPlane = full;
    Join();
  }
};

void BM_RopeOursFree(benchmark::State& state, bool full) {
  const int n = static_cast<int>(state.range(0));
  const double stretch = StretchOnce((full ? "full/" : "distance/") + std::to_string(n), [&] {
    OurFreeRope copy(n, full);
    copy.Steps(StretchSteps);
    return Stretch(copy.rope);
  });
  OurFreeRope scene(n, full);
  scene.Steps(WarmUpSteps);
  const double allocations = AllocationsPerStep([&] { scene.solver.Step(StepSeconds); });
  for (auto _ : state) scene.solver.Step(StepSeconds);
  Report(state, scene.rope.ParticleCount(), stretch, allocations);
}
BENCHMARK_CAPTURE(BM_RopeOursFree, distance_only, false)->Arg(32)->Arg(64)->Arg(128)->Arg(1024);
BENCHMARK_CAPTURE(BM_RopeOursFree, full, true)->Arg(32)->Arg(64)->Arg(128)->Arg(1024);

// Box2D: the same rope, its start fixed (mass 0) at the anchor.
struct Box2DRope {
  // Past the named bending models: b2Rope::Step runs no bending pass (see the top of the file).
  static constexpr auto NoBendingPass = static_cast<b2BendingModel>(b2_pbdTriangleBendingModel + 1);

  b2Rope rope;
  b2Vec2 anchor{0.0f, Height};

  explicit Box2DRope(int n) {
    std::vector<b2Vec2> vertices(static_cast<std::size_t>(n));
    std::vector<float> masses(static_cast<std::size_t>(n), 1.0f);
    for (int i = 0; i < n; ++i) vertices[static_cast<std::size_t>(i)].Set(Spacing * static_cast<float>(i), 0.0f);
    masses[0] = 0.0f;
    b2RopeDef def;
    def.position = anchor;
    def.vertices = vertices.data();
    def.count = n;
    def.masses = masses.data();
    def.gravity.Set(0.0f, -9.81f);
    def.tuning.stretchingModel = b2_pbdStretchingModel;
    def.tuning.stretchStiffness = 1.0f;
    def.tuning.bendingModel = NoBendingPass;
    def.tuning.bendStiffness = 0.0f;
    def.tuning.damping = Damping;
    rope.Create(def);
  }
  void Step() {
    for (int i = 0; i < SubSteps; ++i) rope.Step(SubStepSeconds, 1, anchor);
  }
  double Stretch(int n) const {
    // The rope keeps its particles to itself; its drawing hands them out.
    struct Collect : b2Draw {
      std::vector<b2Vec2> points;
      void DrawPolygon(const b2Vec2*, int32, const b2Color&) override {}
      void DrawSolidPolygon(const b2Vec2*, int32, const b2Color&) override {}
      void DrawCircle(const b2Vec2&, float, const b2Color&) override {}
      void DrawSolidCircle(const b2Vec2&, float, const b2Vec2&, const b2Color&) override {}
      void DrawSegment(const b2Vec2& a, const b2Vec2& b, const b2Color&) override {
        if (points.empty()) points.push_back(a);
        points.push_back(b);
      }
      void DrawTransform(const b2Transform&) override {}
      void DrawPoint(const b2Vec2&, float, const b2Color&) override {}
    } draw;
    rope.Draw(&draw);
    double polyline = 0.0;
    for (std::size_t i = 1; i < draw.points.size(); ++i) {
      polyline += static_cast<double>((draw.points[i] - draw.points[i - 1]).Length());
    }
    return polyline / (Spacing * (n - 1)) - 1.0;
  }
};

void BM_RopeBox2D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double stretch = StretchOnce("box2d/" + std::to_string(n), [n] {
    Box2DRope copy(n);
    for (int i = 0; i < StretchSteps; ++i) copy.Step();
    return copy.Stretch(n);
  });
  Box2DRope rope(n);
  for (int i = 0; i < WarmUpSteps; ++i) rope.Step();
  const double allocations = AllocationsPerStep([&] { rope.Step(); });
  for (auto _ : state) rope.Step();
  Report(state, n, stretch, allocations);
}
BENCHMARK(BM_RopeBox2D)->Arg(32)->Arg(64)->Arg(128)->Arg(1024);

// Bullet: a soft-body rope in a soft-rigid world, stepped once per sub-step.
struct BulletScene {
  btSoftBodyRigidBodyCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver constraints;
  btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &constraints, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  btSoftBody* rope = nullptr;

  BulletScene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getWorldInfo().m_gravity = btVector3(0, -9.81f, 0);
    world.getWorldInfo().m_sparsesdf.Initialize();
  }
  ~BulletScene() {
    if (rope) {
      world.removeSoftBody(rope);
      delete rope;  // the world does not own its soft bodies
    }
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  void AddStatic(std::unique_ptr<btCollisionShape> shape, const btTransform& pose) {
    states.push_back(std::make_unique<btDefaultMotionState>(pose));
    btRigidBody::btRigidBodyConstructionInfo info(0, states.back().get(), shape.get());
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    shapes.push_back(std::move(shape));
  }
  void AddRope(const btVector3& from, const btVector3& to, int n, int fixed) {
    rope = btSoftBodyHelpers::CreateRope(world.getWorldInfo(), from, to, n - 2, fixed);
    rope->m_cfg.piterations = 1;
    rope->m_cfg.kDP = Damping * SubStepSeconds;  // the velocity keeps 1 - kDP per step
    rope->getCollisionShape()->setMargin(Spacing);
    rope->setTotalMass(0.01f * static_cast<float>(n));
    rope->setActivationState(DISABLE_DEACTIVATION);
    world.addSoftBody(rope);
  }
  void Step() {
    for (int i = 0; i < SubSteps; ++i) world.stepSimulation(SubStepSeconds, 0);
  }
  void Steps(int steps) {
    for (int i = 0; i < steps; ++i) Step();
  }
  double Stretch(double rest) const {
    double polyline = 0.0;
    for (int i = 1; i < rope->m_nodes.size(); ++i) polyline += (rope->m_nodes[i].m_x - rope->m_nodes[i - 1].m_x).length();
    return polyline / rest - 1.0;
  }
};

struct BulletFreeRope : BulletScene {
  explicit BulletFreeRope(int n) {
    AddRope(btVector3(0, Height, 0), btVector3(Spacing * static_cast<float>(n - 1), Height, 0), n, 1);
  }
};

void BM_RopeBullet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float length = Spacing * static_cast<float>(n - 1);
  const double stretch = StretchOnce("bullet/" + std::to_string(n), [&] {
    BulletFreeRope copy(n);
    copy.Steps(StretchSteps);
    return copy.Stretch(length);
  });
  BulletFreeRope scene(n);
  scene.Steps(WarmUpSteps);
  const double allocations = AllocationsPerStep([&] { scene.Step(); });
  for (auto _ : state) scene.Step();
  Report(state, n, stretch, allocations);
}
BENCHMARK(BM_RopeBullet)->Arg(32)->Arg(64)->Arg(128)->Arg(1024);

// Draped: a free rope of 128 particles dropped across two lying capsules and a box on the board.
constexpr int DrapedParticles = 128;
constexpr int DrapedWarmUpSteps = 100;

struct OurDrapedRope : OurScene {
  RopeActor* rope = nullptr;
  OurDrapedRope() {
    Scene& s = engine.ActiveScene();
    for (float x : {-1.2f, 1.2f}) {
      GameObject& pole = s.CreateObject("capsule", &root.GetTransform());
      pole.GetTransform().SetPosition({x, 0.6f, 0});
      pole.AddComponent<CapsuleCollider>(0.1f, 2.0f, 2);
      pole.AddComponent<RopeCollider>();
    }
    GameObject& box = s.CreateObject("box", &root.GetTransform());
    box.GetTransform().SetPosition({0, 0.3f, 0});
    box.AddComponent<BoxCollider>(Vector3{0.4f, 0.6f, 0.4f});
    box.AddComponent<RopeCollider>();
    const float length = Spacing * (DrapedParticles - 1);
    rope = &AddRope({-length / 2, 1.0f, 0}, {length / 2, 1.0f, 0}, length, false);
    Join();
    rope->startAttachment = nullptr;  // laid out from its ball, then free at both ends
  }
};

void BM_RopeOursDraped(benchmark::State& state) {
  const double stretch = StretchOnce("draped", [] {
    OurDrapedRope copy;
    copy.Steps(StretchSteps);
    return Stretch(*copy.rope);
  });
  OurDrapedRope scene;
  scene.Steps(DrapedWarmUpSteps);
  const double allocations = AllocationsPerStep([&] { scene.solver.Step(StepSeconds); });
  for (auto _ : state) scene.solver.Step(StepSeconds);
  Report(state, scene.rope->ParticleCount(), stretch, allocations);
  state.counters["contacts"] = static_cast<double>(scene.solver.Contacts().size());
}
BENCHMARK(BM_RopeOursDraped);

struct BulletDrapedRope : BulletScene {
  BulletDrapedRope() {
    for (float x : {-1.2f, 1.2f}) {
      btTransform pose;
      pose.setIdentity();
      pose.setOrigin(btVector3(x, 0.6f, 0));
      AddStatic(std::make_unique<btCapsuleShapeZ>(0.1f, 1.8f), pose);
    }
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(btVector3(0, 0.3f, 0));
    AddStatic(std::make_unique<btBoxShape>(btVector3(0.2f, 0.3f, 0.2f)), pose);
    pose.setIdentity();
    AddStatic(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0), pose);
    const float length = Spacing * (DrapedParticles - 1);
    AddRope(btVector3(-length / 2, 1.0f, 0), btVector3(length / 2, 1.0f, 0), DrapedParticles, 0);
  }
};

void BM_RopeBulletDraped(benchmark::State& state) {
  const double rest = Spacing * (DrapedParticles - 1);
  const double stretch = StretchOnce("bullet-draped", [rest] {
    BulletDrapedRope copy;
    copy.Steps(StretchSteps);
    return copy.Stretch(rest);
  });
  BulletDrapedRope scene;
  scene.Steps(DrapedWarmUpSteps);
  const double allocations = AllocationsPerStep([&] { scene.Step(); });
  for (auto _ : state) scene.Step();
  Report(state, DrapedParticles, stretch, allocations);
}
BENCHMARK(BM_RopeBulletDraped);

// A level: 8 ropes of 64 particles between holes and pins, 3 capsule poles, 2 boxes; one rope is
// pulled round in a circle while its cursor pays it out and reels it in. Whole physics steps
// through the engine loop, one per frame. As in the game, ropes at rest sleep (the seven left
// alone do, after the first second); "Awake" keeps every rope solved, which times the kernels
// on ropes held at both ends and lying against poles and boxes.
void LevelScene(benchmark::State& state, bool sleep) {
  OurScene scene;
  if (sleep) scene.solver.sleepDistance = scene.gameSleepDistance;
  Scene& s = scene.engine.ActiveScene();
  for (float x : {-1.5f, 0.0f, 1.5f}) {
    GameObject& pole = s.CreateObject("pole", &scene.root.GetTransform());
    pole.GetTransform().SetPosition({x, 0.5f, 0.3f});
    pole.AddComponent<CapsuleCollider>(0.15f, 1.0f, 1);
    pole.AddComponent<RopeCollider>();
  }
  for (float x : {-0.75f, 0.75f}) {
    GameObject& box = s.CreateObject("obstacle", &scene.root.GetTransform());
    box.GetTransform().SetPosition({x, 0.25f, -0.6f});
    box.AddComponent<BoxCollider>(Vector3{0.5f, 0.5f, 0.3f});
    box.AddComponent<RopeCollider>();
  }
  const float length = Spacing * 63;
  for (int i = 0; i < 8; ++i) {
    const float x = -2.1f + 0.6f * static_cast<float>(i);
    scene.AddRope({x, 0.2f, -1.8f}, {x + 0.3f, 0.1f, 1.0f}, length, true);
  }
  RopeActor& pulled = *scene.ropes[3];
  Transform& pin = *pulled.endAttachment;
  auto cursor = pulled.GetGameObject().GetComponent<RopeCursor>();
  int step = 0;
  struct Puller : Component {
    std::function<void()> run;
    void FixedUpdate() override { run(); }
  };
  scene.root.AddComponent<Puller>().run = [&] {
    const float a = 0.05f * static_cast<float>(step++);
    pin.SetPosition({-0.3f + 0.6f * std::cos(a), 0.6f, 1.0f + 0.6f * std::sin(a)});
    cursor->ChangeLength(length + 0.3f * std::sin(0.5f * a));
  };
  scene.Join();
  scene.engine.RunFrames(100, StepSeconds);
  const int particles = scene.solver.ParticleCount();
  const double allocations = AllocationsPerStep([&] { scene.engine.RunFrame(StepSeconds); });
  for (auto _ : state) scene.engine.RunFrame(StepSeconds);
  state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Report(state, particles, 0.0, allocations);
  state.counters.erase("stretch_percent");
  state.counters["particles"] = particles;
  state.counters["contacts"] = static_cast<double>(scene.solver.Contacts().size());
  int awake = 0;
  for (int i = 0; i < scene.solver.ActorCount(); ++i) awake += scene.solver.IsAsleep(i) ? 0 : 1;
  state.counters["awake_ropes"] = awake;
}
void BM_RopeLevelScene(benchmark::State& state) { LevelScene(state, true); }
void BM_RopeLevelSceneAwake(benchmark::State& state) { LevelScene(state, false); }
BENCHMARK(BM_RopeLevelScene);
BENCHMARK(BM_RopeLevelSceneAwake);

// The race at a glance: our figures beside each peer's, the ratio and the goal.
void PrintRace(const bench::Runs& runs, std::ostream& out) {
  auto value = [&runs](const std::string& name, const char* counter, double& v) {
    return bench::MedianCounter(runs, name.c_str(), counter, v);
  };
  const char* perParticle = "ns_per_particle_substep";
  bool any = false;
  char line[256];
  for (int n : {32, 64, 128, 1024}) {
    const std::string size = "/" + std::to_string(n);
    double ours = 0, full = 0, box2d = 0, bullet = 0;
    const bool haveOurs = value("BM_RopeOursFree/distance_only" + size, perParticle, ours);
    const bool haveFull = value("BM_RopeOursFree/full" + size, perParticle, full);
    const bool haveBox2D = value("BM_RopeBox2D" + size, perParticle, box2d);
    const bool haveBullet = value("BM_RopeBullet" + size, perParticle, bullet);
    if (!haveOurs && !haveFull && !haveBox2D && !haveBullet) continue;
    if (!any) {
      out << "\nRope race, free ropes hanging from their start: ns per particle per sub-step, 16 sub-steps of one\n"
             "iteration per 0.02 s step, damping 2/s; ratio = peer / ours (distance only), goal: at least that\n";
      std::snprintf(line, sizeof line, "%9s %14s %10s %10s %9s %6s %10s %9s %6s\n", "particles", "ours distance",
                    "ours full", "Box2D", "ratio", "goal", "Bullet", "ratio", "goal");
      out << line;
      any = true;
    }
    auto cell = [](bool have, double v) { return have ? std::to_string(v).substr(0, 6) : std::string("-"); };
    const bool ratios = haveOurs && ours > 0;
    const bool goals = n == 64 || n == 1024;
    std::snprintf(line, sizeof line, "%9d %14s %10s %10s %9s %6s %10s %9s %6s\n", n, cell(haveOurs, ours).c_str(),
                  cell(haveFull, full).c_str(), cell(haveBox2D, box2d).c_str(),
                  cell(ratios && haveBox2D, box2d / ours).c_str(), goals ? "15" : "", cell(haveBullet, bullet).c_str(),
                  cell(ratios && haveBullet, bullet / ours).c_str(), goals ? "30" : "");
    out << line;
  }
  double free1024 = 0;
  if (!value("BM_RopeOursFree/full/1024", perParticle, free1024) || !(free1024 > 0)) return;
  for (const char* name : {"BM_RopeLevelScene", "BM_RopeLevelSceneAwake"}) {
    double level = 0;
    if (!value(name, perParticle, level)) continue;
    const bool awake = std::string(name).ends_with("Awake");
    std::snprintf(line, sizeof line, "%s%s: %.3f ns per particle per sub-step, %.2f times one free rope of 1024 (full, %.3f)%s\n",
                  awake ? "" : "\n", awake ? "Level scene, every rope awake" : "Level scene", level, level / free1024,
                  free1024, awake ? "" : "; goal: at most 1.3");
    out << line;
  }
}
const bench::Summary race(PrintRace);

}  // namespace
