// Tethline: the program a player starts, the front end (src/app) joined to the game. The front
// end runs the engine with the game scene in a window, or headless for scripted runs and
// screenshots; `--editor LEVEL` opens the level editor scene on a level file instead, from which
// play hands the level to the game scene.
#include "app/App.h"
#include "program/TethlineGame.h"

int main(int argc, char** argv) { return engine::App::Main(argc, argv, engine::TethlineGame()); }
