// Tethline: the program a player starts. The front end (src/app) runs the engine with the game
// scene in a window, or headless for scripted runs and screenshots.
#include "app/App.h"
#include "app/ScriptPlayer.h"
#include "platform/loop/Engine.h"
#include "scenes/GameScene.h"

int main(int argc, char** argv) {
  engine::App::Game game;
  game.scenes = [](engine::Engine& engine) {
    tethline::RegisterGameScene(engine);
    engine.LoadScene(tethline::GameSceneBuildIndex);
  };
  game.scripts = engine::ScriptPlayer::Loader();
  return engine::App::Main(argc, argv, game);
}
