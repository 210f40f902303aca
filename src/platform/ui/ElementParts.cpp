/*
 * Caches an object's interface components and checks that cache on every call to Of, partly
 * against a generation number shared by all instances. Raising the number makes every cache stale
 * at once, and each refills at its next use.
 */
#include "platform/ui/ElementParts.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {
namespace {

std::uint64_t g_generation = 1;

// The kept component, or false when it was there and has been destroyed since.
template <class T, class Out>
bool Still(const Ref<T>& ref, Out*& out) {
  out = ref.Get();
  // Index 0 means the lookup found no such component, which is an answer worth keeping; only a
  // filled reference that now gives null forces a new search.
  return out != nullptr || ref.Id().index == 0;
}

}  // namespace

void ElementParts::InterfaceChanged() { ++g_generation; }

const ElementParts::Found& ElementParts::Of(const GameObject& object) {
  if (_object == &object && _generation == g_generation && _count == object.ComponentCount()) {
    Found f;
    if (Still(_rect, f.rect) && Still(_canvas, f.canvas) && Still(_graphic, f.graphic) && Still(_group, f.group)) {
      _found = f;
      return _found;
    }
  }
  _object = &object;
  _generation = g_generation;
  _count = object.ComponentCount();
  _rect = object.GetComponent<RectTransform>();
  _canvas = object.GetComponent<Canvas>();
  _graphic = object.GetComponent<Graphic>();
  _group = object.GetComponent<CanvasGroup>();
  _found = {_rect.Get(), _canvas.Get(), _graphic.Get(), _group.Get()};
  return _found;
}

}  // namespace engine
