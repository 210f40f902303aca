#pragma once
// The game scene's screen interface: the panels on the overlay canvas, laid out for a portrait
// phone screen (canvas pixels with anchors, so the layout holds at any size).

#include "platform/core/Object.h"

namespace engine {
class Transform;
}

namespace tethline {

class StartUI;
class InGameUI;
class EndUI;
class SettingsUI;

struct InterfacePanels {
  engine::Ref<StartUI> startUI;
  engine::Ref<InGameUI> inGameUI;
  engine::Ref<EndUI> endUI;
  engine::Ref<SettingsUI> settingsUI;
};

// Builds every panel under the overlay canvas (a screen-space Canvas) and wires their parts.
InterfacePanels BuildGameInterface(engine::Transform& overlayCanvas);

}  // namespace tethline
