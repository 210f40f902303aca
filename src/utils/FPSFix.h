#pragma once
// Fixes the frame rate: before its first frame it sets the engine's target frame rate to 30.

#include "platform/scene/Component.h"

namespace tethline {

class FPSFix : public engine::Component {
 public:
  static constexpr int FrameRate = 30;

 protected:
  void Start() override;
};

}  // namespace tethline
