#pragma once
// What the tethline program plugs into the front end: the game scene to start with, scripted
// runs and the level editor. The program's main and the tests that run it in process share it.
//
//   TethlineGame()   the game as `tethline` runs it

#include "app/App.h"

namespace engine {

App::Game TethlineGame();

}  // namespace engine
