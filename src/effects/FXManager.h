#pragma once
// The win confetti: plays the level-complete particle effect on every won level. The particle
// effect itself comes with the effects; until then the manager counts the wins it would celebrate.

#include "platform/scene/Component.h"

namespace tethline {

class FXManager final : public engine::Component {
 public:
  void Initialize();
  int CelebrationsPlayed() const { return _played; }

 private:
  void OnLevelCompleted(int level);
  int _played = 0;
};

}  // namespace tethline
