/*
 * Reads fillAmount through a clamp, and ignores it for unfilled images.
 */
#include "platform/ui/Image.h"

#include "platform/math/Mathf.h"

namespace engine {

float Image::EffectiveFillAmount() const {
  return fillMethod == ImageFillMethod::None ? 1.0f : Mathf::Clamp01(fillAmount);
}

}  // namespace engine
