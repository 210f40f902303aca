#pragma once
// The interface components of one object (rect, canvas, graphic, canvas group), looked up once
// and kept while nothing has changed, so the canvas's walks and layout reads do not search every
// object's components every frame. A lookup is redone when the object is another one, when its
// component count changed, when a kept component has been destroyed, or when any interface
// component anywhere woke or went (InterfaceChanged, called by those components).
//
//   Of(object)           the parts of object, fresh
//   InterfaceChanged()   makes every kept lookup stale

#include <cstdint>

#include "platform/core/Object.h"

namespace engine {

class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class RectTransform;

class ElementParts {
 public:
  struct Found {
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    const Graphic* graphic = nullptr;
    const CanvasGroup* group = nullptr;
  };

  const Found& Of(const GameObject& object);
  static void InterfaceChanged();

 private:
  const GameObject* _object = nullptr;
  Ref<RectTransform> _rect;
  Ref<Canvas> _canvas;
  Ref<Graphic> _graphic;
  Ref<CanvasGroup> _group;
  int _count = -1;
  std::uint64_t _generation = 0;
  Found _found;
};

}  // namespace engine
