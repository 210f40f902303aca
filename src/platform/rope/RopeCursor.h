#pragma once
// Pays a rope out or reels it in at its start: a rest-length change that adds particles at the
// rope's start from its reserve, or takes them away, so the spacing stays near the rope's
// spacing at any length. Rope paid out stays at the start until the rope is pulled (the first
// segment may lie slack); rope reeled in is drawn in at once. Put it beside the RopeActor (it
// finds the actor on its own object unless told another).
//
//   rope                     the rope it changes
//   ChangeLength(restLength) the rope's new rest length, clamped to [spacing, maxLength]

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {

class RopeActor;

class RopeCursor final : public Component {
 public:
  Ref<RopeActor> rope;

  void ChangeLength(float restLength);
};

}  // namespace engine
