#include "platform/tasks/Scheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace engine {
namespace {
Scheduler* g_current = nullptr;
}  // namespace

namespace detail {

void PromiseBase::ReportUnobservedError() {
  if (!error || errorObserved) return;
  errorObserved = true;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error(std::string("Unhandled exception in an asynchronous procedure: ") + e.what());
  } catch (...) {
    Log::Error("Unhandled exception in an asynchronous procedure.");
  }
}

void DestroyFrame(PromiseBase* root) {
  if (root->holder != nullptr) {
    root->holder->_promise = nullptr;
    root->holder->_cancelled = true;
    root->holder = nullptr;
  }
  if (root->routine != 0) {
    if (Scheduler* s = Scheduler::Current()) s->RemoveRoutine(root->routine);
    root->routine = 0;
  }
  // Destroying the frame destroys what it awaits (TaskAwaiter) and withdraws its waits (Wait).
  root->self.destroy();
}

void CancelChain(PromiseBase* root) {
  if (root->inDestroyQueue) return;
  if (root->done) return;  // ended already; its holder or itself frees the frame
  if (root->ChainRunning()) {
    root->cancelRequested = true;  // dropped at its next wait, or ends without resuming its caller
    return;
  }
  DestroyFrame(root);
}

void QueueDestroy(PromiseBase* root) {
  if (Scheduler* s = Scheduler::Current()) {
    s->QueueDestroy(root);
  } else {
    DestroyFrame(root);
  }
}

void RoutineEnded(std::uint32_t routine) {
  if (Scheduler* s = Scheduler::Current()) s->RemoveRoutine(routine);
}

}  // namespace detail

Wait::~Wait() {
  if (_scheduler != nullptr) _scheduler->Withdraw(*this);
}

bool Wait::Suspend(std::coroutine_handle<> h, detail::PromiseBase* promise) {
  _promise = promise;
  promise->running = false;
  detail::PromiseBase* root = promise->Root();
  if (root->cancelRequested) {
    detail::QueueDestroy(root);
    return true;  // stays suspended until the scheduler frees it
  }
  Scheduler* scheduler = Scheduler::Current();
  if (scheduler == nullptr) {
    promise->running = true;
    throw std::logic_error("A procedure waited with no engine loop running.");
  }
  scheduler->Register(*this, h, promise);
  return true;
}

Scheduler::Scheduler() : _previous(g_current) {
  g_current = this;
  _slots.emplace_back();  // slot 0 means "not registered"
}

Scheduler::~Scheduler() {
  // Drop every procedure that still waits. Destroying one chain can withdraw other slots.
  for (std::uint32_t i = 1; i < _slots.size(); ++i) {
    if (_slots[i].pending) detail::CancelChain(_slots[i].promise->Root());
  }
  ProcessDestroyQueue();
  g_current = _previous;
}

Scheduler* Scheduler::Current() { return g_current; }

void Scheduler::Register(Wait& wait, std::coroutine_handle<> h, detail::PromiseBase* promise) {
  std::uint32_t index;
  if (!_freeSlots.empty()) {
    index = _freeSlots.back();
    _freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  Slot& slot = _slots[index];
  slot.handle = h;
  slot.promise = promise;
  slot.frame = _frame;
  slot.seconds = wait._seconds;
  slot.elapsed = 0.0f;
  slot.kind = wait._kind;
  slot.pending = true;
  ++_pending;
  wait._scheduler = this;
  wait._slot = index;
  wait._generation = slot.generation;
  switch (wait._kind) {
    case WaitKind::Seconds:
    case WaitKind::UnscaledSeconds:
    case WaitKind::NextFrame: Enlist(_frameWaits, index); break;
    case WaitKind::PhysicsStep: Enlist(_stepWaits, index); break;
    case WaitKind::EndOfPhysicsStep: Enlist(_endStepWaits, index); break;
  }
}

// A list about to grow first lets go of the waits withdrawn from it since it was last walked
// (their procedures stopped or ended meanwhile), in order: a game that starts and stops
// procedures while no frame runs to walk the lists, as a level built again and again does,
// keeps them and the slots at the size its live waits need.
void Scheduler::Enlist(std::vector<std::uint32_t>& list, std::uint32_t index) {
  if (list.size() == list.capacity()) {
    std::size_t kept = 0;
    for (const std::uint32_t waiting : list) {
      if (_slots[waiting].pending) {
        list[kept++] = waiting;
      } else {
        FreeSlot(waiting);
      }
    }
    list.resize(kept);
  }
  list.push_back(index);
}

void Scheduler::Withdraw(const Wait& wait) {
  Slot& slot = _slots[wait._slot];
  if (slot.generation != wait._generation || !slot.pending) return;
  // The slot stays in its phase list until that list is next walked, which frees it.
  slot.pending = false;
  slot.handle = {};
  slot.promise = nullptr;
  --_pending;
}

void Scheduler::FreeSlot(std::uint32_t index) {
  Slot& slot = _slots[index];
  if (slot.pending) --_pending;
  slot.pending = false;
  slot.handle = {};
  slot.promise = nullptr;
  ++slot.generation;
  _freeSlots.push_back(index);
}

void Scheduler::Resume(std::uint32_t index) {
  std::coroutine_handle<> handle = _slots[index].handle;
  detail::PromiseBase* promise = _slots[index].promise;
  FreeSlot(index);
  if (!promise->OwnersAlive()) {
    detail::CancelChain(promise->Root());
  } else {
    handle.resume();
  }
  ProcessDestroyQueue();
}

template <class Ready>
void Scheduler::ResumeList(std::vector<std::uint32_t>& list, Ready ready) {
  // Walk a copy: procedures resumed here register their next waits in the live list, which
  // then follow the ones still waiting from before, so resumption stays first come, first served.
  _processing.swap(list);
  _keep.clear();
  for (std::uint32_t index : _processing) {
    if (!_slots[index].pending) {
      FreeSlot(index);
      continue;
    }
    if (!ready(_slots[index])) {
      _keep.push_back(index);
      continue;
    }
    Resume(index);
  }
  _processing.clear();
  _keep.insert(_keep.end(), list.begin(), list.end());
  list.swap(_keep);
  _keep.clear();
}

void Scheduler::BeginFrame() { ++_frame; }

void Scheduler::ResumePhysicsStepWaits() {
  ResumeList(_stepWaits, [](const Slot&) { return true; });
}

void Scheduler::ResumeEndOfPhysicsStepWaits() {
  ResumeList(_endStepWaits, [](const Slot&) { return true; });
}

void Scheduler::ResumeFrameWaits(float deltaTime, float unscaledDeltaTime) {
  // Frame times such as 1/30 s or 0.02 s have no exact float form; summed in double and
  // compared with a 10 us tolerance, a 3 s wait at 30 frames a second takes exactly 90 frames.
  constexpr double Tolerance = 1e-5;
  const std::uint64_t frame = _frame;
  ResumeList(_frameWaits, [&](Slot& slot) {
    if (slot.frame == frame) return false;
    switch (slot.kind) {
      case WaitKind::Seconds: slot.elapsed += deltaTime; break;
      case WaitKind::UnscaledSeconds: slot.elapsed += unscaledDeltaTime; break;
      default: return true;
    }
    return slot.elapsed + Tolerance >= slot.seconds;
  });
  ProcessDestroyQueue();
}

void Scheduler::QueueDestroy(detail::PromiseBase* root) {
  if (root->inDestroyQueue) return;
  root->inDestroyQueue = true;
  _destroyQueue.push_back(root);
}

void Scheduler::ProcessDestroyQueue() {
  while (!_destroyQueue.empty()) {
    detail::PromiseBase* root = _destroyQueue.back();
    _destroyQueue.pop_back();
    root->inDestroyQueue = false;
    detail::DestroyFrame(root);
  }
}

RoutineHandle Scheduler::StartRoutine(Task<> task, ObjectId owner) {
  detail::PromiseBase* promise = task._promise;
  if (promise == nullptr || promise->done) return {};  // ended within its first part
  if (++_nextRoutine == 0) ++_nextRoutine;
  promise->routine = _nextRoutine;
  _routines.push_back({_nextRoutine, owner, promise});
  task.Forget();
  return {_nextRoutine};
}

bool Scheduler::StopRoutine(RoutineHandle routine) {
  if (!routine) return false;
  auto it = std::find_if(_routines.begin(), _routines.end(), [&](const Routine& r) { return r.id == routine.id; });
  if (it == _routines.end()) return false;
  detail::PromiseBase* promise = it->promise;
  _routines.erase(it);
  promise->routine = 0;
  detail::CancelChain(promise);
  return true;
}

bool Scheduler::IsRoutineRunning(RoutineHandle routine) const {
  return routine && std::any_of(_routines.begin(), _routines.end(), [&](const Routine& r) { return r.id == routine.id; });
}

void Scheduler::StopRoutinesWhere(const std::function<bool(ObjectId)>& test) {
  // Collect first: stopping a routine can end others (their frames go with it). The scratch list
  // keeps its capacity, so deactivating pooled objects does not allocate.
  _doomed.clear();
  for (const Routine& r : _routines) {
    if (test(r.owner)) _doomed.push_back({r.id});
  }
  for (std::size_t i = 0; i < _doomed.size(); ++i) StopRoutine(_doomed[i]);
  _doomed.clear();
}

void Scheduler::RemoveRoutine(std::uint32_t id) {
  auto it = std::find_if(_routines.begin(), _routines.end(), [&](const Routine& r) { return r.id == id; });
  if (it != _routines.end()) _routines.erase(it);
}

}  // namespace engine
