#pragma once
// A sprite drawn over its element's rect, optionally cut by a radial fill: the pie slices of a
// hole's colour disc are radially filled images.
//
//   sprite           name of the picture the renderer draws (empty: a plain rectangle of colour)
//   fillMethod       None draws the whole rect; Radial360 draws the part of a full turn given by
//                    fillAmount, swept around the rect's centre
//   fillOrigin       where the sweep starts: the middle of the bottom, right, top or left edge
//   fillClockwise    the sweep's direction as seen on screen (y up)
//   fillAmount       0..1 (read clamped); 1 is the full turn
//   EffectiveFillAmount()  fillAmount clamped, or 1 when the image is not filled

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

enum class ImageFillMethod { None, Radial360 };
enum class RadialOrigin { Bottom, Right, Top, Left };

class Image final : public Graphic {
 public:
  std::string sprite;
  ImageFillMethod fillMethod = ImageFillMethod::None;
  RadialOrigin fillOrigin = RadialOrigin::Bottom;
  bool fillClockwise = true;
  float fillAmount = 1.0f;

  float EffectiveFillAmount() const;
};

}  // namespace engine
