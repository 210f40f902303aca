#pragma once
// Handle to one running tween (made by the shortcuts in Tweens.h). Tweens are fire and forget:
// the handle is only for chaining settings right after the shortcut,
//
//   Tweens::Move(pin, home, 0.2f).SetEase(Ease::OutSine).OnComplete([this] { ... });
//
// and may be dropped at once. A handle whose tween has ended (completed or killed), or that names
// no tween, ignores every call. Handles are small values; copies name the same tween.
//
//   SetEase(ease)             the curve (default Ease::OutQuad)
//   SetDelay(seconds)         a wait before the first loop; the start value is read when it ends
//   SetLoops(count, type)     count 1 (or 0) plays once, -1 (any negative) forever; Restart
//                             jumps back to the start value at every loop, Yoyo plays every
//                             other loop backwards. Forever at duration 0 sits on the end value
//   SetUpdate(unscaled)       true: real time, ignoring the time scale (delay included)
//   OnUpdate(fn)              after every write of the value
//   OnComplete(fn)            once, after the last write of the last loop (never on a kill)
//   SetTarget(object or key)  what Tweens::Kill finds the tween by (shortcuts set their object)
//   Kill()                    ends it where it is, without completing
//   IsActive()                not yet completed or killed
// Settings may change while the tween runs; the delay counts only until it has run out.

#include <cstdint>
#include <functional>

#include "platform/tween/Easing.h"

namespace engine {

class Object;

enum class LoopType { Restart, Yoyo };

class Tween {
 public:
  Tween() = default;  // names no tween

  Tween SetEase(Ease ease) const;
  Tween SetDelay(float seconds) const;
  Tween SetLoops(int count, LoopType type = LoopType::Restart) const;
  Tween SetUpdate(bool unscaledTime) const;
  Tween OnUpdate(std::function<void()> callback) const;
  Tween OnComplete(std::function<void()> callback) const;
  Tween SetTarget(const Object& target) const;
  Tween SetTarget(const void* key) const;
  void Kill() const;

  bool IsActive() const;
  float Duration() const;  // seconds of one loop; 0 when ended

  bool operator==(const Tween&) const = default;

 private:
  friend class TweenManager;
  Tween(std::uint32_t slot, std::uint64_t serial) : _slot(slot), _serial(serial) {}
  template <class F>
  void WithRecord(F&& f) const;  // f(manager, record) while the tween runs

  std::uint32_t _slot = 0;
  std::uint64_t _serial = 0;  // unique over the whole run, so a stale handle never finds a new tween
};

}  // namespace engine
