#pragma once
// Asynchronous procedures on C++20 coroutines, resumed by the engine's loop (see Scheduler.h).
//
//   Task<> FadeIn(CanvasGroup& group) { ...; co_await WaitSeconds(0.5f); ... }
//
// - A procedure starts at once: its first part runs inside the caller, up to its first wait.
// - Fire and forget: dropping the returned Task does not stop the procedure; it frees itself
//   when it ends. Nothing stops a procedure except StopRoutine (routines only) and the death of
//   the object it is bound to.
// - A coroutine whose first parameter is an engine object (a member coroutine's own object
//   included) is bound to that object: if the object is destroyed, the procedure is dropped at its
//   next resume instead of running on freed memory.
// - An exception ends that procedure only. An awaiting procedure gets it rethrown at its
//   co_await; a procedure nobody awaits logs it as an error.

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/core/Object.h"
#include "platform/tasks/FramePool.h"

namespace engine {

template <class T = void>
class Task;
class Scheduler;

namespace detail {

class TaskBase;
struct PromiseBase;
void DestroyFrame(PromiseBase* root);

// State every procedure frame shares, whatever its result type.
struct PromiseBase {
  std::coroutine_handle<> self;
  std::coroutine_handle<> continuation;  // the awaiting procedure, resumed when this one ends
  PromiseBase* parent = nullptr;         // promise of the awaiting procedure
  PromiseBase* child = nullptr;          // promise of the procedure this one awaits
  TaskBase* holder = nullptr;            // the Task object that holds this frame, if any
  ObjectId owner;                        // bound object; none when index is 0
  std::uint32_t routine = 0;             // nonzero while registered as a stoppable routine
  bool detached = false;                 // no holder: the frame frees itself when it ends
  bool done = false;
  bool running = true;  // eager start: the body runs right after construction
  bool cancelRequested = false;
  bool inDestroyQueue = false;
  bool errorObserved = false;
  std::exception_ptr error;

  PromiseBase* Root() {
    PromiseBase* p = this;
    while (p->parent != nullptr) p = p->parent;
    return p;
  }
  bool ChainRunning() {
    for (PromiseBase* p = Root(); p != nullptr; p = p->child) {
      if (p->running) return true;
    }
    return false;
  }
  bool OwnersAlive() const {
    for (const PromiseBase* p = this; p != nullptr; p = p->parent) {
      if (p->owner.index != 0 && !Object::IsAlive(p->owner)) return false;
    }
    return true;
  }
  void ReportUnobservedError();

  void unhandled_exception() noexcept { error = std::current_exception(); }
  std::suspend_never initial_suspend() noexcept { return {}; }

  static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
  static void operator delete(void* block, std::size_t size) { FramePool::Free(block, size); }
};

// Stops a procedure chain (root and the procedures it awaits): now when none of it is running,
// otherwise at its next wait or end. Defined in Scheduler.cpp.
void CancelChain(PromiseBase* root);
// Called when a root procedure reaches a wait after it was cancelled while running.
void QueueDestroy(PromiseBase* root);
// A routine's procedure ended on its own.
void RoutineEnded(std::uint32_t routine);

struct FinalAwaiter {
  bool await_ready() noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
    PromiseBase& p = h.promise();
    p.done = true;
    p.running = false;
    if (p.routine != 0) {
      RoutineEnded(p.routine);
      p.routine = 0;
    }
    if (p.continuation) {
      PromiseBase* root = p.Root();
      if (!root->cancelRequested) return p.continuation;
      // The chain was stopped while this part ran: the awaiting procedures do not go on.
      QueueDestroy(root);
      return std::noop_coroutine();
    }
    if (p.detached) {
      p.ReportUnobservedError();
      h.destroy();
    }
    return std::noop_coroutine();
  }
  void await_resume() noexcept {}
};

// Owns a procedure frame on behalf of a Task. Not copyable; moving hands the frame over.
class TaskBase {
 public:
  TaskBase() = default;
  TaskBase(const TaskBase&) = delete;
  TaskBase& operator=(const TaskBase&) = delete;

  bool IsValid() const { return _promise != nullptr; }  // holds a frame
  bool IsDone() const { return _promise != nullptr && _promise->done; }
  bool WasCancelled() const { return _cancelled; }   // its frame was stopped before it ended
  bool HasError() const { return _promise != nullptr && _promise->done && _promise->error != nullptr; }
  // Lets the procedure run on alone; it frees itself when it ends.
  void Forget() { Release(true); }

 protected:
  explicit TaskBase(PromiseBase* promise) : _promise(promise) { promise->holder = this; }
  TaskBase(TaskBase&& other) noexcept : _promise(std::exchange(other._promise, nullptr)) {
    _cancelled = other._cancelled;
    if (_promise != nullptr) _promise->holder = this;
  }
  TaskBase& operator=(TaskBase&& other) noexcept {
    if (this != &other) {
      Release(true);
      _promise = std::exchange(other._promise, nullptr);
      _cancelled = other._cancelled;
      if (_promise != nullptr) _promise->holder = this;
    }
    return *this;
  }
  ~TaskBase() { Release(true); }

  void Release(bool detach) {
    if (_promise == nullptr) return;
    PromiseBase* p = std::exchange(_promise, nullptr);
    p->holder = nullptr;
    if (!detach) return;
    if (p->done) {
      p->ReportUnobservedError();
      p->self.destroy();
    } else {
      p->detached = true;
    }
  }

  PromiseBase* _promise = nullptr;
  bool _cancelled = false;

  friend void CancelChain(PromiseBase*);
  friend void DestroyFrame(PromiseBase*);
  template <class>
  friend struct TaskAwaiter;
  friend class engine::Scheduler;
};

template <class T>
struct Promise;

// True for engine objects. Checked through a member type so that a lambda's closure type, still
// incomplete when its own coroutine starts, simply does not match.
template <class S>
concept EngineObject = requires { typename std::remove_cvref_t<S>::EngineObjectTag; };

// co_await of a Task: suspends until the awaited procedure ends, then gives its result.
template <class T>
struct TaskAwaiter {
  Task<T>& task;
  PromiseBase* awaiting = nullptr;

  bool await_ready() const noexcept { return task._promise == nullptr || task._promise->done; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    PromiseBase& me = h.promise();
    PromiseBase* awaited = task._promise;
    awaited->parent = &me;
    awaited->continuation = h;
    me.child = awaited;
    me.running = false;
    awaiting = &me;
  }
  T await_resume() {
    if (awaiting != nullptr) {
      awaiting->child = nullptr;
      awaiting->running = true;
    }
    return task.TakeResult();
  }
  ~TaskAwaiter() {
    // Reached with the awaited procedure unfinished only when the awaiting frame is destroyed:
    // the awaited one goes with it.
    PromiseBase* awaited = task._promise;
    if (awaited != nullptr && !awaited->done) {
      task.Release(false);
      awaited->self.destroy();
    }
  }
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;

  Promise() { self = std::coroutine_handle<Promise>::from_promise(*this); }
  template <class Self, class... A>
    requires EngineObject<Self>
  explicit Promise(Self& bound, A&...) : Promise() {
    owner = bound.GetInstanceId();
  }

  Task<T> get_return_object();
  FinalAwaiter final_suspend() noexcept { return {}; }
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Promise() { self = std::coroutine_handle<Promise>::from_promise(*this); }
  template <class Self, class... A>
    requires EngineObject<Self>
  explicit Promise(Self& bound, A&...) : Promise() {
    owner = bound.GetInstanceId();
  }

  Task<void> get_return_object();
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
};

}  // namespace detail

template <class T>
class Task : public detail::TaskBase {
 public:
  using promise_type = detail::Promise<T>;

  Task() = default;
  Task(Task&&) noexcept = default;
  Task& operator=(Task&&) noexcept = default;

  detail::TaskAwaiter<T> operator co_await() & { return {*this}; }
  detail::TaskAwaiter<T> operator co_await() && { return {*this}; }

  // The error the procedure ended with (marks it seen, so it is not logged).
  std::exception_ptr Error() const {
    if (!HasError()) return nullptr;
    _promise->errorObserved = true;
    return _promise->error;
  }
  // The result of a procedure that ended well; rethrows its error.
  T TakeResult() {
    if (_promise == nullptr) {
      throw std::logic_error(_cancelled ? "The awaited procedure was stopped." : "The task holds no procedure.");
    }
    _promise->errorObserved = true;
    if (_promise->error) std::rethrow_exception(_promise->error);
    if constexpr (!std::is_void_v<T>) {
      return std::move(*static_cast<promise_type*>(_promise)->value);
    }
  }

 private:
  friend struct detail::Promise<T>;
  explicit Task(detail::PromiseBase* promise) : TaskBase(promise) {}
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() {
  return Task<T>(this);
}
inline Task<void> Promise<void>::get_return_object() { return Task<void>(this); }
}  // namespace detail

}  // namespace engine
