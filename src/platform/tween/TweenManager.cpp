/*
 * Keeps the running tweens as pooled records and moves them all once per engine update. Start
 * fills a record and lists its slot in _order; Update walks that list and has Advance handle the
 * delay, the loops, the write and the callbacks. Ending a tween only marks its record. The slot is
 * recycled at the close of Update, so records stay valid while callbacks start or kill tweens.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

TweenManager* g_current = nullptr;
// Kept outside the manager so that a handle from an earlier manager cannot match a record of a
// later one. Serials start at 1; 0 stands for no tween.
std::uint64_t g_serial = 0;

// Float frame times (1/30 s) that should add up to a delay or a duration do so within this.
constexpr double Tolerance = 1e-5;

// Keeps an exception from user code inside its own tween; otherwise it would leave Update and skip
// the remaining tweens and the slot cleanup.
template <class F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in a tween's ") + what + ": " + e.what());
  } catch (...) {
    Log::Error(std::string("Exception in a tween's ") + what + ".");
  }
}

// Exactly b at t = 1, so a finished tween leaves its end value unrounded.
float Blend(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }
Vector3 Blend(const Vector3& a, const Vector3& b, float t) { return t == 1.0f ? b : Vector3::LerpUnclamped(a, b, t); }

// The written object as what this kind of tween writes (only ever cast to its own type).
template <class T>
T& As(Object* driven) {
  return *static_cast<T*>(driven);
}

// `length` holds the running distance at each point, and `path` must not be empty. With lengths 0,
// 3, 7 and distance 5, the first larger entry is index 2, so the result lies (5 - 3) / 4 = 0.5 of
// the way from point 1 to point 2.
Vector3 PointAlong(const std::vector<Vector3>& path, const std::vector<float>& length, float distance) {
  if (path.size() < 2 || distance <= 0.0f) return path.front();
  if (distance >= length.back()) return path.back();
  const auto next = std::upper_bound(length.begin(), length.end(), distance);
  const auto i = static_cast<std::size_t>(next - length.begin());  // 1 .. size - 1
  const float segment = length[i] - length[i - 1];
  const float t = segment > 0.0f ? (distance - length[i - 1]) / segment : 1.0f;
  return Vector3::LerpUnclamped(path[i - 1], path[i], t);
}

}  // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
  if (g_current == this) g_current = nullptr;
}

TweenManager& TweenManager::Get() {
  if (g_current != nullptr) return *g_current;
  Engine& engine = Engine::Get();
  // The hook owns the manager: when the engine clears its hooks at its end, the manager goes too.
  auto manager = std::make_shared<TweenManager>();
  // The lambda's copy of the shared pointer is what keeps the manager alive; g_current only
  // observes it.
  engine.AddHook(Engine::Phase::AfterUpdate, [manager] { manager->Update(); });
  g_current = manager.get();
  return *manager;
}

TweenManager* TweenManager::Current() { return g_current; }

Tween TweenManager::Start(Request request) {
  std::uint32_t slot;
  if (!_free.empty()) {
    slot = _free.back();
    _free.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(_records.size());
    _records.push_back(std::make_unique<Record>());
  }
  Record& r = *_records[slot];
  // A fresh record that keeps the path buffers of the slot's earlier tweens.
  std::vector<Vector3> path = std::move(r.path);
  std::vector<float> pathLength = std::move(r.pathLength);
  r = Record{};
  r.path = std::move(path);
  r.pathLength = std::move(pathLength);

  r.serial = ++g_serial;
  r.kind = request.kind;
  // Lets Update give the tween zero seconds in the frame it was made, so it does not skip time
  // that passed before it existed.
  r.birthFrame = Engine::Current() != nullptr ? Engine::Current()->Clock().frameCount : 0;
  // Negative and NaN durations become 0, which lands on the end value at once.
  r.duration = std::max(0.0f, request.duration);
  if (request.driven != nullptr) r.driven = request.driven->GetInstanceId();
  r.to = request.to;
  r.rotationTo = request.rotationTo;
  // Only a Float tween keeps this start value; for the other kinds ReadStart fills in the start
  // when the delay is over.
  r.from = {request.from, 0.0f, 0.0f};
  r.punch = request.punch;
  r.vibrato = request.vibrato;
  r.elasticity = request.elasticity;
  r.setter = std::move(request.setter);
  if (r.kind == Kind::Path) {
    r.path.clear();
    r.path.push_back(Vector3::zero);  // the start position, read when the tween starts
    r.path.insert(r.path.end(), request.points.begin(), request.points.end());
    r.pathLength.assign(r.path.size(), 0.0f);
  }
  _order.push_back(slot);
  ++_active;
  return Tween(slot, r.serial);
}

// An ended record keeps its serial until Update recycles it, so the ended flag has to be tested as
// well.
TweenManager::Record* TweenManager::Find(std::uint32_t slot, std::uint64_t serial) {
  if (slot >= _records.size()) return nullptr;
  Record& r = *_records[slot];
  return r.serial == serial && serial != 0 && !r.ended ? &r : nullptr;
}

const TweenManager::Record* TweenManager::Find(std::uint32_t slot, std::uint64_t serial) const {
  return const_cast<TweenManager*>(this)->Find(slot, serial);
}

// The early return keeps _active right when a tween is ended twice, and the record's callbacks
// stay in place because one of them may be running now.
void TweenManager::End(Record& record) {
  if (record.ended) return;
  record.ended = true;
  --_active;
}

// Index 0 means no object and counts as alive. A dead target ends the tween even if the object it
// writes still exists.
bool TweenManager::Alive(const Record& r) const {
  return (r.driven.index == 0 || Object::IsAlive(r.driven)) && (r.targetId.index == 0 || Object::IsAlive(r.targetId));
}

// Marking leaves _order untouched, so this may run from a callback while Update is walking the
// same list.
template <class Match>
int TweenManager::KillWhere(Match match) {
  int killed = 0;
  for (const std::uint32_t slot : _order) {
    Record& r = *_records[slot];
    if (!r.ended && match(r)) {
      End(r);
      ++killed;
    }
  }
  return killed;
}

int TweenManager::Kill(const Object& target) {
  const ObjectId id = target.GetInstanceId();
  // Both must match: the address alone could belong to a newer object, and a tween tagged with a
  // plain key has no id.
  return KillWhere([&](const Record& r) { return r.targetKey == &target && r.targetId == id; });
}

int TweenManager::Kill(const void* key) {
  // A null key would otherwise match the tweens whose key is null.
  if (key == nullptr) return 0;
  return KillWhere([&](const Record& r) { return r.targetKey == key; });
}

void TweenManager::KillAll() {
  KillWhere([](const Record&) { return true; });
}

// Runs once per tween, after its delay, and relies on Advance having checked that the driven
// object is alive. Kinds that write a single number keep it in from.x, whatever axis or property
// it belongs to.
void TweenManager::ReadStart(Record& r) {
  Object* driven = Object::Find(r.driven);
  switch (r.kind) {
    case Kind::Position: r.from = As<Transform>(driven).Position(); break;
    case Kind::PositionY: r.from.x = As<Transform>(driven).Position().y; break;
    case Kind::LocalPosition: r.from = As<Transform>(driven).LocalPosition(); break;
    case Kind::Rotation: r.rotationFrom = As<Transform>(driven).Rotation(); break;
    case Kind::Scale:
    case Kind::PunchScale: r.from = As<Transform>(driven).LocalScale(); break;
    case Kind::Path: {
      r.path[0] = As<Transform>(driven).Position();
      float total = 0.0f;
      r.pathLength[0] = 0.0f;
      for (std::size_t i = 1; i < r.path.size(); ++i) {
        total += Vector3::Distance(r.path[i - 1], r.path[i]);
        r.pathLength[i] = total;
      }
      break;
    }
    case Kind::AnchorPosY: r.from.x = As<RectTransform>(driven).AnchoredPosition().y; break;
    case Kind::GroupAlpha: r.from.x = As<CanvasGroup>(driven).alpha; break;
    case Kind::TextAlpha: r.from.x = As<Text>(driven).color.a; break;
    case Kind::ImageFill: r.from.x = As<Image>(driven).fillAmount; break;
    case Kind::Float: break;  // given when made
  }
}

// `e` may leave 0..1 with Back and Elastic curves, hence the unclamped blends; only the path
// clamps it, as there is nothing beyond its ends.
void TweenManager::Write(Record& r, float e) {
  Object* driven = Object::Find(r.driven);
  switch (r.kind) {
    case Kind::Position: As<Transform>(driven).SetPosition(Blend(r.from, r.to, e)); break;
    case Kind::PositionY: {
      // Read again at every write so that x and z changed elsewhere are kept.
      Vector3 p = As<Transform>(driven).Position();
      p.y = Blend(r.from.x, r.to.x, e);
      As<Transform>(driven).SetPosition(p);
      break;
    }
    case Kind::LocalPosition: As<Transform>(driven).SetLocalPosition(Blend(r.from, r.to, e)); break;
    case Kind::Rotation:
      As<Transform>(driven).SetRotation(e == 1.0f ? r.rotationTo
                                                  : Quaternion::SlerpUnclamped(r.rotationFrom, r.rotationTo, e));
      break;
    case Kind::Scale: As<Transform>(driven).SetLocalScale(Blend(r.from, r.to, e)); break;
    case Kind::PunchScale:
      // Here the eased progress serves as the punch's time fraction, so the ease shifts its
      // timing. At 1 the punch is 0 and the scale is back at its start.
      As<Transform>(driven).SetLocalScale(r.from + r.punch * Easing::Punch(e, r.vibrato, r.elasticity));
      break;
    case Kind::Path:
      As<Transform>(driven).SetPosition(PointAlong(r.path, r.pathLength, Mathf::Clamp01(e) * r.pathLength.back()));
      break;
    case Kind::AnchorPosY: {
      auto& rect = As<RectTransform>(driven);
      Vector2 p = rect.AnchoredPosition();
      p.y = Blend(r.from.x, r.to.x, e);
      rect.SetAnchoredPosition(p);
      break;
    }
    case Kind::GroupAlpha: As<CanvasGroup>(driven).alpha = Blend(r.from.x, r.to.x, e); break;
    case Kind::TextAlpha: As<Text>(driven).color.a = Blend(r.from.x, r.to.x, e); break;
    case Kind::ImageFill: As<Image>(driven).fillAmount = Blend(r.from.x, r.to.x, e); break;
    case Kind::Float:
      if (r.setter) {
        const float value = Blend(r.from.x, r.to.x, e);
        Guarded("setter", [&] { r.setter(value); });
      }
      break;
  }
}

void TweenManager::Advance(std::uint32_t slot, double seconds) {
  Record& r = *_records[slot];  // records never move, even when callbacks make new tweens
  // Must come before ReadStart and Write, which use the driven object without checking it.
  if (!Alive(r)) {
    End(r);
    return;
  }
  double t = seconds;
  if (!r.started) {
    r.waited += t;
    if (r.waited + Tolerance < r.delay) return;
    // Time beyond the delay goes to the first loop: a delay of 0.5 with 0.52 waited starts the
    // tween 0.02 in.
    t = std::max(0.0, r.waited - r.delay);
    r.started = true;
    ReadStart(r);
  }

  bool complete = false;
  double fraction = 1.0;
  if (r.duration <= 0.0) {
    // Lands at once. Endless loops of nothing sit on the end value until killed.
    if (r.loops >= 0) {
      complete = true;
      // Set as if all loops had been played, so a Yoyo tween with an even count still ends on its
      // start value.
      r.completedLoops = r.loops - 1;
    }
  } else {
    r.time += t;
    if (r.time + Tolerance >= r.duration) {
      // One long frame can finish several loops: duration 0.5 and time 1.3 give 2 whole loops,
      // with 0.3 left for the next.
      const auto whole = static_cast<std::int64_t>(std::floor((r.time + Tolerance) / r.duration));
      if (r.loops >= 0 && r.completedLoops + whole >= r.loops) {
        complete = true;
        r.completedLoops = r.loops - 1;  // index of the last loop, for the direction below
        r.time = r.duration;
      } else {
        r.completedLoops += whole;
        if (r.loops < 0) r.completedLoops %= 2;  // only the parity matters for endless loops
        // The tolerance can count a loop slightly early, as at 0.499995 of 0.5, which would leave
        // a negative rest.
        r.time = std::max(0.0, r.time - static_cast<double>(whole) * r.duration);
      }
    }
    // On completion the fraction stays exactly 1, so the last write gives the end value without
    // rounding.
    if (!complete) fraction = r.time / r.duration;
  }
  const bool backwards = r.loopType == LoopType::Yoyo && r.completedLoops % 2 == 1;
  // Reversed before easing, so a backward loop retraces the same curve.
  const float progress = static_cast<float>(backwards ? 1.0 - fraction : fraction);
  Write(r, Easing::Evaluate(r.ease, progress));
  if (r.onUpdate) Guarded("update callback", [&] { r.onUpdate(); });
  // The setter or the update callback may have killed the tween, and a killed tween must not
  // report completion.
  if (complete && !r.ended) {
    // Ended first, so the handle is already inactive inside the completion callback.
    End(r);
    if (r.onComplete) Guarded("completion callback", [&] { r.onComplete(); });
  }
}

void TweenManager::Update() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) return;
  const TimeState& clock = engine->Clock();
  // Index loop: callbacks may append tweens, which join this update.
  for (std::size_t i = 0; i < _order.size(); ++i) {
    const std::uint32_t slot = _order[i];
    const Record& r = *_records[slot];
    if (r.ended) continue;
    // Zero seconds still run Advance: a tween without delay writes its start value in its first
    // frame, and one of zero duration lands.
    const double seconds = r.birthFrame == clock.frameCount ? 0.0
                           : r.unscaled                     ? static_cast<double>(clock.unscaledDeltaTime)
                                                            : static_cast<double>(clock.frameDeltaTime);
    Advance(slot, seconds);
  }

  // Ended tweens give their slots back; their callbacks are let go.
  std::size_t kept = 0;
  // Slots are freed only here. Freed earlier, one could be reused by a callback's new tween while
  // still listed, and would then be advanced twice.
  for (const std::uint32_t slot : _order) {
    Record& r = *_records[slot];
    if (r.ended) {
      r.serial = 0;
      r.setter = nullptr;
      r.onUpdate = nullptr;
      r.onComplete = nullptr;
      _free.push_back(slot);
    } else {
      // Compacts in place, since kept never passes the read position, and the survivors keep their
      // order.
      _order[kept++] = slot;
    }
  }
  _order.resize(kept);
}

}  // namespace engine
