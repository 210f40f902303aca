// The rope solver against Box2D's b2Rope and Bullet's soft-body rope on the same ropes: ns per
// particle per sub-step and the stretch left (polyline length over rest length, minus one), on
// free ropes hanging from their start and on a rope draped over two capsules and a box; then a
// level-sized scene of ours in µs per 0.02 s physics step with its allocations per step.
//
// Equal budgets: every solver takes 16 sub-steps of one constraint iteration per 0.02 s step.
// Box2D is 2D and does not collide, so it runs the free ropes only; its bending pass runs too
// (stiffness 0). "distance only" is our step without tethers and board, the work b2Rope does.
#include <benchmark/benchmark.h>

#include <box2d/b2_draw.h>
#include <box2d/b2_rope.h>
#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeCollider.h"
#include "platform/rope/RopeCursor.h"
#include "platform/rope/RopeSolver.h"

// Counts every heap allocation of the program, so a benchmark can show there are none per step.
namespace {
std::atomic<std::size_t> g_allocations{0};

// Kept out of line so the compiler does not pair the replaced operators with malloc and free.
__attribute__((noinline)) void* Obtain(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void Release(void* p) noexcept { std::free(p); }
}  // namespace

// Other benchmark files of this program read the count through this.
extern "C" std::size_t tethline_bench_heap_allocations() { return g_allocations.load(); }

void* operator new(std::size_t size) { return Obtain(size); }
void* operator new[](std::size_t size) { return Obtain(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using namespace engine;

constexpr float StepSeconds = 0.02f;
constexpr int SubSteps = 16;
constexpr float Spacing = 0.05f;
constexpr float Height = 100.0f;  // free ropes hang far above the board

void Report(benchmark::State& state, int particles, double stretch, std::size_t allocations = 0) {
  const double subSteps = static_cast<double>(state.iterations()) * SubSteps * particles;
  state.counters["ns_per_particle_substep"] = benchmark::Counter(
      subSteps * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["stretch_percent"] = stretch * 100.0;
  state.counters["allocations_per_step"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Ours: a rope of n particles attached at its start, laid out horizontally, falling free.
struct OurScene {
  Engine engine;
  GameObject& root = engine.ActiveScene().CreateObject("level");
  RopeSolver& solver = root.AddComponent<RopeSolver>();
  std::vector<RopeActor*> ropes;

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
};

double Stretch(const RopeActor& rope) { return rope.CalculateLength() / rope.RestLength() - 1.0; }

void BM_RopeOursFree(benchmark::State& state, bool full) {
  const int n = static_cast<int>(state.range(0));
  OurScene scene;
  scene.solver.substeps = SubSteps;
  scene.solver.tethers = full;
  scene.solver.groundPlane = full;
  const float length = Spacing * static_cast<float>(n - 1);
  RopeActor& rope = scene.AddRope({0, Height, 0}, {length, Height, 0}, length, false);
  scene.Join();
  for (int i = 0; i < 50; ++i) scene.solver.Step(StepSeconds);
  const std::size_t before = g_allocations.load();
  for (auto _ : state) scene.solver.Step(StepSeconds);
  Report(state, rope.ParticleCount(), Stretch(rope), g_allocations.load() - before);
}
BENCHMARK_CAPTURE(BM_RopeOursFree, distance_only, false)->Arg(32)->Arg(64)->Arg(128)->Arg(1024);
BENCHMARK_CAPTURE(BM_RopeOursFree, full, true)->Arg(32)->Arg(64)->Arg(128)->Arg(1024);

void BM_RopeBox2D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<b2Vec2> vertices(static_cast<std::size_t>(n));
  std::vector<float> masses(static_cast<std::size_t>(n), 1.0f);
  for (int i = 0; i < n; ++i) vertices[static_cast<std::size_t>(i)].Set(Spacing * static_cast<float>(i), 0.0f);
  masses[0] = 0.0f;  // fixed start
  b2RopeDef def;
  def.position.Set(0.0f, Height);
  def.vertices = vertices.data();
  def.count = n;
  def.masses = masses.data();
  def.gravity.Set(0.0f, -9.81f);
  def.tuning.stretchingModel = b2_pbdStretchingModel;
  def.tuning.bendingModel = b2_pbdAngleBendingModel;
  def.tuning.stretchStiffness = 1.0f;
  def.tuning.bendStiffness = 0.0f;
  def.tuning.damping = 0.1f;
  b2Rope rope;
  rope.Create(def);
  const b2Vec2 anchor(0.0f, Height);
  for (int i = 0; i < 50; ++i) rope.Step(StepSeconds, SubSteps, anchor);
  for (auto _ : state) rope.Step(StepSeconds, SubSteps, anchor);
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
  for (std::size_t i = 1; i < draw.points.size(); ++i) polyline += static_cast<double>((draw.points[i] - draw.points[i - 1]).Length());
  Report(state, n, polyline / (Spacing * (n - 1)) - 1.0);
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
    rope->m_cfg.kDP = 0.005f;
    rope->getCollisionShape()->setMargin(Spacing);
    rope->setTotalMass(0.01f * static_cast<float>(n));
    rope->setActivationState(DISABLE_DEACTIVATION);
    world.addSoftBody(rope);
  }
  void Step() {
    for (int i = 0; i < SubSteps; ++i) world.stepSimulation(StepSeconds / SubSteps, 0);
  }
  double Stretch(double rest) const {
    double polyline = 0.0;
    for (int i = 1; i < rope->m_nodes.size(); ++i) polyline += (rope->m_nodes[i].m_x - rope->m_nodes[i - 1].m_x).length();
    return polyline / rest - 1.0;
  }
};

void BM_RopeBullet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BulletScene scene;
  const float length = Spacing * static_cast<float>(n - 1);
  scene.AddRope(btVector3(0, Height, 0), btVector3(length, Height, 0), n, 1);
  for (int i = 0; i < 50; ++i) scene.Step();
  for (auto _ : state) scene.Step();
  Report(state, n, scene.Stretch(length));
}
BENCHMARK(BM_RopeBullet)->Arg(32)->Arg(64)->Arg(128)->Arg(1024);

// Draped: a free rope of 128 particles dropped across two lying capsules and a box on the board.
constexpr int DrapedParticles = 128;

void BM_RopeOursDraped(benchmark::State& state) {
  OurScene scene;
  scene.solver.substeps = SubSteps;
  Scene& s = scene.engine.ActiveScene();
  for (float x : {-1.2f, 1.2f}) {
    GameObject& pole = s.CreateObject("capsule", &scene.root.GetTransform());
    pole.GetTransform().SetPosition({x, 0.6f, 0});
    pole.AddComponent<CapsuleCollider>(0.1f, 2.0f, 2);
    pole.AddComponent<RopeCollider>();
  }
  GameObject& box = s.CreateObject("box", &scene.root.GetTransform());
  box.GetTransform().SetPosition({0, 0.3f, 0});
  box.AddComponent<BoxCollider>(Vector3{0.4f, 0.6f, 0.4f});
  box.AddComponent<RopeCollider>();
  const float length = Spacing * (DrapedParticles - 1);
  RopeActor& rope = scene.AddRope({-length / 2, 1.0f, 0}, {length / 2, 1.0f, 0}, length, false);
  scene.Join();
  rope.startAttachment = nullptr;  // laid out from its ball, then free at both ends
  for (int i = 0; i < 100; ++i) scene.solver.Step(StepSeconds);
  const std::size_t before = g_allocations.load();
  for (auto _ : state) scene.solver.Step(StepSeconds);
  Report(state, rope.ParticleCount(), Stretch(rope), g_allocations.load() - before);
  state.counters["contacts"] = static_cast<double>(scene.solver.Contacts().size());
}
BENCHMARK(BM_RopeOursDraped);

void BM_RopeBulletDraped(benchmark::State& state) {
  BulletScene scene;
  for (float x : {-1.2f, 1.2f}) {
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(btVector3(x, 0.6f, 0));
    scene.AddStatic(std::make_unique<btCapsuleShapeZ>(0.1f, 1.8f), pose);
  }
  btTransform pose;
  pose.setIdentity();
  pose.setOrigin(btVector3(0, 0.3f, 0));
  scene.AddStatic(std::make_unique<btBoxShape>(btVector3(0.2f, 0.3f, 0.2f)), pose);
  pose.setIdentity();
  scene.AddStatic(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0), pose);
  const float length = Spacing * (DrapedParticles - 1);
  scene.AddRope(btVector3(-length / 2, 1.0f, 0), btVector3(length / 2, 1.0f, 0), DrapedParticles, 0);
  for (int i = 0; i < 100; ++i) scene.Step();
  for (auto _ : state) scene.Step();
  Report(state, DrapedParticles, scene.Stretch(length));
}
BENCHMARK(BM_RopeBulletDraped);

// A level: 8 ropes of 64 particles between holes and pins, 3 capsule poles, 2 boxes; one rope is
// pulled round in a circle while its cursor pays it out and reels it in. Whole physics steps
// through the engine loop, one per frame.
void BM_RopeLevelScene(benchmark::State& state) {
  OurScene scene;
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
  int particles = scene.solver.ParticleCount();
  const std::size_t before = g_allocations.load();
  for (auto _ : state) scene.engine.RunFrame(StepSeconds);
  const std::size_t allocations = g_allocations.load() - before;
  state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["particles"] = particles;
  state.counters["contacts"] = static_cast<double>(scene.solver.Contacts().size());
}
BENCHMARK(BM_RopeLevelScene);

}  // namespace
