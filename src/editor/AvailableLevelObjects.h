#pragma once
// The editor scene's list of templates that level records may name by `prefabName`. Names must be
// unique; a template named after a pool kind ("SourceHole") lets a new record derive its tag.

#include <vector>

#include "platform/scene/Scene.h"

namespace tethline {

struct AvailableLevelObjects {
  std::vector<engine::Template> availableObjects;
};

}  // namespace tethline
