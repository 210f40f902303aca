// Objects found by a path of names: the first name anywhere in the scene among active objects,
// each further name a direct child, hidden or not.
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace engine {
namespace {

// An inactive root "Canvas" made first, then Canvas/{Panel/{Button, Hidden (inactive)/Inner}, Canvas}.
class FindByPathTest : public ::testing::Test {
 protected:
  FindByPathTest() {
    scene.CreateObject("Canvas").SetActive(false);
    canvas = &scene.CreateObject("Canvas");
    GameObject& panel = scene.CreateObject("Panel", &canvas->GetTransform());
    button = &scene.CreateObject("Button", &panel.GetTransform());
    GameObject& hidden = scene.CreateObject("Hidden", &panel.GetTransform());
    inner = &scene.CreateObject("Inner", &hidden.GetTransform());
    hidden.SetActive(false);
    twin = &scene.CreateObject("Canvas", &canvas->GetTransform());
  }

  Scene scene;
  GameObject* canvas = nullptr;
  GameObject* button = nullptr;
  GameObject* inner = nullptr;
  GameObject* twin = nullptr;
};

TEST_F(FindByPathTest, EachNameIsAChildOfTheOneBefore) {
  EXPECT_EQ(scene.FindByPath("Canvas/Panel/Button"), button);
  EXPECT_EQ(scene.FindByPath("Canvas/Canvas"), twin);
  EXPECT_EQ(scene.FindByPath("Panel/Button"), button) << "the first name is found anywhere, as Find finds it";
}

TEST_F(FindByPathTest, HiddenObjectsBelowTheFirstAreFound) {
  EXPECT_EQ(scene.FindByPath("Canvas/Panel/Hidden/Inner"), inner);
  EXPECT_EQ(scene.FindByPath("Inner"), nullptr) << "the first name only among active objects";
}

TEST_F(FindByPathTest, APathWithoutASlashIsTheObjectOfThatName) {
  EXPECT_EQ(scene.FindByPath("Canvas"), canvas) << "the active one made first, not a child of the same name";
  EXPECT_EQ(scene.FindByPath("Button"), button);
}

TEST_F(FindByPathTest, AMissingNameOnTheWayFindsNothing) {
  for (const char* path : {"Nowhere", "Canvas/Nowhere", "Canvas/Panel/Nowhere", "Canvas/Button", "Canvas/Panel/Button/",
                           "/Canvas", "Canvas//Panel", ""}) {
    EXPECT_EQ(scene.FindByPath(path), nullptr) << '"' << path << '"';
  }
}

}  // namespace
}  // namespace engine
