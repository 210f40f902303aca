// The start screen over every shipped level, as a player first sees each one: its "LEVEL n" title
// stands clear of every piece of the board behind the veil, poles' tops and resting ropes
// included, so the title never reads as part of the puzzle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "level/Levels.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"
#include "platform/rope/RopeActor.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "support/GameWorld.h"
#include "support/UiFinger.h"

namespace tethline {
namespace {

using engine::Rect;
using engine::Vector3;

// The corners of a unit mesh's box (MeshKind.h gives the sizes).
std::array<Vector3, 8> UnitBox(engine::MeshKind mesh) {
  Vector3 half{0.5f, 0.5f, 0.5f};
  switch (mesh) {
    case engine::MeshKind::Cylinder:
    case engine::MeshKind::Capsule: half = {0.5f, 1.0f, 0.5f}; break;
    case engine::MeshKind::Torus: half = {0.6f, 0.1f, 0.6f}; break;
    case engine::MeshKind::Disc: half = {0.5f, 0.0f, 0.5f}; break;
    default: break;
  }
  std::array<Vector3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    corners[static_cast<std::size_t>(i)] = {i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
  }
  return corners;
}

struct Box {
  std::string what;
  Rect rect;
};

// Where every piece of the board lies on the screen: the box round its projected mesh, or round
// its rope's particles and their thickness.
std::vector<Box> PiecesOnScreen() {
  const engine::Camera& camera = *engine::Camera::Main();
  std::vector<Box> boxes;
  engine::Renderer::ForEachVisible([&](const engine::Renderer& renderer) {
    float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
    auto add = [&](Vector3 world) {
      const Vector3 s = camera.WorldToScreenPoint(world);
      low[0] = std::min(low[0], s.x), low[1] = std::min(low[1], s.y);
      high[0] = std::max(high[0], s.x), high[1] = std::max(high[1], s.y);
    };
    if (renderer.mesh == engine::MeshKind::RopeTube) {
      const auto* rope = renderer.GetGameObject().GetComponent<engine::RopeActor>();
      if (rope == nullptr) return;
      for (const engine::Vector4& p : rope->Positions()) {
        for (const Vector3& corner : UnitBox(engine::MeshKind::Sphere)) add(Vector3{p.x, p.y, p.z} + corner * (2 * rope->radius));
      }
    } else {
      const engine::Matrix4x4 toWorld = renderer.GetTransform().LocalToWorldMatrix();
      for (const Vector3& corner : UnitBox(renderer.mesh)) add(toWorld.MultiplyPoint3x4(corner));
    }
    if (low[0] > high[0]) return;
    boxes.push_back({renderer.GetGameObject().Name(), Rect{low[0], low[1], high[0] - low[0], high[1] - low[1]}});
  });
  return boxes;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(StartScreenTest, TheLevelTitleStandsClearOfEveryPieceOfEveryShippedLevel) {
  engine::LogCapture quiet;
  std::vector<std::string> shipped;  // read before a world's fixture moves the asset folder
  for (std::string_view name : Levels::CatalogueNames) {
    const std::optional<std::string> text = engine::Resources::LoadText("Levels/" + std::string(name));
    ASSERT_TRUE(text.has_value()) << "level file " << name;
    shipped.push_back(*text);
  }
  for (std::size_t level = 0; level < shipped.size(); ++level) {
    testing::GameWorldOptions options;
    options.levels = shipped;
    options.savedLevel = static_cast<int>(level);
    testing::GameWorld world(options);
    world.Frames(10);  // the start screen is in, the resting ropes have settled
    const auto& title = testing::Ui<engine::Text>("Canvas/StartUI/LevelTitle");
    ASSERT_EQ(title.text, "LEVEL " + std::to_string(level + 1));
    const Rect titleRect = testing::UiObject("Canvas/StartUI/LevelTitle").GetComponent<engine::RectTransform>()->ScreenRect();
    const std::vector<Box> pieces = PiecesOnScreen();
    EXPECT_GE(pieces.size(), 3u) << "level " << level + 1 << ": the board is built";
    for (const Box& piece : pieces) {
      EXPECT_FALSE(Overlap(titleRect, piece.rect))
          << "level " << level + 1 << ": the title overlaps " << piece.what << " at (" << piece.rect.x << ", "
          << piece.rect.y << ") " << piece.rect.width << " x " << piece.rect.height;
    }
  }
}

}  // namespace
}  // namespace tethline
