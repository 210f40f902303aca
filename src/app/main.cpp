// Tethline: the program a player starts. The front end (src/app) runs the engine with the game
// scene in a window, or headless for scripted runs and screenshots; `--editor LEVEL` opens the
// level editor scene on a level file instead, from which play hands the level to the game scene.
#include "app/App.h"
#include "app/TethlineGame.h"

int main(int argc, char** argv) { return engine::App::Main(argc, argv, engine::TethlineGame()); }
