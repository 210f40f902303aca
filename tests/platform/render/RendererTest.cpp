/*
 * Checks how a renderer picks its material, its render layer and its place in the walk over
 * visible renderers. Each test builds objects in the active scene of its own engine, changes them
 * through the renderer or its object, and reads the result back from the renderer or from the
 * names the walk yields. The material tests turn on one split: a renderer draws the shared
 * material until it is asked for its own, and from then on draws a private copy. The walk tests
 * compare whole name lists, so order counts as much as membership.
 */
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Layers.h"

namespace engine {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  // Each call makes a new object, so calling twice with one name gives two renderers. Without a
  // parent the object stands at the top of the scene that is active at that moment.
  Renderer& Make(const std::string& name, std::shared_ptr<Material> material = nullptr, Transform* parent = nullptr) {
    return engine.ActiveScene().CreateObject(name, parent).AddComponent<Renderer>(MeshKind::Box, std::move(material));
  }
  // Names of the objects ForEachVisible walks, in its order.
  static std::vector<std::string> Visible() {
    std::vector<std::string> names;
    Renderer::ForEachVisible([&names](const Renderer& r) { names.push_back(r.Name()); });
    return names;
  }

  Engine engine;
  const std::shared_ptr<Material> blue = Material::Create("Blue", Color::blue);
};

TEST_F(RendererTest, TheInstanceIsCopiedOnceAndIsIndependentOfTheSharedMaterial) {
  Renderer& own = Make("own", blue);
  Renderer& other = Make("other", blue);
  // Has to come before GetMaterial, since that call is what makes the instance.
  EXPECT_FALSE(own.HasMaterialInstance());

  const std::shared_ptr<Material> instance = own.GetMaterial();
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(instance, blue);
  EXPECT_EQ(instance->name, "Blue (Instance)");
  EXPECT_EQ(instance->color, Color::blue);
  EXPECT_EQ(own.GetMaterial(), instance);  // once: later calls give the same instance
  EXPECT_EQ(own.SharedMaterial(), instance);  // and it is what is drawn

  instance->color = Color::red;
  // The colour goes into the instance that already exists, so the pointer taken above sees green,
  // not red.
  own.SetColor(Color::green);
  EXPECT_EQ(instance->color, Color::green);
  EXPECT_EQ(blue->color, Color::blue);
  EXPECT_EQ(other.GetColor(), Color::blue);
  EXPECT_EQ(other.SharedMaterial(), blue);

  blue->color = Color::yellow;  // the shared material no longer reaches the instance
  EXPECT_EQ(own.GetColor(), Color::green);
}

TEST_F(RendererTest, EditsOfASharedMaterialReachTheRenderersWithoutAnInstance) {
  Renderer& a = Make("a", blue);
  Renderer& b = Make("b", blue);
  Renderer& c = Make("c", blue);
  // Called only for its effect: c splits off its copy while the material is still blue, so the
  // edits below miss it.
  c.GetMaterial();
  blue->color = Color::magenta;
  blue->name = "Violet";
  EXPECT_EQ(a.GetColor(), Color::magenta);
  EXPECT_EQ(b.SharedMaterial()->name, "Violet");
  EXPECT_EQ(c.GetColor(), Color::blue);
  // Recolouring one renderer makes its own instance and leaves the others alone.
  a.SetColor(Color::cyan);
  EXPECT_TRUE(a.HasMaterialInstance());
  EXPECT_EQ(blue->color, Color::magenta);
  EXPECT_EQ(b.GetColor(), Color::magenta);
}

TEST_F(RendererTest, SettingAMaterialDropsTheInstance) {
  const std::shared_ptr<Material> green = Material::Create("Green", Color::green);
  const std::function<void(Renderer&, std::shared_ptr<Material>)> setters[] = {
      [](Renderer& r, std::shared_ptr<Material> m) { r.SetSharedMaterial(std::move(m)); },
      [](Renderer& r, std::shared_ptr<Material> m) { r.SetMaterial(std::move(m)); },
  };
  for (const auto& set : setters) {
    Renderer& r = Make("r", blue);
    // Holding the old instance keeps its memory in use, so the new one cannot land on the same
    // address and the inequality below means something.
    const std::shared_ptr<Material> oldInstance = r.GetMaterial();
    // Red marks the old instance: a new one copied from it instead of from the green material
    // would show.
    oldInstance->color = Color::red;

    set(r, green);
    EXPECT_EQ(r.SharedMaterial(), green);
    EXPECT_FALSE(r.HasMaterialInstance());
    const std::shared_ptr<Material> newInstance = r.GetMaterial();
    EXPECT_NE(newInstance, green);
    EXPECT_NE(newInstance, oldInstance);
    EXPECT_EQ(newInstance->name, "Green (Instance)");
    EXPECT_EQ(newInstance->color, Color::green);

    set(r, newInstance);  // handing back its own instance keeps it
    EXPECT_EQ(r.GetMaterial(), newInstance);

    set(r, nullptr);  // nothing drawn; a later instance starts from a white default
    EXPECT_EQ(r.SharedMaterial(), nullptr);
    EXPECT_EQ(r.GetColor(), Color::white);
    EXPECT_EQ(r.GetMaterial()->name, "Default-Material (Instance)");
    EXPECT_EQ(r.GetMaterial()->color, Color::white);
  }
}

TEST_F(RendererTest, TheRenderLayerFollowsTheObjectUnlessSet) {
  Renderer& pin = Make("pin");
  GameObject& object = pin.GetGameObject();
  EXPECT_TRUE(pin.FollowsObjectLayer());
  EXPECT_EQ(pin.RenderLayer(), Layers::NameToLayer("Default"));
  object.SetLayer(Layers::NameToLayer("TethlinePoint"));
  EXPECT_EQ(pin.RenderLayer(), Layers::NameToLayer("TethlinePoint"));

  // A buried pin: drawn on SpecialUI while its object stays where the game puts it.
  pin.SetRenderLayer("SpecialUI");
  // The object's layer changes after the renderer's own was set, which shows that the set layer
  // wins.
  object.SetLayer(Layers::NameToLayer("Default"));
  EXPECT_FALSE(pin.FollowsObjectLayer());
  EXPECT_EQ(pin.RenderLayer(), Layers::NameToLayer("SpecialUI"));
  pin.SetRenderLayer(4);
  EXPECT_EQ(pin.RenderLayer(), 4);

  {
    // An unknown name and the numbers on either side of 0 to 31 each give one warning, three in
    // all, and leave layer 4 in place.
    LogCapture capture;
    pin.SetRenderLayer("NoSuchLayer");
    pin.SetRenderLayer(32);
    pin.SetRenderLayer(-1);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "NoSuchLayer"));
  }
  EXPECT_EQ(pin.RenderLayer(), 4);

  pin.FollowObjectLayer();
  // Moved after following resumes, so the answer must come from the object and not from the 4 set
  // earlier.
  object.SetLayer(Layers::NameToLayer("TargetHole"));
  EXPECT_TRUE(pin.FollowsObjectLayer());
  EXPECT_EQ(pin.RenderLayer(), Layers::NameToLayer("TargetHole"));
}

TEST_F(RendererTest, VisibilityFollowsTheObjectsActivityAndTheEnabledSwitch) {
  struct Case {
    bool parentActive, selfActive, enabled, visible;
  };
  // Visible takes all three switches. In the fourth row the child is active and enabled, yet its
  // inactive parent hides it.
  const Case cases[] = {{true, true, true, true},   {true, true, false, false}, {true, false, true, false},
                        {false, true, true, false}, {false, false, true, false}};
  for (const Case& c : cases) {
    GameObject& parent = engine.ActiveScene().CreateObject("parent");
    Renderer& r = Make("child", blue, &parent.GetTransform());
    parent.SetActive(c.parentActive);
    r.GetGameObject().SetActive(c.selfActive);
    r.SetEnabled(c.enabled);
    EXPECT_EQ(r.IsVisible(), c.visible) << c.parentActive << c.selfActive << c.enabled;
    EXPECT_EQ(Visible().size(), c.visible ? 1u : 0u) << c.parentActive << c.selfActive << c.enabled;
    // Takes the child along with the parent. Left alive, the visible child of the first row would
    // make the second row count 1 instead of 0.
    DestroyImmediate(parent);
  }
}

TEST_F(RendererTest, TheWalkGoesInCreationOrderOverVisibleRenderersOnly) {
  GameObject& later = engine.ActiveScene().CreateObject("late");
  // Switched off before the renderer is added, so the renderer is made before "a" but becomes
  // active after "b". The last check puts it first: the order is that of making, not of waking.
  later.SetActive(false);
  later.AddComponent<Renderer>(MeshKind::Sphere);  // made first, wakes last
  Make("a");
  Renderer& hidden = Make("hidden");
  Make("b");
  hidden.SetEnabled(false);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"a", "b"}));
  later.SetActive(true);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"late", "a", "b"}));
}

TEST_F(RendererTest, DestroyedRenderersLeaveTheWalk) {
  std::vector<Renderer*> made;
  // The pointers are indexed by name, made[1] being r1, and one must not be used once its renderer
  // is gone.
  for (const char* name : {"r0", "r1", "r2", "r3", "r4"}) made.push_back(&Make(name));
  DestroyImmediate(made[1]->GetGameObject());
  EXPECT_EQ(Visible(), (std::vector<std::string>{"r0", "r2", "r3", "r4"}));
  engine.RunFrame();  // memory released
  // Made after r1 has gone, r5 must still come last in the walk and not take over r1's place.
  Make("r5");
  Destroy(made[3]->GetGameObject());  // at the end of the frame
  // r0, r2, r3, r4 and r5: Destroy waits for the end of the frame, so r3 is still walked here.
  EXPECT_EQ(Visible().size(), 5u);
  engine.RunFrame();
  DestroyImmediate(*made[4]);  // the component only
  EXPECT_EQ(Visible(), (std::vector<std::string>{"r0", "r2", "r5"}));

  // A walk may destroy and make renderers as it goes.
  std::vector<std::string> walked;
  // While r0 is visited, r2 is destroyed before its turn and is skipped, and r6 joins at the end
  // and is reached in the same walk. That gives r0, r5, r6.
  Renderer::ForEachVisible([&](const Renderer& r) {
    walked.push_back(r.Name());
    if (r.Name() == "r0") {
      DestroyImmediate(made[2]->GetGameObject());
      Make("r6");
    }
  });
  EXPECT_EQ(walked, (std::vector<std::string>{"r0", "r5", "r6"}));
  EXPECT_EQ(Visible(), (std::vector<std::string>{"r0", "r5", "r6"}));
}

TEST_F(RendererTest, OnlyTheActiveScenesRenderersAreWalked) {
  Make("main");
  {
    Scene other("Other");  // made last: the active scene while it lives
    other.CreateObject("elsewhere").AddComponent<Renderer>();
    EXPECT_EQ(Visible(), (std::vector<std::string>{"elsewhere"}));
  }
  // The other scene ended with its block, so the first scene is active again and its renderer is
  // back in the walk.
  EXPECT_EQ(Visible(), (std::vector<std::string>{"main"}));
}

}  // namespace
}  // namespace engine
