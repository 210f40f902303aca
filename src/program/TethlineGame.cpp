/*
 * Builds the App::Game that joins the front end to tethline: callbacks for scenes, editor and
 * rumble, the script loader's result and a copied list of named buttons.
 */
#include "program/TethlineGame.h"

#include "app/ScriptPlayer.h"
#include "platform/loop/Engine.h"
#include "effects/HapticRumble.h"
#include "scenes/EditorScene.h"
#include "scenes/GameInterface.h"
#include "scenes/GameScene.h"

namespace engine {

App::Game TethlineGame() {
  App::Game game;
  game.scenes = [](Engine& engine) {
    // Registration comes first, since the load names the scene only by its build index.
    tethline::RegisterGameScene(engine);
    engine.LoadScene(tethline::GameSceneBuildIndex);
  };
  game.scripts = ScriptPlayer::Loader();
  game.editor = tethline::EditorProgram;
  for (const tethline::NamedButton& button : tethline::NamedButtons()) {
    game.buttons.push_back({std::string(button.name), std::string(button.path)});
  }
  game.rumble = &tethline::HapticRumble::Pulses;
  return game;
}

}  // namespace engine
