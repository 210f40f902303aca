#pragma once
// Resumes waiting procedures at the phases of the engine loop, and keeps the stoppable routines.
//
// Waits a procedure can make (co_await):
//   WaitSeconds(s)          game time (scaled), resumed after the frame's updates
//   WaitUnscaledSeconds(s)  real time, same phase
//   NextFrame()             the next frame, same phase
//   NextPhysicsStep()       the start of the next physics step, before its fixed updates
//   EndOfPhysicsStep()      the end of a physics step, after its simulation; from inside a step
//                           that is the end of this same step
// Frame waits never count the frame they were made in: WaitSeconds(0.1) made during frame N
// adds the frame times of N+1, N+2, ... until they reach 0.1 (within 10 us).
//
// One scheduler is current at a time (the engine loop makes one); waits register with it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/tasks/Task.h"

namespace engine {

struct RoutineHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : std::uint8_t { Seconds, UnscaledSeconds, NextFrame, PhysicsStep, EndOfPhysicsStep };

// The awaiter of one wait. Destroying a suspended frame withdraws its registration.
class Wait {
 public:
  Wait(WaitKind kind, float seconds) : _kind(kind), _seconds(seconds) {}
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;
  ~Wait();

  bool await_ready() const noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    static_assert(std::is_base_of_v<detail::PromiseBase, P>, "engine waits are for engine Tasks");
    return Suspend(h, &h.promise());
  }
  void await_resume() noexcept {
    if (_promise != nullptr) _promise->running = true;
  }

 private:
  bool Suspend(std::coroutine_handle<> h, detail::PromiseBase* promise);

  WaitKind _kind;
  float _seconds;
  detail::PromiseBase* _promise = nullptr;
  Scheduler* _scheduler = nullptr;
  std::uint32_t _slot = 0;
  std::uint32_t _generation = 0;
  friend class Scheduler;
};

inline Wait WaitSeconds(float seconds) { return Wait(WaitKind::Seconds, seconds); }
inline Wait WaitUnscaledSeconds(float seconds) { return Wait(WaitKind::UnscaledSeconds, seconds); }
inline Wait NextFrame() { return Wait(WaitKind::NextFrame, 0.0f); }
inline Wait NextPhysicsStep() { return Wait(WaitKind::PhysicsStep, 0.0f); }
inline Wait EndOfPhysicsStep() { return Wait(WaitKind::EndOfPhysicsStep, 0.0f); }

class Scheduler {
 public:
  Scheduler();   // becomes the current scheduler
  ~Scheduler();  // drops every procedure still waiting; the previous scheduler is current again
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  static Scheduler* Current();

  // Loop phases, in the order the engine loop calls them each frame.
  void BeginFrame();                                               // frame number + 1
  void ResumePhysicsStepWaits();                                   // start of each physics step
  void ResumeEndOfPhysicsStepWaits();                              // end of each physics step
  void ResumeFrameWaits(float deltaTime, float unscaledDeltaTime);  // after the frame's updates

  // Routines: procedures that can be stopped, tied to an owner (the component that started
  // them); the scene stops them when the owner is destroyed or its object deactivated.
  RoutineHandle StartRoutine(Task<> task, ObjectId owner);
  bool StopRoutine(RoutineHandle routine);  // false when it had ended already
  bool IsRoutineRunning(RoutineHandle routine) const;
  // Stops every routine whose owner passes the test (the scene passes "gone or inactive").
  void StopRoutinesWhere(const std::function<bool(ObjectId owner)>& test);

  std::uint64_t FrameNumber() const { return _frame; }
  std::size_t PendingWaits() const { return _pending; }
  std::size_t WaitSlots() const { return _slots.size(); }  // taken or free, for the upkeep's tests
  std::size_t RoutineCount() const { return _routines.size(); }

 private:
  struct Slot {
    std::coroutine_handle<> handle;
    detail::PromiseBase* promise = nullptr;
    std::uint64_t frame = 0;  // frame of registration
    double seconds = 0.0;
    double elapsed = 0.0;
    std::uint32_t generation = 1;
    WaitKind kind = WaitKind::NextFrame;
    bool pending = false;
  };
  struct Routine {
    std::uint32_t id;
    ObjectId owner;
    detail::PromiseBase* promise;
  };

  void Register(Wait& wait, std::coroutine_handle<> h, detail::PromiseBase* promise);
  void Withdraw(const Wait& wait);
  void Resume(std::uint32_t slot);
  void FreeSlot(std::uint32_t slot);
  void Enlist(std::vector<std::uint32_t>& list, std::uint32_t slot);
  template <class Ready>
  void ResumeList(std::vector<std::uint32_t>& list, Ready ready);
  void QueueDestroy(detail::PromiseBase* root);
  void ProcessDestroyQueue();
  void RemoveRoutine(std::uint32_t id);

  std::vector<Slot> _slots;
  std::vector<std::uint32_t> _freeSlots;
  std::vector<std::uint32_t> _frameWaits, _stepWaits, _endStepWaits;
  std::vector<std::uint32_t> _processing, _keep;  // scratch of the list being resumed
  std::vector<detail::PromiseBase*> _destroyQueue;
  std::vector<Routine> _routines;
  std::vector<RoutineHandle> _doomed;
  std::uint32_t _nextRoutine = 0;
  std::uint64_t _frame = 0;
  std::size_t _pending = 0;
  Scheduler* _previous = nullptr;

  friend class Wait;
  friend void detail::QueueDestroy(detail::PromiseBase*);
  friend void detail::RoutineEnded(std::uint32_t);
  friend void detail::DestroyFrame(detail::PromiseBase*);
};

}  // namespace engine
