// Tethline: the program a player starts. The front end (src/app) runs the engine with the game
// scene in a window, or headless for scripted runs and screenshots; `--editor LEVEL` opens the
// level editor scene on a level file instead, from which play hands the level to the game scene.
#include "app/App.h"
#include "app/ScriptPlayer.h"
#include "platform/loop/Engine.h"
#include "scenes/EditorScene.h"
#include "scenes/GameScene.h"

int main(int argc, char** argv) {
  engine::App::Game game;
  game.scenes = [](engine::Engine& engine) {
    tethline::RegisterGameScene(engine);
    engine.LoadScene(tethline::GameSceneBuildIndex);
  };
  game.scripts = engine::ScriptPlayer::Loader();
  game.editor = tethline::EditorProgram;
  return engine::App::Main(argc, argv, game);
}
