#pragma once
// What the tethline program plugs into the front end: the game scene to start with, scripted
// runs and the buttons they tap, the level editor, and how haptics feel on a game controller.
// The program's main, the tests that run it in process and the benchmarks share it.
//
//   TethlineGame()   the game as `tethline` runs it

#include "app/App.h"

namespace engine {

App::Game TethlineGame();

}  // namespace engine
