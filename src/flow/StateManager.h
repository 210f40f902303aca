#pragma once
// A small state machine framework: a machine is a component holding one state object per key
// and a current state; it enters and leaves states on request and hands frames and physics steps
// to the current state when that state takes them. States are plain objects the machine owns.

#include <map>
#include <memory>
#include <stdexcept>

#include "platform/scene/Component.h"

namespace tethline {

// A state that takes frames.
class IUpdateState {
 public:
  virtual ~IUpdateState() = default;
  virtual void OnUpdate() = 0;
};

// A state that takes physics steps.
class IFixedUpdateState {
 public:
  virtual ~IFixedUpdateState() = default;
  virtual void OnFixedUpdate() = 0;
};

template <class TEState>
class BaseState {
 public:
  virtual ~BaseState() = default;
  TEState StateKey() const { return _stateKey; }
  virtual void OnEnter() = 0;
  virtual void OnExit() = 0;

 protected:
  explicit BaseState(TEState key) : _stateKey(key) {}
  TEState NextStateKey{};  // the state that normally follows; the machine does not read it

 private:
  TEState _stateKey;
};

template <class TEState>
class StateManager : public engine::Component {
 public:
  // Init(), then SetStates(), which ends by entering the first state.
  void Initialize() {
    Init();
    SetStates();
  }
  // Switches to the state under `stateKey`; nothing happens when it is the current one. An
  // unregistered key throws std::out_of_range before anything is left.
  void SetStateWithKey(TEState stateKey) { TransitionToState(stateKey); }
  // The key of the current state; std::logic_error before the first state was entered.
  TEState GetCurrentState() const {
    if (_currentState == nullptr) throw std::logic_error("The state machine has no current state yet.");
    return _currentState->StateKey();
  }

 protected:
  virtual void SetStates() = 0;
  virtual void Init() = 0;

  void Update() override {
    if (_updateState != nullptr) _updateState->OnUpdate();
  }
  void FixedUpdate() override {
    if (_fixedUpdateState != nullptr) _fixedUpdateState->OnFixedUpdate();
  }

  std::map<TEState, std::unique_ptr<BaseState<TEState>>> States;

 private:
  void TransitionToState(TEState stateKey) {
    BaseState<TEState>* next = States.at(stateKey).get();
    if (_currentState != nullptr) {
      if (next == _currentState) return;
      _currentState->OnExit();
    }
    _currentState = next;
    // The state's kind decides what it takes; known once per transition.
    _updateState = dynamic_cast<IUpdateState*>(next);
    _fixedUpdateState = dynamic_cast<IFixedUpdateState*>(next);
    _currentState->OnEnter();
  }

  BaseState<TEState>* _currentState = nullptr;
  IUpdateState* _updateState = nullptr;
  IFixedUpdateState* _fixedUpdateState = nullptr;
};

}  // namespace tethline
