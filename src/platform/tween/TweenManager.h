#pragma once
// The running engine's tweens, advanced once per frame. The first tween made under an engine
// installs the manager as that engine's after-update hook: tweens move after every component's
// Update and the frame's waits, before the end of the frame. The manager ends with its engine,
// dropping the tweens left (no callbacks).
//
// Timing:
//   - a tween counts the time of every frame that begins after it was made, game time or real
//     time as it is set up; the frame it is made in adds nothing
//   - when its delay has run out it starts: it reads its start value from its object (a fade
//     starts from the alpha the group has then) and writes from that update on
//   - made during a frame before the tweens' update, it still gets that update, with no time: so a
//     tween without delay writes its start value in that frame, and one of duration 0 lands on
//     its end value and completes in the frame it was made
//   - tweens update in the order they were made; of two tweens on one object the newer one's
//     write wins. Tweens made inside a callback join the update that is running
//   - a tween whose object (or engine-object target) has been destroyed is dropped quietly
//   - an exception from a callback is logged; the tween goes on
//
//   Get()           the running engine's manager (made on first use); std::logic_error without one
//   Current()       or nullptr
//   Start(request)  used by the shortcuts of Tweens.h
//   Kill(...)       kills every tween with that target, without completing; returns how many
//   KillAll()
//   ActiveCount()   tweens neither completed nor killed

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Tween.h"

namespace engine {

class TweenManager {
 public:
  // What a tween writes.
  enum class Kind : std::uint8_t {
    Position,       // Transform, world position
    PositionY,      // Transform, world y only
    LocalPosition,  // Transform
    Rotation,       // Transform, world rotation
    Scale,          // Transform, local scale
    PunchScale,     // Transform, local scale around its start
    Path,           // Transform, world position along straight segments
    AnchorPosY,     // RectTransform, anchored y
    GroupAlpha,     // CanvasGroup
    TextAlpha,      // Text colour alpha
    ImageFill,      // Image fill amount
    Float,          // a value handed to a setter
  };

  // What a shortcut asks for.
  struct Request {
    Kind kind = Kind::Float;
    Object* driven = nullptr;  // the component written (none for Float)
    float duration = 0.0f;
    Vector3 to;             // end value (floats in x)
    Quaternion rotationTo;  // Rotation
    float from = 0.0f;      // Float: the start value, given rather than read
    Vector3 punch;          // PunchScale
    int vibrato = 10;
    float elasticity = 1.0f;
    std::span<const Vector3> points;    // Path, copied
    std::function<void(float)> setter;  // Float
  };

  TweenManager();  // Get() makes the engine's; one made otherwise is only updated by hand
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  static TweenManager& Get();
  static TweenManager* Current();

  Tween Start(Request request);

  int Kill(const Object& target);
  int Kill(const void* key);
  void KillAll();
  int ActiveCount() const { return _active; }

  // One update of every tween (the hook calls it once per frame).
  void Update();

 private:
  friend class Tween;

  struct Record {
    std::uint64_t serial = 0;  // 0 while the slot is free
    Kind kind = Kind::Float;
    Ease ease = Easing::Default;
    LoopType loopType = LoopType::Restart;
    bool started = false;
    bool ended = false;
    bool unscaled = false;
    int loops = 1;
    std::int64_t completedLoops = 0;
    std::int64_t birthFrame = 0;
    double delay = 0.0;
    double waited = 0.0;
    double duration = 0.0;
    double time = 0.0;  // inside the current loop
    ObjectId driven;
    const void* targetKey = nullptr;
    ObjectId targetId;  // set when the target is an engine object
    Vector3 from, to;
    Quaternion rotationFrom, rotationTo;
    Vector3 punch;
    int vibrato = 10;
    float elasticity = 1.0f;
    std::vector<Vector3> path;      // from the start position on
    std::vector<float> pathLength;  // distance from the start to each point
    std::function<void(float)> setter;
    std::function<void()> onUpdate, onComplete;
  };

  Record* Find(std::uint32_t slot, std::uint64_t serial);
  const Record* Find(std::uint32_t slot, std::uint64_t serial) const;
  void End(Record& record);
  bool Alive(const Record& record) const;
  void ReadStart(Record& record);
  void Write(Record& record, float eased);
  void Advance(std::uint32_t slot, double seconds);
  template <class Match>
  int KillWhere(Match match);

  std::vector<std::unique_ptr<Record>> _records;  // slots; records never move
  std::vector<std::uint32_t> _order;              // live tweens in the order they were made
  std::vector<std::uint32_t> _free;
  int _active = 0;
};

}  // namespace engine
