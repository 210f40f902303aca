/*
 * Exercises Event by adding listeners that write to a shared log or counter, raising the event and
 * comparing what was recorded. Listeners are either an object with a member function, removed by
 * naming the same pair, or a callable, removed by the id AddListener returned. The tests fix the
 * order of calls, what a raise does when the list changes under it, and what happens to a listener
 * whose object is gone.
 */
#include "platform/events/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// Several listeners share one log through the pointer, so the log shows their order across
// objects; it must outlive them.
struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void OnEnd(bool isWin) { log->push_back(name + (isWin ? ":win" : ":loss")); }
  void OnStart() { log->push_back(name); }
};

TEST(EventTest, ListenersRunInTheOrderTheyWereAdded) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  Event<bool> end;
  end.AddListener(&b, &Listener::OnEnd);
  end.AddListener([&](bool) { log.push_back("lambda"); });
  end.AddListener(&a, &Listener::OnEnd);
  end.Raise(true);
  EXPECT_EQ(log, (std::vector<std::string>{"b:win", "lambda", "a:win"}));
}

TEST(EventTest, RaisingWithoutListenersDoesNothing) {
  Event<int> e;
  e.Raise(4);
  EXPECT_EQ(e.ListenerCount(), 0);
}

TEST(EventTest, ChangesDuringARaiseCountFromTheNextRaise) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, late{&log, "late"};
  Event<> start;
  // The first listener removes itself and the third one, and adds a new one: all three of the
  // current raise still run, once each; the next raise sees the new list.
  struct SelfRemoving {
    Event<>* event;
    Listener* other;
    Listener* late;
    std::vector<std::string>* log;
    void Run() {
      log->push_back("self");
      // Removes the listener that is running, so the raise must not lose its place in the list or
      // the callable it is executing.
      event->RemoveListener(this, &SelfRemoving::Run);
      event->RemoveListener(other, &Listener::OnStart);
      event->AddListener(late, &Listener::OnStart);
    }
  } self{&start, &a, &late, &log};
  start.AddListener(&self, &SelfRemoving::Run);
  start.AddListener([&] { log.push_back("middle"); });
  start.AddListener(&a, &Listener::OnStart);
  start.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"self", "middle", "a"}));
  log.clear();
  start.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"middle", "late"}));
}

TEST(EventTest, RemovalIsByIdentityAndTakesTheLastOccurrence) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  Event<> e;
  e.AddListener(&a, &Listener::OnStart);
  e.AddListener(&b, &Listener::OnStart);
  e.AddListener(&a, &Listener::OnStart);
  ListenerId plain = e.AddListener([&] { log.push_back("plain"); });
  // The list a, b, a, plain loses its last a, leaving a, b, plain; removing plain by id leaves a,
  // b.
  EXPECT_TRUE(e.RemoveListener(&a, &Listener::OnStart));
  EXPECT_TRUE(e.RemoveListener(plain));
  EXPECT_FALSE(e.RemoveListener(plain));
  Listener other{&log, "other"};
  EXPECT_FALSE(e.RemoveListener(&other, &Listener::OnStart));  // same method, other object
  e.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST(EventTest, ADestroyedObjectsListenerIsSkipped) {
  struct Watcher : Object {
    int calls = 0;
    void OnStart() { ++calls; }
  };
  Event<> e;
  auto gone = std::make_unique<Watcher>();
  Watcher stays;
  e.AddListener(gone.get(), &Watcher::OnStart);
  e.AddListener(&stays, &Watcher::OnStart);
  // The listener stays registered while its object is freed. Watcher derives from Object, unlike
  // Listener above, and the raise must pass over the dead one without calling into it.
  gone.reset();
  e.Raise();
  EXPECT_EQ(stays.calls, 1);
}

TEST(EventTest, PassesItsArgumentToEveryListener) {
  Event<int> completed;
  std::vector<int> seen;
  completed.AddListener([&](int i) { seen.push_back(i); });
  completed.AddListener([&](int i) { seen.push_back(i * 10); });
  completed.Raise(4);
  EXPECT_EQ(seen, (std::vector<int>{4, 40}));
}

}  // namespace
}  // namespace engine
