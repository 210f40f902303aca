/*
 * Checks coroutine procedures against a scheduler that the tests drive by hand, without an engine.
 * Calling a procedure runs it up to its first wait inside the call; from then on it moves when the
 * scheduler is told to resume the phase it waits for: the start of a physics step, the end of one,
 * or the frame's waits. The waits name no scheduler, so a test constructs its Loop before it calls
 * a procedure. A static count of live Sentinels shows when a coroutine frame has been destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/tasks/Scheduler.h"

namespace engine {
namespace {

constexpr float Frame = 1.0f / 30.0f;

// Drives a scheduler as the engine loop does: physics steps first, then the frame's waits.
struct Loop {
  Scheduler scheduler;
  // A negative unscaled means that real time equals dt. Passing dt 0 with a positive unscaled
  // models stopped game time, as RunFrame(0.0f, 0, Frame) does.
  void RunFrame(float dt = Frame, int physicsSteps = 0, float unscaled = -1.0f) {
    scheduler.BeginFrame();
    for (int i = 0; i < physicsSteps; ++i) Step();
    scheduler.ResumeFrameWaits(dt, unscaled < 0 ? dt : unscaled);
  }
  // The start phase goes first, so a procedure it resumes can wait for the end of the step and be
  // resumed by the second call.
  void Step() {
    scheduler.ResumePhysicsStepWaits();
    scheduler.ResumeEndOfPhysicsStepWaits();
  }
};

// Counts live instances, to see that frames (and their locals) are freed.
struct Sentinel {
  // The count is shared across tests, which compare it with absolute numbers, so a frame that
  // outlives its test would upset later ones.
  static inline int live = 0;
  Sentinel() { ++live; }
  ~Sentinel() { --live; }
};

Task<> Record(std::vector<std::string>& log, float seconds) {
  log.push_back("start");
  co_await WaitSeconds(seconds);
  log.push_back("resumed");
}

TEST(TaskTest, FirstPartRunsInsideTheCallerAndTheRestAfterTheWait) {
  Loop loop;
  std::vector<std::string> log;
  loop.scheduler.BeginFrame();
  Record(log, 0.1f);  // dropped at once: fire and forget
  EXPECT_EQ(log, std::vector<std::string>{"start"});
  loop.scheduler.ResumeFrameWaits(Frame, Frame);  // the frame it was made in does not count
  loop.RunFrame();
  loop.RunFrame();
  EXPECT_EQ(log.size(), 1u);
  loop.RunFrame();  // three frame times of 1/30 s reach 0.1 s
  EXPECT_EQ(log, (std::vector<std::string>{"start", "resumed"}));
  EXPECT_EQ(loop.scheduler.PendingWaits(), 0u);
}

TEST(TaskTest, FramesNeededForAWaitFollowTheFrameTimes) {
  struct Case {
    float seconds, dt;
    int frames;
  };
  // A wait ends in the first frame whose summed time reaches it: 0.5 s at 0.3 s needs two (0.3,
  // then 0.6), and 0.101 s needs a fourth frame as three give only 0.1 s. Whole multiples such as
  // 3 s in 90 frames must not slip by one through float rounding, and 0 s still takes one frame.
  const Case cases[] = {{0.0f, Frame, 1},  {0.1f, Frame, 3},  {0.2f, Frame, 6},   {3.0f, Frame, 90},
                        {0.5f, 0.25f, 2}, {0.5f, 0.3f, 2}, {1.0f, 0.02f, 50}, {0.101f, Frame, 4}};
  for (const Case& c : cases) {
    Loop loop;
    std::vector<std::string> log;
    loop.scheduler.BeginFrame();
    Record(log, c.seconds);
    loop.scheduler.ResumeFrameWaits(c.dt, c.dt);
    int frames = 0;
    // The cap turns a wait that never ends into a failed comparison instead of a hang.
    while (log.size() < 2 && frames < 1000) {
      loop.RunFrame(c.dt);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.seconds << " s at " << c.dt;
  }
}

TEST(TaskTest, GameTimeWaitsStopWithTimeButUnscaledWaitsGoOn) {
  Loop loop;
  int scaled = 0, unscaled = 0;
  // The counter is a parameter, not a capture: a coroutine frame keeps its parameters, while
  // captures stay in the lambda object, which the frame only refers to.
  auto scaledWait = [](int& n) -> Task<> {
    co_await WaitSeconds(0.1f);
    ++n;
  };
  auto unscaledWait = [](int& n) -> Task<> {
    co_await WaitUnscaledSeconds(0.1f);
    ++n;
  };
  scaledWait(scaled);
  unscaledWait(unscaled);
  for (int i = 0; i < 10; ++i) loop.RunFrame(0.0f, 0, Frame);  // time scale 0
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
}

TEST(TaskTest, PhysicsStepWaitsResumeAtTheirPhase) {
  Loop loop;
  std::vector<std::string> log;
  auto proc = [](std::vector<std::string>& log) -> Task<> {
    co_await NextPhysicsStep();
    log.push_back("step start");
    co_await EndOfPhysicsStep();  // made inside the step: the end of this same step
    log.push_back("step end");
    co_await NextPhysicsStep();
    log.push_back("next step start");
  };
  proc(log);
  loop.RunFrame(Frame, 0);  // a frame without physics steps resumes nothing
  EXPECT_TRUE(log.empty());
  loop.scheduler.BeginFrame();
  loop.scheduler.ResumePhysicsStepWaits();
  EXPECT_EQ(log, std::vector<std::string>{"step start"});
  loop.scheduler.ResumeEndOfPhysicsStepWaits();
  EXPECT_EQ(log.size(), 2u);
  loop.scheduler.ResumePhysicsStepWaits();
  EXPECT_EQ(log.size(), 3u);
}

TEST(TaskTest, WaitsMadeWhileAPhaseIsResumedWaitForItsNextTurn) {
  Loop loop;
  int steps = 0;
  auto everyStep = [](int& n) -> Task<> {
    for (;;) {
      // Waits again while the phase is still being resumed. Were the new wait taken up in the same
      // pass, this loop would never leave the first step.
      co_await NextPhysicsStep();
      ++n;
    }
  };
  everyStep(steps);
  loop.RunFrame(Frame, 3);
  EXPECT_EQ(steps, 3);
}

TEST(TaskTest, ProceduresThatWaitTheSameTimeResumeInTheOrderTheyWaited) {
  Loop loop;
  std::vector<int> order;
  // With frames of 1/30 s, procedure 1 waits again in frame 1 and ends in frame 4; procedure 2
  // passes 0.05 s in frame 2 and ends in frame 5.
  auto proc = [](std::vector<int>& order, int id, float first) -> Task<> {
    co_await WaitSeconds(first);
    co_await WaitSeconds(0.1f);
    order.push_back(id);
  };
  proc(order, 1, 0.0f);   // waits again after one frame
  proc(order, 2, 0.05f);  // waits again after two frames, behind 1
  for (int i = 0; i < 10; ++i) loop.RunFrame();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(TaskTest, DroppedProcedureRunsToItsEndAndFreesItsFrame) {
  Loop loop;
  bool ended = false;
  auto proc = [](bool& ended) -> Task<> {
    Sentinel s;
    co_await NextFrame();
    ended = true;
  };
  proc(ended);
  EXPECT_EQ(Sentinel::live, 1);
  loop.RunFrame();
  EXPECT_TRUE(ended);
  EXPECT_EQ(Sentinel::live, 0);
}

Task<int> Twice(int x) {
  co_await NextFrame();
  co_return 2 * x;
}

Task<int> Failing() {
  co_await NextFrame();
  throw std::runtime_error("boom");
}

TEST(TaskTest, AwaitingGivesTheResultOrTheError) {
  Loop loop;
  int result = 0;
  std::string caught;
  auto parent = [](int& result, std::string& caught) -> Task<> {
    result = co_await Twice(21);
    try {
      co_await Failing();
    } catch (const std::exception& e) {
      caught = e.what();
    }
  };
  LogCapture capture;
  Task<> t = parent(result, caught);
  for (int i = 0; i < 4; ++i) loop.RunFrame();
  EXPECT_TRUE(t.IsDone());
  EXPECT_FALSE(t.HasError());
  EXPECT_EQ(result, 42);
  EXPECT_EQ(caught, "boom");
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);  // the error was handled, nothing to report
}

TEST(TaskTest, AnExceptionEndsThatProcedureOnlyAndIsLogged) {
  Loop loop;
  LogCapture capture;
  int other = 0;
  auto fails = []() -> Task<> {
    co_await NextFrame();
    throw std::runtime_error("level file gone");
  };
  auto counts = [](int& n) -> Task<> {
    for (int i = 0; i < 3; ++i) {
      co_await NextFrame();
      ++n;
    }
  };
  fails();
  counts(other);
  for (int i = 0; i < 4; ++i) loop.RunFrame();
  EXPECT_EQ(other, 3);
  ASSERT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "level file gone"));
}

TEST(TaskTest, AnExceptionBeforeTheFirstWaitStaysInsideTheProcedure) {
  Loop loop;
  LogCapture capture;
  auto failsAtOnce = []() -> Task<> {
    throw std::runtime_error("at once");
    // Never reached, but it makes the lambda a coroutine; without it the throw would leave the
    // call itself.
    co_return;
  };
  EXPECT_NO_THROW(failsAtOnce());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "at once"));
}

TEST(TaskTest, AHeldTaskCarriesItsErrorToWhoeverReadsIt) {
  Loop loop;
  LogCapture capture;
  Task<int> t = Failing();
  loop.RunFrame();
  ASSERT_TRUE(t.HasError());
  EXPECT_THROW(t.TakeResult(), std::runtime_error);
  t = Task<int>();  // releasing a read error logs nothing
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

struct Owner : Object {
  int steps = 0;
  // The coroutine frame holds this, and ++steps writes through it, so a resume after the object is
  // gone would touch freed memory.
  Task<> Count() {
    Sentinel s;
    for (;;) {
      co_await NextFrame();
      ++steps;
    }
  }
};

TEST(TaskTest, AProcedureBoundToADestroyedObjectIsDroppedNotResumed) {
  Loop loop;
  LogCapture capture;
  auto owner = std::make_unique<Owner>();
  owner->Count();
  loop.RunFrame();
  EXPECT_EQ(owner->steps, 1);
  owner.reset();  // the object goes; its procedure must not touch it again
  loop.RunFrame();
  EXPECT_EQ(Sentinel::live, 0);
  EXPECT_EQ(loop.scheduler.PendingWaits(), 0u);
  EXPECT_EQ(capture.Entries().size(), 0u);
}

TEST(TaskTest, AwaitedProcedureIsDroppedWithItsBoundCaller) {
  Loop loop;
  auto owner = std::make_unique<Owner>();
  struct Caller : Object {
    Task<> Run(bool& after) {
      co_await Inner();
      after = true;
    }
    // Static, so it has no object of its own. It goes because the procedure awaiting it goes.
    static Task<> Inner() {
      Sentinel s;
      co_await WaitSeconds(1.0f);
    }
  };
  auto caller = std::make_unique<Caller>();
  bool after = false;
  caller->Run(after);
  EXPECT_EQ(Sentinel::live, 1);
  caller.reset();
  for (int i = 0; i < 40; ++i) loop.RunFrame();
  EXPECT_FALSE(after);
  EXPECT_EQ(Sentinel::live, 0);
}

// Has no end of its own, so its frame is freed only from outside. At 1/30 s per frame it ticks in
// frames 3, 6 and 9 after its start, which the tick counts in the tests below rely on.
Task<> Routine(int& ticks) {
  Sentinel s;
  for (;;) {
    co_await WaitSeconds(0.1f);
    ++ticks;
  }
}

TEST(TaskTest, StoppedRoutineDoesNotResumeAndFreesItsFrame) {
  Loop loop;
  int ticks = 0;
  // The argument is evaluated first, so the routine has already run to its first wait when
  // StartRoutine receives it.
  RoutineHandle h = loop.scheduler.StartRoutine(Routine(ticks), ObjectId{});
  EXPECT_TRUE(loop.scheduler.IsRoutineRunning(h));
  for (int i = 0; i < 4; ++i) loop.RunFrame();
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(loop.scheduler.StopRoutine(h));
  EXPECT_FALSE(loop.scheduler.StopRoutine(h));
  for (int i = 0; i < 10; ++i) loop.RunFrame();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(Sentinel::live, 0);
  EXPECT_EQ(loop.scheduler.RoutineCount(), 0u);
}

TEST(TaskTest, RoutinesStartedAndStoppedWithNoFrameBetweenKeepTheirRoomAtWhatTheyNeed) {
  // As a level built again and again does: its pieces start waiting procedures, and going back
  // to the pool stops them, while no frame runs.
  Loop loop;
  int ticks = 0;
  RoutineHandle longLived = loop.scheduler.StartRoutine(Routine(ticks), ObjectId{});
  for (int round = 0; round < 1000; ++round) {
    RoutineHandle a = loop.scheduler.StartRoutine(Routine(ticks), ObjectId{});
    RoutineHandle b = loop.scheduler.StartRoutine(Routine(ticks), ObjectId{});
    EXPECT_TRUE(loop.scheduler.StopRoutine(a));
    EXPECT_TRUE(loop.scheduler.StopRoutine(b));
  }
  // The 1000 rounds made 2000 waits and stopped them again. Room given back only by a running
  // frame would have grown to about that many slots.
  EXPECT_LE(loop.scheduler.WaitSlots(), 16u);
  EXPECT_EQ(loop.scheduler.PendingWaits(), 1u);
  // The one still waiting resumes as before.
  for (int i = 0; i < 4; ++i) loop.RunFrame();
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(loop.scheduler.StopRoutine(longLived));
}

TEST(TaskTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
  Loop loop;
  struct State {
    Scheduler* scheduler;
    RoutineHandle self;
    int after = 0;
  } state{&loop.scheduler, {}, 0};
  auto selfStopping = [](State& st) -> Task<> {
    Sentinel s;
    co_await WaitSeconds(0.1f);
    st.scheduler->StopRoutine(st.self);  // while running: takes effect at the next wait
    ++st.after;
    co_await NextFrame();
    ++st.after;
  };
  // The handle is stored only after the first part has run, so the procedure must wait before it
  // reads st.self.
  state.self = loop.scheduler.StartRoutine(selfStopping(state), ObjectId{});
  for (int i = 0; i < 10; ++i) loop.RunFrame();
  // One, not two: the stop lets the running part go on, and the wait for the next frame then drops
  // the procedure.
  EXPECT_EQ(state.after, 1);
  EXPECT_EQ(Sentinel::live, 0);
  EXPECT_FALSE(loop.scheduler.IsRoutineRunning(state.self));
}

TEST(TaskTest, RoutinesEndOnTheirOwnAndCanBeStoppedByObject) {
  Loop loop;
  int ticksA = 0, ticksB = 0;
  auto once = []() -> Task<> { co_await NextFrame(); };
  RoutineHandle ended = loop.scheduler.StartRoutine(once(), ObjectId{7, 1});
  RoutineHandle a = loop.scheduler.StartRoutine(Routine(ticksA), ObjectId{1, 1});
  RoutineHandle b = loop.scheduler.StartRoutine(Routine(ticksB), ObjectId{2, 1});
  loop.RunFrame();
  EXPECT_FALSE(loop.scheduler.IsRoutineRunning(ended));
  loop.scheduler.StopRoutinesWhere([](ObjectId id) { return id.index == 1; });
  EXPECT_FALSE(loop.scheduler.IsRoutineRunning(a));
  EXPECT_TRUE(loop.scheduler.IsRoutineRunning(b));
  for (int i = 0; i < 4; ++i) loop.RunFrame();
  // Stopped after one frame, a never reached its first tick in frame 3; b has run five frames and
  // ticked once.
  EXPECT_EQ(ticksA, 0);
  EXPECT_EQ(ticksB, 1);
}

TEST(TaskTest, ARoutineThatEndsInItsFirstPartIsNoRoutine) {
  Loop loop;
  auto immediate = []() -> Task<> { co_return; };
  EXPECT_FALSE(loop.scheduler.StartRoutine(immediate(), ObjectId{}));
}

TEST(TaskTest, DestroyingTheSchedulerFreesEveryWaitingProcedure) {
  Task<> held;
  {
    Loop loop;
    int ticks = 0;
    Routine(ticks);
    held = Routine(ticks);
    loop.scheduler.StartRoutine(Routine(ticks), ObjectId{});
    EXPECT_EQ(Sentinel::live, 3);
  }
  EXPECT_EQ(Sentinel::live, 0);
  EXPECT_FALSE(held.IsValid());
  EXPECT_TRUE(held.WasCancelled());
}

TEST(TaskTest, RestartingProceduresStopUsingTheHeapOnceWarm) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "frames are not recycled under the address sanitizer";
#endif
  Loop loop;
  struct Watcher {
    static Task<> Run(int& runs) {
      co_await WaitSeconds(0.2f);
      // The new procedure is made while the old frame is still alive, so the pool has to serve two
      // at a time. The 200th run starts no other.
      if (++runs < 200) Run(runs);
    }
  };
  int runs = 0;
  Watcher::Run(runs);
  for (int i = 0; i < 60; ++i) loop.RunFrame();
  // Each run takes six frames, so about ten runs have warmed the pool by now. The remaining 190
  // need some 1140 frames, well within the 3000.
  const std::size_t warm = FramePool::HeapAllocations();
  for (int i = 0; i < 3000; ++i) loop.RunFrame();
  EXPECT_EQ(runs, 200);
  EXPECT_EQ(FramePool::HeapAllocations(), warm);
}

}  // namespace
}  // namespace engine
