#pragma once
// The game scene (build index 1): what an editor would hold for it, in code. The data assets
// (settings with the colour tables, the level catalogue), the templates of the nine pool kinds,
// the camera over the board, the managers wired to the hub and the panels.
//
//   RegisterGameScene(engine)   registers the scene under its build index
//   BuildGameScene(scene)       builds it into a scene (the engine's loader calls this)
//   GameSceneLayout             the board and camera numbers level files and tools rely on

#include "platform/math/Vector3.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace tethline {

inline constexpr int GameSceneBuildIndex = 1;

// The board is the XZ plane; this is the area every level keeps its objects in, sized so that it
// fits a portrait 9:16 screen with room for the panels above and below it.
struct GameSceneLayout {
  static constexpr float BoardHalfWidth = 3.4f;   // x from -3.4 to 3.4
  static constexpr float BoardNear = -5.6f;       // z of the edge near the player (bottom of the screen)
  static constexpr float BoardFar = 5.6f;         // z of the far edge (top of the screen)
  static constexpr engine::Vector3 CameraPosition{0.0f, 15.5f, -2.9f};
  static constexpr float CameraPitch = 80.0f;     // degrees below the horizon
  static constexpr float CameraFieldOfView = 52.0f;
};

void RegisterGameScene(engine::Engine& engine);
void BuildGameScene(engine::Scene& scene);

}  // namespace tethline
