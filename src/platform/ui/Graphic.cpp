/*
 * Applies the canvas groups' alpha to a graphic's colour, and makes kept component lookups stale
 * when a graphic wakes or goes.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ElementParts.h"

namespace engine {

void Graphic::Awake() { ElementParts::InterfaceChanged(); }
void Graphic::OnDestroy() { ElementParts::InterfaceChanged(); }

Color Graphic::EffectiveColor() const {
  Color c = color;
  c.a *= CanvasGroup::At(GetGameObject()).alpha;
  return c;
}

}  // namespace engine
