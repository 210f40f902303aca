#pragma once
// The templates of the nine pool kinds: how a rope, a hole, a pole, an obstacle, a free rope, a
// slice image, a level root and a count text are built. The game scene's pool and the editor
// scene's previews copy the same templates, so what the editor shows is what the game builds.
// Every template holds on to the materials it draws with, so a copy of one stands on its own.
//
//   MakeSceneTemplates()     all nine, in PoolTags order (TethlinePoint, value 1, first), each
//                            named after its kind ("SourceHole"); the pool indexes them by tag - 1
//   LevelObjectTemplates()   the five a level record can name (TargetHole, Pole, Obstacle,
//                            SourceHole, FreeTethline), in PoolTags order

#include <vector>

#include "platform/scene/Scene.h"

namespace tethline {

std::vector<engine::Template> MakeSceneTemplates();
std::vector<engine::Template> LevelObjectTemplates();

}  // namespace tethline
