#include "scenes/GameInterface.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "ui/EndUI.h"
#include "ui/InGameUI.h"
#include "ui/SettingsUI.h"
#include "ui/StartUI.h"

namespace tethline {

InterfacePanels BuildGameInterface(engine::Transform& overlayCanvas) {
  auto panel = [&overlayCanvas](const char* name) -> engine::GameObject& {
    engine::GameObject& object = engine::CreateObject(name, &overlayCanvas);
    object.AddComponent<engine::RectTransform>().SetAnchors({0, 0}, {1, 1});
    return object;
  };
  InterfacePanels panels;
  panels.startUI = &panel("StartUI").AddComponent<StartUI>();
  panels.inGameUI = &panel("InGameUI").AddComponent<InGameUI>();
  panels.endUI = &panel("EndUI").AddComponent<EndUI>();
  panels.settingsUI = &panel("SettingsUI").AddComponent<SettingsUI>();
  return panels;
}

}  // namespace tethline
