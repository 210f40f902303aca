/*
 * Checks poses, parenting, component lookup, lifecycle hooks, destruction and layer names through
 * the calls that game code would make. Each scene case builds its own Scene, changes it, and reads
 * the result back through getters, searches and Ref handles. Hook order is read from a vector of
 * strings that Recorder components append to; the vector is declared before the Scene, because
 * locals are destroyed in reverse order and a dying scene still runs OnDestroy. No frame advances
 * by itself: a case calls RunStarts, then RunUpdates or RunFixedUpdates, and EndOfFrame to carry
 * out a waiting Destroy.
 */
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Layers.h"
#include "support/VectorNear.h"

namespace engine {
namespace {

// Records its lifecycle calls into a shared log as "<name>.<hook>".
struct Recorder : Component {
  // Not owned. While it is null the hooks record nothing, so a default Recorder can serve as a
  // plain component to search for.
  std::vector<std::string>* log = nullptr;
  std::string tag;
  explicit Recorder(std::vector<std::string>* l = nullptr, std::string t = "r") : log(l), tag(std::move(t)) {}
  // The tag tells apart several recorders that share one log: tag "on" with hook "Awake" gives
  // "on.Awake".
  void Note(const char* what) {
    if (log) log->push_back(tag + "." + what);
  }
  void Awake() override { Note("Awake"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

// Carries a number so that a search can show which of several components it returned, not just
// that it found one.
struct Marker : Component {
  int value = 0;
  explicit Marker(int v = 0) : value(v) {}
};

TEST(SceneTest, WorldPoseComesThroughTheParentChain) {
  Scene scene;
  Transform& parent = scene.CreateObject("parent").GetTransform();
  parent.SetLocalPosition({1, 0, 0});
  parent.SetLocalRotation(Quaternion::Euler(0, 90, 0));
  parent.SetLocalScale({2, 2, 2});
  Transform& child = scene.CreateObject("child", &parent).GetTransform();
  child.SetLocalPosition({0, 0, 1});
  child.SetLocalRotation(Quaternion::Euler(0, 90, 0));

  ExpectNear(child.Position(), {3, 0, 0});          // (1,0,0) + yaw 90 of (0,0,2)
  // Forward is a direction: the parent's yaw of 90 and the child's own 90 add up, while position
  // and scale leave it alone.
  ExpectNear(child.Forward(), {0, 0, -1});          // yaw 180 in the world
  ExpectNear(child.LossyScale(), {2, 2, 2});
  // A round trip through position, rotation and scale; it fails if the inverse undoes them in the
  // wrong order.
  ExpectNear(child.InverseTransformPoint(child.TransformPoint({0.5f, -1, 2})), {0.5f, -1, 2});
  ExpectNear(child.LocalToWorldMatrix().MultiplyPoint3x4({0, 0, 1}), child.TransformPoint({0, 0, 1}));

  // World setters have to go back through the parent. With the parent at (1,0,0), yaw 90 and scale
  // 2, the local position that lands on (0,5,0) is (0,2.5,-0.5): doubled it is (0,5,-1), turned
  // (-1,5,0), moved (0,5,0).
  child.SetPosition({0, 5, 0});
  ExpectNear(child.Position(), {0, 5, 0});
  child.SetRotation(Quaternion::identity);
  ExpectNear(child.Forward(), {0, 0, 1});
}

TEST(SceneTest, WorldPoseFollowsEveryChangeUpTheChain) {
  Scene scene;
  Transform& a = scene.CreateObject("a").GetTransform();
  Transform& b = scene.CreateObject("b", &a).GetTransform();
  Transform& c = scene.CreateObject("c", &b).GetTransform();
  c.SetLocalPosition({0, 0, 1});
  ExpectNear(c.Position(), {0, 0, 1});  // read once: the pose is kept from here on
  // The steps build on each other, so their order matters. The first five change only a or b,
  // which means c has to notice a change above it. Its local (0,0,1) turns to (1,0,0) under b's
  // yaw of 90, giving (2,0,0) with a at x = 1; doubling a's scale then gives 1 + 2 = 3.
  const struct {
    const char* change;
    std::function<void()> apply;
    Vector3 expected;
  } steps[] = {
      {"grandparent moved", [&] { a.SetLocalPosition({1, 0, 0}); }, {1, 0, 1}},
      {"parent turned", [&] { b.SetLocalEulerAngles({0, 90, 0}); }, {2, 0, 0}},
      {"grandparent scaled", [&] { a.SetLocalScale({2, 2, 2}); }, {3, 0, 0}},
      {"parent set in the world", [&] { b.SetPosition({0, 5, 0}); }, {2, 5, 0}},
      {"parent's rotation set in the world", [&] { b.SetRotation(Quaternion::identity); }, {0, 5, 2}},
      {"moved out from under", [&] { c.SetParent(nullptr, false); }, {0, 0, 1}},
      {"put back", [&] { c.SetParent(&b, false); }, {0, 5, 2}},
  };
  for (const auto& step : steps) {
    step.apply();
    SCOPED_TRACE(step.change);
    ExpectNear(c.Position(), step.expected);
    // The matrix is checked apart from Position, since one could be up to date while the other is
    // stale. Its image of the origin is the object's own position.
    ExpectNear(c.LocalToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), step.expected);
  }
}

TEST(SceneTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
  Scene scene;
  Transform& a = scene.CreateObject("a").GetTransform();
  a.SetPosition({0, 0, 5});
  a.SetRotation(Quaternion::Euler(0, 180, 0));
  // The uneven scale and the half turn make the two modes give clearly different results.
  a.SetLocalScale({2, 1, 1});
  // A fresh b is made for each mode, so the second pass doesn't start from a pose the first has
  // changed.
  for (bool keepWorld : {true, false}) {
    Transform& b = scene.CreateObject("b").GetTransform();
    b.SetPosition({1, 2, 3});
    b.SetRotation(Quaternion::Euler(0, 30, 0));
    b.SetParent(&a, keepWorld);
    EXPECT_EQ(b.Parent(), &a);
    if (keepWorld) {
      ExpectNear(b.Position(), {1, 2, 3});
      ExpectNear(b.Forward(), Quaternion::Euler(0, 30, 0) * Vector3(0, 0, 1));
      ExpectNear(b.LossyScale(), {1, 1, 1});
    } else {
      ExpectNear(b.LocalPosition(), {1, 2, 3});
      // Kept as a local position, (1,2,3) is scaled to (2,2,3), turned to (-2,2,-3) and moved to
      // (-2,2,2) in the world.
      ExpectNear(b.Position(), a.TransformPoint({1, 2, 3}));
    }
  }
}

TEST(SceneTest, AnObjectCannotBecomeItsOwnDescendant) {
  Scene scene;
  LogCapture capture;
  Transform& a = scene.CreateObject("a").GetTransform();
  Transform& b = scene.CreateObject("b", &a).GetTransform();
  // Both refused cases: an object under itself, and an object under its own child. Each must leave
  // the parents as they were and log one error, hence the count of 2 below.
  b.SetParent(&b);
  a.SetParent(&b);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(b.Parent(), &a);
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);
}

TEST(SceneTest, ChildrenKeepSiblingOrder) {
  Scene scene;
  Transform& root = scene.CreateObject("root").GetTransform();
  for (const char* n : {"a", "b", "c"}) scene.CreateObject(n, &root);
  auto names = [&] {
    std::string s;
    for (int i = 0; i < root.ChildCount(); ++i) s += root.GetChild(i)->Name();
    return s;
  };
  EXPECT_EQ(names(), "abc");
  root.GetChild(0)->SetAsLastSibling();
  EXPECT_EQ(names(), "bca");
  // The index is the place after the move: taking a out of "bca" leaves "bc", and putting it in at
  // 1 gives "bac".
  root.Find("a")->SetSiblingIndex(1);
  EXPECT_EQ(names(), "bac");
  EXPECT_EQ(root.Find("c")->GetSiblingIndex(), 2);
  // With three children the last index is 2; one past it answers null instead of failing.
  EXPECT_EQ(root.GetChild(3), nullptr);
}

TEST(SceneTest, ActivityFollowsTheParent) {
  Scene scene;
  GameObject& parent = scene.CreateObject("parent");
  GameObject& child = scene.CreateObject("child", &parent.GetTransform());
  parent.SetActive(false);
  // ActiveSelf is the object's own flag and stays true under an inactive parent; ActiveInHierarchy
  // also takes the parent into account.
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  child.GetTransform().SetParent(nullptr);  // out from under the inactive parent
  EXPECT_TRUE(child.ActiveInHierarchy());
  child.GetTransform().SetParent(&parent.GetTransform());
  EXPECT_FALSE(child.ActiveInHierarchy());
  parent.SetActive(true);
  EXPECT_TRUE(child.ActiveInHierarchy());
}

TEST(SceneTest, ComponentSearchesVisitObjectsInTheirOrder) {
  Scene scene;
  GameObject& root = scene.CreateObject("root");
  GameObject& a = scene.CreateObject("a", &root.GetTransform());
  GameObject& a1 = scene.CreateObject("a1", &a.GetTransform());
  GameObject& b = scene.CreateObject("b", &root.GetTransform());
  a1.AddComponent<Marker>(1);
  b.AddComponent<Marker>(2);
  root.AddComponent<Recorder>();

  EXPECT_EQ(root.GetComponentInChildren<Marker>()->value, 1);  // depth first: a1 before b
  a.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Marker>()->value, 2);  // inactive branches passed over
  EXPECT_EQ(root.GetComponentInChildren<Marker>(true)->value, 1);
  EXPECT_EQ(b.GetComponentInParent<Marker>()->value, 2);  // itself first
  EXPECT_NE(b.GetComponentInParent<Recorder>(), nullptr);
  // The search goes only upward, so the markers below root don't count.
  EXPECT_EQ(root.GetComponentInParent<Marker>(), nullptr);

  std::vector<Marker*> all;
  root.GetComponentsInChildren(all, true);
  // Passing true brings in a1, which sits under the inactive a; b's marker is the other one.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(scene.FindObjectOfType<Marker>()->value, 2);  // a1 is inactive
  EXPECT_EQ(scene.Find("a1"), nullptr);
  EXPECT_EQ(scene.Find("b"), &b);
}

// Interfaces a component may carry besides Component, placed at different offsets in the classes
// below, so a lookup that answers from a remembered place must get each class's own place right.
struct Scored {
  virtual ~Scored() = default;
  virtual int Score() const = 0;
};
// Stands between Component and Scored in ScoredLast, and its string pushes the Scored part further
// into the object than it is in ScoredFirst.
struct Named {
  virtual ~Named() = default;
  std::string label = "named";
};
struct ScoredFirst : Component, Scored {
  int Score() const override { return 1; }
};
struct ScoredLast : Component, Named, Scored {
  int Score() const override { return 2; }
};
// Inherits the layout of ScoredLast but is a class of its own, so its score of 3 shows that the
// override is reached through the base.
struct ScoredLastMore final : ScoredLast {
  int Score() const override { return 3; }
};

TEST(SceneTest, LookupsByInterfaceFindEachClassItsOwnWayEveryTime) {
  Scene scene;
  GameObject& first = scene.CreateObject("first");
  GameObject& last = scene.CreateObject("last");
  GameObject& more = scene.CreateObject("more");
  GameObject& plain = scene.CreateObject("plain");
  first.AddComponent<ScoredFirst>();
  // The Marker is added first, so a lookup of Scored on this object has to pass over a component
  // that doesn't carry the interface.
  last.AddComponent<Marker>(4);
  last.AddComponent<ScoredLast>();
  more.AddComponent<ScoredLastMore>();
  plain.AddComponent<Marker>(5);

  for (int round = 0; round < 3; ++round) {  // the first round asks, the others remember
    SCOPED_TRACE(round);
    ASSERT_NE(first.GetComponent<Scored>(), nullptr);
    EXPECT_EQ(first.GetComponent<Scored>()->Score(), 1);
    // A miss has to be remembered per class too: ScoredFirst lacks Named although ScoredLast has
    // it.
    EXPECT_EQ(first.GetComponent<Named>(), nullptr);
    ASSERT_NE(last.GetComponent<Scored>(), nullptr);
    EXPECT_EQ(last.GetComponent<Scored>()->Score(), 2);
    // Compares the pointer itself, because a wrong offset wouldn't have to show in the score
    // alone.
    EXPECT_EQ(last.GetComponent<Scored>(), dynamic_cast<Scored*>(last.GetComponent<ScoredLast>()));
    EXPECT_EQ(last.GetComponent<Named>()->label, "named");
    EXPECT_EQ(last.GetComponent<Marker>()->value, 4);
    EXPECT_EQ(more.GetComponent<Scored>()->Score(), 3);
    EXPECT_EQ(more.GetComponent<ScoredLast>()->Score(), 3);  // a base class finds the derived one
    EXPECT_EQ(more.GetComponent<const Scored>()->Score(), 3);
    EXPECT_EQ(plain.GetComponent<Scored>(), nullptr);
    EXPECT_EQ(plain.GetComponent<Transform>(), &plain.GetTransform());
    EXPECT_EQ(plain.GetComponent<Component>(), &plain.GetTransform());  // the Transform comes first
  }
}

TEST(SceneTest, LifecycleHooksRunOnceInOrder) {
  std::vector<std::string> log;  // outlives the scene, whose end runs OnDestroy
  Scene scene;
  GameObject& on = scene.CreateObject("on");
  on.AddComponent<Recorder>(&log, "on");
  GameObject& off = scene.CreateObject("off");
  off.SetActive(false);
  off.AddComponent<Recorder>(&log, "off");
  EXPECT_EQ(log, std::vector<std::string>{"on.Awake"});  // the inactive one waits

  scene.RunStarts();
  scene.RunFixedUpdates();
  scene.RunUpdates();
  scene.RunUpdates();
  EXPECT_EQ(log, (std::vector<std::string>{"on.Awake", "on.Start", "on.FixedUpdate", "on.Update", "on.Update"}));

  log.clear();
  off.SetActive(true);
  // Disabling the component, not its object, is enough to keep it out of the updates, so the
  // expected log has no "on" entries.
  on.GetComponent<Recorder>()->SetEnabled(false);
  scene.RunStarts();
  scene.RunUpdates();
  EXPECT_EQ(log, (std::vector<std::string>{"off.Awake", "off.Start", "off.Update"}));

  log.clear();
  GameObject& never = scene.CreateObject("never");
  never.SetActive(false);
  never.AddComponent<Recorder>(&log, "never");
  scene.DestroyImmediate(never);
  scene.DestroyImmediate(off);
  EXPECT_EQ(log, std::vector<std::string>{"off.OnDestroy"});  // no OnDestroy without Awake
}

// What one component's Update or FixedUpdate does to the others shows in the same round: a
// later one made active again is called, a later one destroyed or put away is not, one added
// waits for the next round; components that do nothing on a step are not kept from it.
TEST(SceneTest, ChangesMadeDuringARoundShowInItAtOnce) {
  // Runs whatever the case puts into run, in the middle of a round. An empty std::function throws
  // when called, so run is given a lambda that does nothing before the first round.
  struct Changer : Component {
    std::function<void()> run;
    void Update() override { run(); }
    void FixedUpdate() override { run(); }
  };
  struct Quiet : Component {};  // neither Update nor FixedUpdate
  // Both hooks must keep the same rules, so the whole case is repeated with a new scene and log
  // for each.
  for (const std::string hook : {"Update", "FixedUpdate"}) {
    std::vector<std::string> log;
    Scene scene;
    auto round = [&] {
      scene.RunStarts();
      if (hook == "Update") {
        scene.RunUpdates();
      } else {
        scene.RunFixedUpdates();
      }
    };
    for (int i = 0; i < 3; ++i) scene.CreateObject("quiet").AddComponent<Quiet>();
    // Created ahead of the recorders, so its hook runs before theirs and its changes concern
    // components the round hasn't reached yet.
    Changer& changer = scene.CreateObject("first").AddComponent<Changer>();
    changer.run = [] {};
    GameObject& back = scene.CreateObject("back");
    back.AddComponent<Recorder>(&log, "back");
    GameObject& gone = scene.CreateObject("gone");
    Recorder& goner = gone.AddComponent<Recorder>(&log, "gone");
    GameObject& away = scene.CreateObject("away");
    away.AddComponent<Recorder>(&log, "away");
    // These rounds get the Start calls out of the way, so that later logs hold only what the
    // changes cause.
    round();
    round();
    back.SetActive(false);  // started, then put away (as the pools do)
    log.clear();
    round();
    EXPECT_EQ(log, (std::vector<std::string>{"gone." + hook, "away." + hook}));

    log.clear();
    changer.run = [&] {
      back.SetActive(true);
      away.SetActive(false);
      scene.DestroyImmediate(goner);
      scene.CreateObject("new").AddComponent<Recorder>(&log, "new");
      // Makes the changes happen once. It stands last because the assignment replaces the very
      // lambda that is running, along with its captures.
      changer.run = [] {};
    };
    round();
    // The first two entries are written while the changer runs, since DestroyImmediate and
    // AddComponent call their hooks at once. Then back is called again without a second Awake or
    // Start, while away and new are not called.
    EXPECT_EQ(log, (std::vector<std::string>{"gone.OnDestroy", "new.Awake", "back." + hook})) << hook;
    log.clear();
    round();
    EXPECT_EQ(log, (std::vector<std::string>{"new.Start", "back." + hook, "new." + hook})) << hook;

    // Only a destruction this time: the round goes on along its list.
    away.SetActive(true);
    // Takes in the return of away before the next check, leaving the destruction as the only
    // change in that round.
    round();
    log.clear();
    changer.run = [&] {
      scene.DestroyImmediate(*back.GetComponent<Recorder>());
      changer.run = [] {};
    };
    round();
    EXPECT_EQ(log, (std::vector<std::string>{"back.OnDestroy", "away." + hook, "new." + hook})) << hook;
  }
}

TEST(SceneTest, InstantiateWiresTheTreeBeforeAwake) {
  Scene scene;
  struct Wired : Component {
    Ref<Marker> part;
    // Tells three outcomes apart: -1 if Awake never ran, -2 if it ran before part was set, and
    // otherwise the marker's value.
    int seenInAwake = -1;
    void Awake() override { seenInAwake = part ? part->value : -2; }
  };
  const Template pin{"Pin", [](GameObject& root) {
                       root.GetTransform().SetPosition({0, 1, 0});
                       GameObject& head = CreateObject("Head", &root.GetTransform());
                       // The component is added before part is assigned. On an active object in a
                       // scene AddComponent runs Awake at once, so Instantiate has to hold Awake
                       // back until this function has finished.
                       auto& w = root.AddComponent<Wired>();
                       w.part = &head.AddComponent<Marker>(7);
                     }};
  GameObject& holder = scene.CreateObject("holder");
  holder.GetTransform().SetPosition({10, 0, 0});
  GameObject& copy = scene.Instantiate(pin, &holder.GetTransform());
  EXPECT_EQ(copy.Name(), "Pin(Clone)");
  EXPECT_EQ(copy.GetComponent<Wired>()->seenInAwake, 7);
  ExpectNear(copy.GetTransform().Position(), {0, 1, 0});  // the template's pose as world pose
  EXPECT_EQ(copy.GetTransform().Find("Head")->GetGameObject().GetComponent<Marker>()->value, 7);

  GameObject& local = scene.Instantiate(pin, &holder.GetTransform(), false);
  // With false the template's pose is taken as local: the holder's (10,0,0) plus (0,1,0).
  ExpectNear(local.GetTransform().Position(), {10, 1, 0});
}

TEST(SceneTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
  // Compared after the inner block has ended the scene, so an object that outlived it would show
  // as a higher count.
  const std::size_t before = Object::LiveCount();
  {
    std::vector<std::string> log;
    Scene scene;
    GameObject& parent = scene.CreateObject("parent");
    GameObject& child = scene.CreateObject("child", &parent.GetTransform());
    Ref<Recorder> childPart = &child.AddComponent<Recorder>(&log, "child");
    Ref<GameObject> parentRef = &parent;

    // Drops the "child.Awake" entry written when the recorder was added.
    log.clear();
    scene.Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    EXPECT_TRUE(log.empty());
    scene.EndOfFrame();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childPart);
    EXPECT_TRUE(childPart == nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"child.OnDestroy"});
    // A Ref to a destroyed object tests false and equals nullptr, yet going through it with ->
    // throws instead of touching the dead object.
    EXPECT_THROW(childPart->Note("x"), MissingReferenceError);
    EXPECT_EQ(scene.ObjectCount(), 0);
  }
  EXPECT_EQ(Object::LiveCount(), before);
}

TEST(SceneTest, DestroyImmediateMakesHandlesMissingAtOnce) {
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  Ref<Marker> marker = &o.AddComponent<Marker>(3);
  Ref<Recorder> recorder = &o.AddComponent<Recorder>();
  // Destroying one component leaves its object and the other components alive; destroying the
  // object further down takes the marker with it.
  scene.DestroyImmediate(*recorder);
  EXPECT_FALSE(recorder);
  EXPECT_TRUE(marker);
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  Ref<GameObject> ref = &o;
  scene.DestroyImmediate(o);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(marker);
  EXPECT_EQ(scene.FindObjectOfType<Marker>(), nullptr);
}

TEST(SceneTest, AComponentMayDestroyItselfInItsAwake) {
  Scene scene;
  struct Duplicate : Component {
    void Awake() override { DestroyImmediate(*this); }
  };
  GameObject& o = scene.CreateObject("hub");
  // Awake runs inside AddComponent, so the component is already destroyed when the reference comes
  // back. A Ref made from it afterwards must still report it as missing.
  Duplicate& d = o.AddComponent<Duplicate>();
  Ref<Duplicate> ref = &d;
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.GetComponent<Duplicate>(), nullptr);
  scene.EndOfFrame();  // memory is released here, not under the caller
}

TEST(SceneTest, AnExceptionInAHookIsLoggedAndTheOthersStillRun) {
  std::vector<std::string> log;
  Scene scene;
  LogCapture capture;
  struct Throws : Component {
    void Update() override { throw std::runtime_error("bad frame"); }
  };
  scene.CreateObject("a").AddComponent<Throws>();
  scene.CreateObject("b").AddComponent<Recorder>(&log, "b");
  scene.RunStarts();
  scene.RunUpdates();
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "bad frame"));
  // Object a comes before b, so the throw happens first. Had it ended the round, the last entry
  // would be "b.Start".
  EXPECT_EQ(log.back(), "b.Update");
}

TEST(SceneTest, LayersByName) {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("TethlinePoint"), 8);
  EXPECT_EQ(Layers::NameToLayer("TargetHole"), 9);
  EXPECT_EQ(Layers::NameToLayer("SpecialUI"), 10);
  EXPECT_EQ(Layers::NameToLayer("NoSuchLayer"), -1);
  EXPECT_EQ(Layers::LayerToName(9), "TargetHole");
  // An unknown name adds no bit, though NameToLayer gives -1 for it: layers 8 and 9 make 256 + 512
  // = 768.
  EXPECT_EQ(Layers::GetMask({"TethlinePoint", "TargetHole", "NoSuchLayer"}), (1u << 8) | (1u << 9));
  // "Default" already belongs to layer 0, so giving it to 11 is refused and reported by the return
  // value.
  EXPECT_FALSE(Layers::Define(11, "Default"));  // a name belongs to one layer
}

}  // namespace
}  // namespace engine
