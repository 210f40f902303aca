/*
 * Runs an InputManager inside a real engine scene: tests register recording listeners, feed it
 * pointer presses and releases, run frames and compare the log with the expected callbacks. The
 * listeners of a test share one log, so its order also shows who was called first. They are locals
 * registered by address, and input is set before the frame that should react to it.
 */
#include "flow/InputManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/loop/Engine.h"

namespace tethline {
namespace {

struct Listener : IInputListener {
  std::vector<std::string>* log;
  std::string name;
  InputManager* manager = nullptr;
  // Needs manager to be set first, because OnDragEnd calls through it without a null check.
  bool leaveOnEnd = false;
  Listener(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void OnDragStarted() override { log->push_back(name + " started"); }
  void OnDrag() override { log->push_back(name + " drag"); }
  void OnDragEnd() override {
    log->push_back(name + " end");
    // Leaves from inside the manager's own dispatch, after logging, so its end is still recorded.
    if (leaveOnEnd) manager->RemoveListener(this);
  }
};

struct InputManagerTest : ::testing::Test {
  std::vector<std::string> log;
  engine::Engine engine;
  // Initialized from engine, so it must stay declared below it.
  InputManager& manager = engine.ActiveScene().CreateObject("input").AddComponent<InputManager>();
  void SetUp() override { manager.Initialize(); }
};

TEST_F(InputManagerTest, APressGivesStartedThenDragsThenOneEnd) {
  Listener a(&log, "a"), b(&log, "b");
  manager.AddListener(&a);
  manager.AddListener(&b);
  manager.AddListener(&a);  // kept once
  engine::Input::PressPointer({1, 1});
  engine.RunFrame();
  engine.RunFrame();
  engine::Input::ReleasePointer({1, 1});
  engine.RunFrame();
  // Frame one starts, frame two drags, frame three ends; this fourth frame shows that the end is
  // not repeated.
  engine.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"a started", "b started", "a drag", "b drag", "a end", "b end"}));
}

TEST_F(InputManagerTest, APressAndReleaseInOneFrameOnlyStarts) {
  Listener a(&log, "a");
  manager.AddListener(&a);
  engine::Input::PressPointer({1, 1});
  engine::Input::ReleasePointer({1, 1});
  engine.RunFrame();
  // A late drag or end would show up in this second frame.
  engine.RunFrame();
  EXPECT_EQ(log, std::vector<std::string>{"a started"});
}

TEST_F(InputManagerTest, AListenerThatLeavesDuringItsEndIsNotCalledAgain) {
  Listener a(&log, "a"), b(&log, "b");
  a.manager = &manager;
  a.leaveOnEnd = true;
  manager.AddListener(&a);
  manager.AddListener(&b);
  Listener stranger(&log, "x");
  manager.RemoveListener(&stranger);  // not registered: nothing
  engine::Input::PressPointer({1, 1});
  engine.RunFrame();
  engine::Input::ReleasePointer({1, 1});
  engine.RunFrame();
  // b moved into a's place and is not called in that dispatch.
  EXPECT_EQ(log, (std::vector<std::string>{"a started", "b started", "a end"}));
  // The new press shows that b, though skipped in that dispatch, is still registered.
  log.clear();
  engine::Input::PressPointer({1, 1});
  engine.RunFrame();
  EXPECT_EQ(log, std::vector<std::string>{"b started"});
}

TEST_F(InputManagerTest, WithoutListenersNothingHappens) {
  Listener gone(&log, "gone");
  manager.AddListener(&gone);
  manager.RemoveListener(&gone);  // the last listener leaves: a whole touch reaches no one
  engine::Input::PressPointer({1, 1});
  EXPECT_NO_THROW(engine.RunFrame());
  engine.RunFrame();
  engine::Input::ReleasePointer({1, 1});
  engine.RunFrame();
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tethline
