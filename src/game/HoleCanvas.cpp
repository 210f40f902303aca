/*
 * Lays equal slices side by side to form the disc, and keeps the images and their colours in two
 * lists. SetTargetEffect pairs the lists by index to find the dark or normal colour of a slice.
 * SetCircleColors appends to both lists, so Reset has to come between two builds or the old slices
 * stay with the new ones.
 */
#include "game/HoleCanvas.h"

#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "level/ObjectPool.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace tethline {

void HoleCanvas::SetCircleColors(const std::vector<ColorType>& colors) {
  GameManager& hub = *GameManager::Instance;
  const int n = static_cast<int>(colors.size());
  for (int k = 0; k < n; ++k) {
    // Whole degrees: three colours give a step of 120 and a half of 60, so the slices are turned
    // to 120, 240 and 360. An empty list never enters the loop, so n is not zero here.
    const int step = 360 / n;
    const float half = static_cast<float>(step) * 0.5f;
    engine::GameObject* slice = hub.objectPool->SpawnFromPool(
        PoolTags::HoleCircleImage, {0, 0, 0}, engine::Quaternion::Euler(90, static_cast<float>(k * step + 180) - half, 0));
    if (slice == nullptr) continue;
    auto* image = slice->GetComponent<engine::Image>();
    slice->GetTransform().SetParent(&GetTransform(), true);
    slice->GetTransform().SetLocalPosition({0, 0, 0});
    const ColorType color = colors[static_cast<std::size_t>(k)];
    if (image != nullptr) {
      image->fillAmount = 1.0f / static_cast<float>(n);
      image->color = hub.settings->GetMaterial(color)->color;
      holeCircleImages.emplace_back(image);
    }
    _colorsType.push_back(color);
    slice->GetTransform().SetLocalScale({1, 1, 1});
  }
}

void HoleCanvas::SetTargetEffect(bool state) {
  GameSettings& settings = *GameManager::Instance->settings;
  for (std::size_t i = 0; i < holeCircleImages.size() && i < _colorsType.size(); ++i) {
    if (!holeCircleImages[i]) continue;
    const ColorType c = _colorsType[i];
    holeCircleImages[i]->color = (state ? settings.GetDarkMaterial(c) : settings.GetMaterial(c))->color;
  }
}

void HoleCanvas::Reset() {
  ObjectPool& pool = *GameManager::Instance->objectPool;
  for (const auto& image : holeCircleImages) {
    if (image) pool.DestroyToPool(PoolTags::HoleCircleImage, image->GetGameObject());
  }
  holeCircleImages.clear();
  _colorsType.clear();
}

}  // namespace tethline
