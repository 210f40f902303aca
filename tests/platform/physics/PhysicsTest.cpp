/*
 * Checks ray casts against spheres, boxes and capsules, the filters that decide which colliders a
 * ray sees, the registry that numbers colliders, and the pose of a rigidbody under a parent. A
 * test places objects in the fixture's scene, adds colliders, then asks through Physics::Raycast
 * or ColliderRegistry::Find. Neither call is given a scene, so a collider left standing in the
 * path could answer a later cast. The table-driven tests therefore destroy or reset their objects
 * between rows.
 */
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ColliderRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"
#include "support/VectorNear.h"

namespace engine {
namespace {

constexpr float Tolerance = 1e-4f;
// Has to be detected with std::isnan, since NaN compares unequal even to itself.
constexpr float NoCheck = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = Mathf::Infinity;

// An empty component that a single ancestor carries, so finding it from the hit object proves that
// the lookup climbed the hierarchy.
struct Marker : Component {};

class PhysicsTest : public ::testing::Test {
 protected:
  // Makes a root object, so its world pose is what is passed in. Tests that need a child call
  // CreateObject with the parent's transform instead.
  GameObject& Make(const std::string& name, Vector3 position, Vector3 euler = Vector3::zero,
                   Vector3 scale = Vector3::one) {
    GameObject& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetEulerAngles(euler);
    o.GetTransform().SetLocalScale(scale);
    return o;
  }
  Scene scene;
};

// One row of the shape table. Distance and normal are compared when a hit is both expected and
// found, so the 0 in a miss row carries no meaning.
struct RayCase {
  std::string name;
  std::function<void(GameObject&)> addShape;
  Vector3 euler, scale;
  Vector3 origin, direction;
  float maxDistance;
  bool hits;
  float distance;
  Vector3 normal;  // x NaN: not checked
};

TEST_F(PhysicsTest, RayAgainstEachShape) {
  // The factories return callbacks that hold their dimensions by value, because the callbacks run
  // in the loop below, long after the factory call has returned.
  auto sphere = [](float r) { return [r](GameObject& o) { o.AddComponent<SphereCollider>(r); }; };
  auto box = [](Vector3 size) { return [size](GameObject& o) { o.AddComponent<BoxCollider>(size); }; };
  // The height includes both caps, and axis 0, 1 or 2 stands for X, Y or Z. With radius 0.5 and
  // height 3 the cap centres lie 1 from the middle. A ray at y = 1.3 passes 0.3 above a centre, so
  // it meets the cap sqrt(0.25 - 0.09) = 0.4 before z = 5: distance 4.6, normal (0, 0.6, -0.8).
  auto capsule = [](float r, float h, int axis) {
    return [r, h, axis](GameObject& o) { o.AddComponent<CapsuleCollider>(r, h, axis); };
  };
  const Vector3 z = Vector3::forward;
  const Vector3 id = Vector3::zero;
  const Vector3 one = Vector3::one;
  const Vector3 unchecked{NoCheck, 0, 0};
  // Every shape stands with its centre at (0, 0, 5).
  const std::vector<RayCase> cases = {
      {"sphere hit", sphere(1), id, one, {0, 0, 0}, z, Inf, true, 4, {0, 0, -1}},
      {"sphere miss", sphere(1), id, one, {0, 1.5f, 0}, z, Inf, false, 0, unchecked},
      {"sphere grazing", sphere(1), id, one, {0, 1, 0}, z, Inf, true, 5, {0, 1, 0}},
      {"sphere from inside", sphere(1), id, one, {0, 0.5f, 5}, z, Inf, true, 0, {0, 0, -1}},
      {"sphere behind the origin", sphere(1), id, one, {0, 0, 7}, z, Inf, false, 0, unchecked},
      {"sphere beyond max distance", sphere(1), id, one, {0, 0, 0}, z, 3.9f, false, 0, unchecked},
      {"sphere at max distance", sphere(1), id, one, {0, 0, 0}, z, 4.0f, true, 4, {0, 0, -1}},
      {"sphere scaled by largest axis", sphere(1), id, {1, 3, 2}, {0, 0, 0}, z, Inf, true, 2, {0, 0, -1}},
      {"box hit", box(one * 2), id, one, {0, 0, 0}, z, Inf, true, 4, {0, 0, -1}},
      {"box miss", box(one * 2), id, one, {1.5f, 0, 0}, z, Inf, false, 0, unchecked},
      {"box grazing a face", box(one * 2), id, one, {1, 0, 0}, z, Inf, true, 4, unchecked},
      {"box from inside", box(one * 2), id, one, {0.5f, 0.5f, 5}, z, Inf, true, 0, {0, 0, -1}},
      {"box behind the origin", box(one * 2), id, one, {0, 0, 7}, z, Inf, false, 0, unchecked},
      {"box beyond max distance", box(one * 2), id, one, {0, 0, 0}, z, 3.5f, false, 0, unchecked},
      {"box rotated 45 about y", box(one * 2), {0, 45, 0}, one, {0.3f, 0, 0}, z, Inf, true,
       5.3f - std::sqrt(2.0f), {std::sqrt(0.5f), 0, -std::sqrt(0.5f)}},
      {"box scaled", box(one), id, {1, 1, 4}, {0, 0, 0}, z, Inf, true, 3, {0, 0, -1}},
      {"box from the side", box(one * 2), id, one, {-5, 0.5f, 5}, Vector3::right, Inf, true, 4, {-1, 0, 0}},
      {"capsule Y side", capsule(0.5f, 3, 1), id, one, {0, 0, 0}, z, Inf, true, 4.5f, {0, 0, -1}},
      {"capsule Y cap", capsule(0.5f, 3, 1), id, one, {0, 1.3f, 0}, z, Inf, true, 4.6f, {0, 0.6f, -0.8f}},
      {"capsule Y above the cap", capsule(0.5f, 3, 1), id, one, {0, 1.6f, 0}, z, Inf, false, 0, unchecked},
      {"capsule Y along its axis", capsule(0.5f, 3, 1), id, one, {0, 5, 5}, Vector3::down, Inf, true, 3.5f, {0, 1, 0}},
      {"capsule Y grazing", capsule(0.5f, 3, 1), id, one, {0.5f, 0, 0}, z, Inf, true, 5, {1, 0, 0}},
      {"capsule Y from inside", capsule(0.5f, 3, 1), id, one, {0, 1.2f, 5}, z, Inf, true, 0, {0, 0, -1}},
      {"capsule X cap", capsule(0.5f, 3, 0), id, one, {1.3f, 0, 0}, z, Inf, true, 4.6f, {0.6f, 0, -0.8f}},
      {"capsule X beyond its end", capsule(0.5f, 3, 0), id, one, {1.6f, 0, 0}, z, Inf, false, 0, unchecked},
      {"capsule Z end on", capsule(0.5f, 3, 2), id, one, {0, 0, 0}, z, Inf, true, 3.5f, {0, 0, -1}},
      {"capsule Y rotated onto X", capsule(0.5f, 3, 1), {0, 0, 90}, one, {1.3f, 0, 0}, z, Inf, true, 4.6f,
       {0.6f, 0, -0.8f}},
      {"capsule scaled", capsule(0.5f, 3, 1), id, {2, 1, 2}, {0, 0, 0}, z, Inf, true, 4, {0, 0, -1}},
      {"capsule scaled, cap of the wider radius", capsule(0.5f, 3, 1), id, {2, 1, 2}, {0, 1.2f, 0}, z, Inf, true,
       5 - std::sqrt(0.51f), {0, 0.7f, -std::sqrt(0.51f)}},
      {"capsule scaled, above its top", capsule(0.5f, 3, 1), id, {2, 1, 2}, {0, 1.55f, 0}, z, Inf, false, 0,
       unchecked},
  };
  // The scaled capsule shows how the expected values arise: scale (2, 1, 2) makes the radius 1 and
  // leaves the height 3, so the cap centres move to 0.5 from the middle. At y = 1.2 the ray is 0.7
  // above one, which gives 5 - sqrt(1 - 0.49). For the box turned by 45 degrees the front edge is
  // at 5 - sqrt(2), and x = 0.3 adds 0.3.
  for (const RayCase& c : cases) {
    GameObject& o = Make(c.name, {0, 0, 5}, c.euler, c.scale);
    c.addShape(o);
    RaycastHit hit;
    const bool hits = Physics::Raycast(Ray(c.origin, c.direction), hit, c.maxDistance);
    EXPECT_EQ(hits, c.hits) << c.name;
    if (hits && c.hits) {
      // A ray that starts inside a shape reports distance 0, with a normal that points back
      // against the ray.
      EXPECT_NEAR(hit.distance, c.distance, Tolerance) << c.name;
      EXPECT_EQ(hit.GetGameObject(), &o) << c.name;
      ExpectNear(hit.point, c.origin + c.direction.Normalized() * c.distance, Tolerance, c.name);
      // The ray grazing a box runs in the plane of a side face and meets the front face at its
      // edge, so that row leaves the normal open.
      if (!std::isnan(c.normal.x)) ExpectNear(hit.normal, c.normal, Tolerance, c.name);
    }
    // The next row puts its shape at the same place, so this one has to be gone before the next
    // cast.
    scene.DestroyImmediate(o);
  }
}

TEST_F(PhysicsTest, NearestHitWinsAndTheComponentIsFoundOnAnAncestor) {
  // The nearest object is created neither first nor last among the colliders, so a cast that
  // returned the first or last hit in creation order would fail.
  GameObject& far = Make("far", {0, 0, 9});
  far.AddComponent<SphereCollider>(1.0f);
  GameObject& parent = Make("parent", {0, 0, 0});
  parent.AddComponent<Marker>();
  GameObject& nearest = scene.CreateObject("nearest", &parent.GetTransform());
  nearest.GetTransform().SetPosition({0, 0, 3});
  nearest.AddComponent<BoxCollider>(Vector3::one);
  GameObject& middle = Make("middle", {0, 0, 6});
  middle.AddComponent<CapsuleCollider>(0.5f, 2.0f);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, Vector3::forward), hit));
  EXPECT_EQ(hit.GetGameObject(), &nearest);
  // The unit box centred at z = 3 starts half a unit earlier, at 2.5.
  EXPECT_NEAR(hit.distance, 2.5f, Tolerance);
  EXPECT_EQ(hit.GetGameObject()->GetComponentInParent<Marker>(), parent.GetComponent<Marker>());
  EXPECT_EQ(far.GetComponentInParent<Marker>(), nullptr);
}

// Two spheres stand on one ray. Whatever hides the near one must let the ray go on to the far one
// instead of ending the search.
TEST_F(PhysicsTest, LayerMaskInactiveObjectsDisabledCollidersAndTriggers) {
  GameObject& parent = Make("parent", Vector3::zero);
  GameObject& nearest = scene.CreateObject("nearest", &parent.GetTransform());
  nearest.GetTransform().SetPosition({0, 0, 3});
  nearest.SetLayer(8);
  auto& nearCollider = nearest.AddComponent<SphereCollider>(0.5f);
  GameObject& far = Make("far", {0, 0, 8});
  far.AddComponent<SphereCollider>(0.5f);
  const Ray ray({0, 0, 0}, Vector3::forward);

  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::uint32_t mask;
    GameObject* expected;
  };
  // Bit n of the mask admits layer n: 1 << 8 admits the near sphere, 1 << 0 the far one, which
  // keeps its default layer.
  const std::vector<Case> cases = {
      {"all layers", [] {}, Physics::AllLayers, &nearest},
      {"only layer 8", [] {}, 1u << 8, &nearest},
      {"only the default layer", [] {}, 1u << 0, &far},
      {"empty mask", [] {}, 0u, nullptr},
      {"trigger is hit", [&] { nearCollider.isTrigger = true; }, Physics::AllLayers, &nearest},
      {"disabled collider", [&] { nearCollider.SetEnabled(false); }, Physics::AllLayers, &far},
      {"inactive object", [&] { nearest.SetActive(false); }, Physics::AllLayers, &far},
      {"inactive parent", [&] { parent.SetActive(false); }, Physics::AllLayers, &far},
  };
  for (const Case& c : cases) {
    // The rows share the same objects, so all four switches go back before a row arranges its own.
    nearCollider.isTrigger = false;
    nearCollider.SetEnabled(true);
    nearest.SetActive(true);
    parent.SetActive(true);
    c.arrange();
    RaycastHit hit;
    const bool hits = Physics::Raycast(ray, hit, Inf, c.mask);
    EXPECT_EQ(hits, c.expected != nullptr) << c.name;
    // Holds for a miss too: with the empty mask, hit must report a null object.
    EXPECT_EQ(hit.GetGameObject(), c.expected) << c.name;
  }
}

TEST_F(PhysicsTest, RegistryIndicesStayWhileOthersComeAndGo) {
  GameObject& a = Make("a", Vector3::zero);
  GameObject& b = Make("b", Vector3::zero);
  GameObject& c = Make("c", Vector3::zero);
  Collider& ca = a.AddComponent<SphereCollider>();
  Collider& cb = b.AddComponent<BoxCollider>();
  Collider& cc = c.AddComponent<CapsuleCollider>();
  const int ia = ca.RegistryIndex(), ib = cb.RegistryIndex(), ic = cc.RegistryIndex();
  EXPECT_NE(ia, ib);
  EXPECT_NE(ib, ic);
  EXPECT_NE(ia, ic);
  EXPECT_EQ(ColliderRegistry::Find(ib), &cb);

  // Removes the middle collider, which leaves a gap between two live ones. Closing that gap by
  // moving entries would break the indices held for a and c.
  scene.DestroyImmediate(b);
  EXPECT_EQ(ColliderRegistry::Find(ib), nullptr);  // gone at once, before its memory is released
  scene.EndOfFrame();
  std::vector<Collider*> added;
  // Five additions exceed the one freed place, so the registry has to take in new entries beyond
  // any reuse, and still leave ia and ic alone.
  for (int i = 0; i < 5; ++i) added.push_back(&Make("new", Vector3::zero).AddComponent<SphereCollider>());
  a.SetActive(false);  // an inactive collider keeps its index

  EXPECT_EQ(ca.RegistryIndex(), ia);
  EXPECT_EQ(cc.RegistryIndex(), ic);
  EXPECT_EQ(ColliderRegistry::Find(ia), &ca);
  EXPECT_EQ(ColliderRegistry::Find(ic), &cc);
  for (Collider* n : added) EXPECT_EQ(ColliderRegistry::Find(n->RegistryIndex()), n);
  EXPECT_EQ(ColliderRegistry::Find(-1), nullptr);
  // Count() is one past the last index that may be in use, so both ends of the range are checked.
  EXPECT_EQ(ColliderRegistry::Find(ColliderRegistry::Count()), nullptr);
}

TEST_F(PhysicsTest, RigidbodyPoseIsTheWorldPoseOfItsObject) {
  // The parent is moved, turned and scaled so that local and world pose differ. A body that wrote
  // its pose as local values would not end up at (0, 0, 4).
  GameObject& parent = Make("parent", {1, 0, 0}, {0, 90, 0}, {2, 2, 2});
  GameObject& pin = scene.CreateObject("pin", &parent.GetTransform());
  auto& body = pin.AddComponent<Rigidbody>();
  auto& collider = pin.AddComponent<SphereCollider>(0.25f);
  body.SetPositionAndRotation({0, 0, 4}, Quaternion::identity);
  ExpectNear(pin.GetTransform().Position(), {0, 0, 4}, Tolerance, "world position");
  ExpectNear(body.Rotation() * Vector3::forward, Vector3::forward, Tolerance, "world rotation");
  // The collider follows at once.
  RaycastHit hit;
  // No frame runs between setting the pose and this cast, so the collider's place may not wait for
  // a later update.
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, Vector3::forward), hit));
  EXPECT_EQ(hit.collider, &collider);
  EXPECT_NEAR(hit.distance, 3.5f, Tolerance);  // radius 0.25 at lossy scale 2
}

}  // namespace
}  // namespace engine
