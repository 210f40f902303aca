/*
 * Switches a pole between its normal and its touched look and keeps the contact flag in step with
 * it. Awake fetches the materials and Initialize the four colours, and both have to come before
 * the first repaint, which otherwise has no material to paint or no settings colour to give it.
 */
#include "game/Pole.h"

#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "tutorial/TutorialManager.h"

namespace tethline {

void Pole::Awake() {
  if (renderer) _material = renderer->GetMaterial();
  if (torusRenderer) _torusMaterial = torusRenderer->GetMaterial();
}

void Pole::Initialize() {
  const GameSettings& settings = *GameManager::Instance->settings;
  _normalColor = settings.defaultPoleColor;
  _normalTorusColor = settings.defaultPoleTorusColor;
  _wrappedColor = settings.collidedPoleColor;
  _wrappedTorusColor = settings.collidedPoleTorusColor;
}

void Pole::LevelGenerateInitialization(const LevelObjectInfo*) {
  GameManager& hub = *GameManager::Instance;
  if (TutorialManager::PlayerLevel() == Constants::StickTutorialLevel) hub.tutorialManager->StickStick = &GetGameObject();
}

// Either renderer may be absent; its material is then null and that part is skipped.
void Pole::Paint(const engine::Color& body, const engine::Color& ring) {
  if (_material) _material->color = body;
  if (_torusMaterial) _torusMaterial->color = ring;
}

void Pole::ResetPole() {
  _contacted = false;
  Paint(_normalColor, _normalTorusColor);
}

void Pole::SetContacted() {
  _contacted = true;
  Paint(_wrappedColor, _wrappedTorusColor);
}

void Pole::SetDeContacted() {
  _contacted = false;
  Paint(_normalColor, _normalTorusColor);
}

}  // namespace tethline
