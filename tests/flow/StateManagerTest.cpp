/*
 * Checks a state machine keyed by an enum through a log of strings: the machine and its states
 * append a line in their callbacks, so one comparison fixes both which ran and in what order.
 * Tests initialize the machine, switch states by key and run engine frames to deliver updates. A
 * second machine has states that ask it for its current key while they are being entered or left.
 */
#include "flow/StateManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/loop/Engine.h"

namespace tethline {
namespace {

// Missing is never put into States, which makes it the unknown key for the failure test.
enum class Key { A, B, C, Missing };

struct Log {
  std::vector<std::string> lines;
};

// Takes neither frames nor steps, since it implements no update interface; the derived states add
// those.
class Plain : public BaseState<Key> {
 public:
  Plain(Key key, std::string name, Log* log) : BaseState(key), _name(std::move(name)), _log(log) {}
  void OnEnter() override { _log->lines.push_back(_name + " enter"); }
  void OnExit() override { _log->lines.push_back(_name + " exit"); }

 protected:
  std::string _name;
  Log* _log;
};

class Framed final : public Plain, public IUpdateState {
 public:
  using Plain::Plain;
  void OnUpdate() override { _log->lines.push_back(_name + " frame"); }
};

class Stepped final : public Plain, public IUpdateState, public IFixedUpdateState {
 public:
  using Plain::Plain;
  void OnUpdate() override { _log->lines.push_back(_name + " frame"); }
  void OnFixedUpdate() override { _log->lines.push_back(_name + " step"); }
};

class Machine final : public StateManager<Key> {
 public:
  explicit Machine(Log* log) : _log(log) {}

 protected:
  void Init() override { _log->lines.push_back("init"); }
  void SetStates() override {
    States.emplace(Key::A, std::make_unique<Plain>(Key::A, "A", _log));
    States.emplace(Key::B, std::make_unique<Framed>(Key::B, "B", _log));
    States.emplace(Key::C, std::make_unique<Stepped>(Key::C, "C", _log));
    // Comes last because switching needs the key to be in States already; an absent one throws
    // std::out_of_range.
    SetStateWithKey(Key::A);
  }

 private:
  Log* _log;
};

struct MachineTest : ::testing::Test {
  // Declared before engine so that it is destroyed after it: the machine and its states keep raw
  // pointers to this log.
  Log log;
  engine::Engine engine;
  Machine& machine = engine.ActiveScene().CreateObject("machine").AddComponent<Machine>(&log);
};

TEST_F(MachineTest, InitializeRunsInitThenEntersTheFirstState) {
  // Adding the component does not enter a state; until Initialize there is no current key to
  // return.
  EXPECT_THROW(machine.GetCurrentState(), std::logic_error);
  machine.Initialize();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"init", "A enter"}));
  EXPECT_EQ(machine.GetCurrentState(), Key::A);
}

TEST_F(MachineTest, TransitionsLeaveThenEnterAndIgnoreTheCurrentState) {
  machine.Initialize();
  // Drops the "init" and "A enter" lines, leaving only the transitions below.
  log.lines.clear();
  machine.SetStateWithKey(Key::A);  // already current: nothing
  machine.SetStateWithKey(Key::B);
  machine.SetStateWithKey(Key::A);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"A exit", "B enter", "B exit", "A enter"}));
}

TEST_F(MachineTest, FramesAndStepsReachOnlyStatesThatTakeThem) {
  machine.Initialize();
  struct Case {
    Key state;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {Key::A, {}},
      {Key::B, {"B frame"}},                  // frames only
      {Key::C, {"C step", "C frame"}},        // one 0.02 s frame: one step, then the frame
  };
  for (const Case& c : cases) {
    machine.SetStateWithKey(c.state);
    // Clears the exit and enter lines of the switch, so only the frame's callbacks are compared.
    // For the first case the switch itself does nothing, as A is already current.
    log.lines.clear();
    engine.RunFrame(0.02f);
    EXPECT_EQ(log.lines, c.expected);
  }
}

// A state that notes which state the machine calls current while it is entered and left.
class Watching final : public BaseState<Key> {
 public:
  Watching(Key key, std::string name, Log* log, const StateManager<Key>* machine)
      : BaseState(key), _name(std::move(name)), _log(log), _machine(machine) {}
  void OnEnter() override { _log->lines.push_back(_name + " enter, current " + Current()); }
  void OnExit() override { _log->lines.push_back(_name + " exit, current " + Current()); }

 private:
  // Turns the key into its letter, so Key::B, value 1, gives 'A' + 1 = "B". With no current state
  // the exception becomes "none", so a key set too late would show in the log as a wrong line
  // instead of stopping the test.
  std::string Current() const {
    try {
      return std::string(1, static_cast<char>('A' + static_cast<int>(_machine->GetCurrentState())));
    } catch (const std::logic_error&) {
      return "none";
    }
  }
  std::string _name;
  Log* _log;
  // Points back to the machine whose States owns this state.
  const StateManager<Key>* _machine;
};

class WatchedMachine final : public StateManager<Key> {
 public:
  explicit WatchedMachine(Log* log) : _log(log) {}

 protected:
  void Init() override {}
  void SetStates() override {
    States.emplace(Key::A, std::make_unique<Watching>(Key::A, "A", _log, this));
    States.emplace(Key::B, std::make_unique<Watching>(Key::B, "B", _log, this));
    SetStateWithKey(Key::A);
  }

 private:
  Log* _log;
};

TEST_F(MachineTest, TheNewStateIsCurrentWhileItIsEnteredAndTheOldOneWhileItIsLeft) {
  // Shares the log with the fixture's own machine, which is never initialized here and so adds no
  // lines.
  auto& watched = engine.ActiveScene().CreateObject("watched").AddComponent<WatchedMachine>(&log);
  watched.Initialize();
  watched.SetStateWithKey(Key::B);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"A enter, current A", "A exit, current A", "B enter, current B"}));
}

TEST_F(MachineTest, AnUnknownKeyFailsAndKeepsTheCurrentState) {
  machine.Initialize();
  machine.SetStateWithKey(Key::B);
  log.lines.clear();
  EXPECT_THROW(machine.SetStateWithKey(Key::Missing), std::out_of_range);
  EXPECT_TRUE(log.lines.empty());  // nothing left, nothing entered
  EXPECT_EQ(machine.GetCurrentState(), Key::B);
  // Shows that B still receives frames after the failed switch, beyond its key still being
  // reported.
  engine.RunFrame(0.01f);
  EXPECT_EQ(log.lines, std::vector<std::string>{"B frame"});
}

}  // namespace
}  // namespace tethline
