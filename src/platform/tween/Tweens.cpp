/*
 * Turns each tween shortcut into a TweenManager request and hands it to the running engine's
 * manager. The shortcuts fill in a kind, a duration and an end value, then start the tween and set
 * its target, so a later Kill can find it by that target. Starting goes through Get(), which makes
 * the manager on first use. Killing and counting go through Current(), so they never make one and
 * report 0 when there is none.
 */
#include "platform/tween/Tweens.h"

#include <utility>

#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

using Kind = TweenManager::Kind;

// The object written and the object Kill matches are the same here. AnchorPosY and Float need
// something else and call Start themselves.
Tween StartOn(Object& target, TweenManager::Request request) {
  request.driven = &target;
  return TweenManager::Get().Start(std::move(request)).SetTarget(target);
}

// Kinds that animate a single float carry their end value in to.x; kinds with end values of their
// own leave `to` at zero.
TweenManager::Request Make(Kind kind, float duration, Vector3 to = {}) {
  TweenManager::Request request;
  request.kind = kind;
  request.duration = duration;
  request.to = to;
  return request;
}

}  // namespace

Tween Tweens::Move(Transform& transform, Vector3 to, float duration) {
  return StartOn(transform, Make(Kind::Position, duration, to));
}

Tween Tweens::MoveY(Transform& transform, float y, float duration) {
  // The height travels in x, not y: MoveY(t, 3, 1) sends {3, 0, 0}.
  return StartOn(transform, Make(Kind::PositionY, duration, {y, 0.0f, 0.0f}));
}

Tween Tweens::LocalMove(Transform& transform, Vector3 to, float duration) {
  return StartOn(transform, Make(Kind::LocalPosition, duration, to));
}

Tween Tweens::Rotate(Transform& transform, Quaternion to, float duration) {
  TweenManager::Request request = Make(Kind::Rotation, duration);
  // Normalized so that the end rotation is of unit length even if the caller's quaternion is not.
  request.rotationTo = to.Normalized();
  return StartOn(transform, std::move(request));
}

Tween Tweens::Rotate(Transform& transform, Vector3 eulerDegrees, float duration) {
  return Rotate(transform, Quaternion::Euler(eulerDegrees), duration);
}

Tween Tweens::Scale(Transform& transform, float to, float duration) {
  return Scale(transform, Vector3{to, to, to}, duration);
}

Tween Tweens::Scale(Transform& transform, Vector3 to, float duration) {
  return StartOn(transform, Make(Kind::Scale, duration, to));
}

Tween Tweens::PunchScale(Transform& transform, Vector3 punch, float duration, int vibrato, float elasticity) {
  TweenManager::Request request = Make(Kind::PunchScale, duration);
  request.punch = punch;
  request.vibrato = vibrato;
  request.elasticity = elasticity;
  return StartOn(transform, std::move(request));
}

Tween Tweens::Path(Transform& transform, std::span<const Vector3> points, float duration, PathType, int) {
  TweenManager::Request request = Make(Kind::Path, duration);
  // Only a view of the caller's points, which must stay alive until Start has copied them.
  request.points = points;
  return StartOn(transform, std::move(request));
}

Tween Tweens::AnchorPosY(RectTransform& rect, float y, float duration) {
  TweenManager::Request request = Make(Kind::AnchorPosY, duration, {y, 0.0f, 0.0f});
  // The tween writes the RectTransform but is targeted at its Transform, so killing by that
  // Transform ends it along with moves and scales of the same object.
  request.driven = &rect;
  return TweenManager::Get().Start(std::move(request)).SetTarget(rect.GetTransform());
}

Tween Tweens::Fade(CanvasGroup& group, float alpha, float duration) {
  return StartOn(group, Make(Kind::GroupAlpha, duration, {alpha, 0.0f, 0.0f}));
}

Tween Tweens::Fade(Text& text, float alpha, float duration) {
  return StartOn(text, Make(Kind::TextAlpha, duration, {alpha, 0.0f, 0.0f}));
}

Tween Tweens::FillAmount(Image& image, float amount, float duration) {
  return StartOn(image, Make(Kind::ImageFill, duration, {amount, 0.0f, 0.0f}));
}

// With no driven object and no target, Kill(target) passes this tween by unless the caller chains
// SetTarget.
Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> setter) {
  TweenManager::Request request = Make(Kind::Float, duration, {to, 0.0f, 0.0f});
  request.from = from;
  request.setter = std::move(setter);
  return TweenManager::Get().Start(std::move(request));
}

int Tweens::Kill(const Object& target) {
  TweenManager* manager = TweenManager::Current();
  if (manager == nullptr) return 0;
  int killed = manager->Kill(target);
  // AnchorPosY tweens are filed under the Transform, so killing by the rect alone would miss them;
  // the two counts are added.
  if (const auto* rect = dynamic_cast<const RectTransform*>(&target)) killed += manager->Kill(rect->GetTransform());
  return killed;
}

int Tweens::Kill(const void* key) {
  TweenManager* manager = TweenManager::Current();
  return manager != nullptr ? manager->Kill(key) : 0;
}

void Tweens::KillAll() {
  if (TweenManager* manager = TweenManager::Current()) manager->KillAll();
}

int Tweens::ActiveCount() {
  const TweenManager* manager = TweenManager::Current();
  return manager != nullptr ? manager->ActiveCount() : 0;
}

}  // namespace engine
