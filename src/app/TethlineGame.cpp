/*
 * Fills an App::Game with its hooks: a scene starter that registers the game scene before loading
 * it, the script loader and the editor.
 */
#include "app/TethlineGame.h"

#include "app/ScriptPlayer.h"
#include "platform/loop/Engine.h"
#include "scenes/EditorScene.h"
#include "scenes/GameScene.h"

namespace engine {

App::Game TethlineGame() {
  App::Game game;
  game.scenes = [](Engine& engine) {
    tethline::RegisterGameScene(engine);
    engine.LoadScene(tethline::GameSceneBuildIndex);
  };
  game.scripts = ScriptPlayer::Loader();
  game.editor = tethline::EditorProgram;
  return game;
}

}  // namespace engine
