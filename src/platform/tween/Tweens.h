#pragma once
// Tween shortcuts on the engine's types, and killing tweens by target. Each shortcut starts a
// tween at once (see TweenManager.h for its timing) with the default ease, one loop, game time,
// and the object it writes as its target; chain settings on the returned handle (Tween.h). The
// start value is read when the tween starts, after its delay. A new tween on an object runs beside
// the older ones; nothing here stops a running tween except Kill. Needs a running engine.
//
//   Move(transform, to, s)         world position, unrounded
//   MoveY(transform, y, s)         world y only; x and z stay free for others to move
//   LocalMove(transform, to, s)    local position
//   Rotate(transform, to, s)       world rotation, the short way round (a Quaternion or Euler degrees)
//   Scale(transform, to, s)        local scale, uniform or per axis
//   PunchScale(transform, punch, s, vibrato, elasticity)
//                                  local scale swings toward scale + punch and back, decaying
//                                  (Easing::Punch), and ends exactly on the scale it started from
//   Path(transform, points, s)     world position along straight segments from where the object
//                                  is when the tween starts through every point in order, at an
//                                  even speed over the whole length; all three axes move. The
//                                  resolution is for curved paths: a linear path ignores it
//   AnchorPosY(rect, y, s)         anchored y of a rect transform (target: its Transform)
//   Fade(group or text, alpha, s)  canvas group alpha, or a text label's colour alpha
//   FillAmount(image, amount, s)
//   Float(from, to, s, setter)     hands every value to the setter; no target unless one is set
//   Kill(target)                   every tween with that target, without completing them (no
//                                  callbacks); a rect transform's covers its Transform's tweens;
//                                  returns how many
//   KillAll(), ActiveCount()

#include <functional>
#include <span>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Image;
class Object;
class RectTransform;
class Text;
class Transform;

enum class PathType { Linear };

class Tweens {
 public:
  static Tween Move(Transform& transform, Vector3 to, float duration);
  static Tween MoveY(Transform& transform, float y, float duration);
  static Tween LocalMove(Transform& transform, Vector3 to, float duration);
  static Tween Rotate(Transform& transform, Quaternion to, float duration);
  static Tween Rotate(Transform& transform, Vector3 eulerDegrees, float duration);
  static Tween Scale(Transform& transform, float to, float duration);
  static Tween Scale(Transform& transform, Vector3 to, float duration);
  static Tween PunchScale(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                          float elasticity = 1.0f);
  static Tween Path(Transform& transform, std::span<const Vector3> points, float duration,
                    PathType type = PathType::Linear, int resolution = 10);
  static Tween AnchorPosY(RectTransform& rect, float y, float duration);
  static Tween Fade(CanvasGroup& group, float alpha, float duration);
  static Tween Fade(Text& text, float alpha, float duration);
  static Tween FillAmount(Image& image, float amount, float duration);
  static Tween Float(float from, float to, float duration, std::function<void(float)> setter);

  static int Kill(const Object& target);
  static int Kill(const void* key);
  static void KillAll();
  static int ActiveCount();
};

}  // namespace engine
