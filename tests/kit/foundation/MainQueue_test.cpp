/*
 * Exercises the main queue on the manual clock that the ManualTime fixture installs: async and
 * asyncAfter leave each task as a pending entry on the clock, and nothing runs until the test
 * calls runUntilIdle or advance. Tasks run by due time and then in posting order. A task posted
 * while another runs joins the end of the line. Posts from another thread and tasks on
 * main-queue-backed DispatchQueues run only when the main queue turns. The last test installs real
 * threads and checks a serial queue's order off the main thread.
 */
#include "kit/foundation/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ManualTime.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"

namespace {

using kit::MainQueue;

// Adds a shared run log to the fixture, so a test checks the whole run order with a single vector
// comparison.
class MainQueueTest : public ManualTime {
 protected:
  std::function<void()> record(std::string what) {
    // Captures what by value because the argument is a temporary that is gone before the task
    // runs.
    return [this, what] { ran.push_back(what); };
  }
  // Only tasks append to it, and in these fixture tests they run while the test thread turns the
  // clock.
  std::vector<std::string> ran;
};

TEST_F(MainQueueTest, AsyncRunsOnALaterTurnInPostingOrderWithTasksPostedWhileRunning) {
  MainQueue::main().async([this] {
    ran.push_back("a");
    MainQueue::main().async(record("c"));  // after everything already queued
  });
  MainQueue::main().async(record("b"));
  EXPECT_TRUE(ran.empty());
  // Each posted task is one pending entry, so two posts give 2 before any turn. The task that
  // posts c has not run yet.
  EXPECT_EQ(clock->pendingCount(), 2u);
  EXPECT_TRUE(clock->runUntilIdle());
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(clock->pendingCount(), 0u);
  // Plain async tasks are due now, so running them all moves the clock by no time at all.
  EXPECT_EQ(elapsed(), 0.0);
}

TEST_F(MainQueueTest, AsyncAfterRunsByDueTimeThenPostingOrderWithNowAtTheDueTime) {
  std::vector<double> at;
  // Logs each task's label and the elapsed time at which it ran, so the test checks both the order
  // and the clock's now inside each task.
  auto stamp = [&](std::string what) {
    return [&, what] {
      ran.push_back(what);
      at.push_back(elapsed());
    };
  };
  MainQueue::main().asyncAfter(2.0, stamp("two"));
  MainQueue::main().asyncAfter(1.0, stamp("one-first"));
  MainQueue::main().asyncAfter(1.0, stamp("one-second"));
  // A negative delay makes the task due at once, like the async post below it. It was posted
  // first, so it runs first.
  MainQueue::main().asyncAfter(-5, stamp("negative is now"));
  MainQueue::main().async(stamp("now"));
  EXPECT_EQ(clock->pendingCount(), 5u);

  // Half a second runs only the two tasks due at 0, in posting order.
  clock->advance(0.5);
  EXPECT_EQ(ran, (std::vector<std::string>{"negative is now", "now"}));
  // At 1.0 s the two one-second tasks run in posting order, which makes four in all.
  clock->advance(0.5);
  EXPECT_EQ(ran.size(), 4u);
  // Elapsed is now 1.99 s, still short of the task due at 2.0 s.
  clock->advance(0.99);
  EXPECT_EQ(ran.size(), 4u);
  clock->advance(0.01);
  EXPECT_EQ(ran, (std::vector<std::string>{"negative is now", "now", "one-first", "one-second", "two"}));
  // Each task saw now equal to its own due time, not the advance target: 0, 0, 1, 1, 2.
  EXPECT_EQ(at, (std::vector<double>{0.0, 0.0, 1.0, 1.0, 2.0}));
  EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(MainQueueTest, SmallStepsReachADueTimeExactly) {
  // A hundred steps of 0.01 s add up to a little less than 1.0 in floating point; the task due
  // after 1.0 s must still run on the hundredth step, not on the hundred-and-first.
  int runs = 0;
  MainQueue::main().asyncAfter(1.0, [&] { ++runs; });
  // After 99 steps the clock is still short of the due time, so the task has not run.
  for (int i = 0; i < 99; ++i) clock->advance(0.01);
  EXPECT_EQ(runs, 0);
  clock->advance(0.01);
  EXPECT_EQ(runs, 1);
}

TEST_F(MainQueueTest, OneAdvanceRunsTasksThatFallDueOnTheWayIncludingOnesTheyPost) {
  std::vector<double> at;
  // One advance of 1000 s stops at each due time on the way. The task at 720 runs with now at 720.
  // Its child posted with +1 runs at 721 within the same advance. Its +500 child is due at 1220
  // and stays pending.
  MainQueue::main().asyncAfter(720, [&] {
    at.push_back(elapsed());
    MainQueue::main().asyncAfter(1, [&] { at.push_back(elapsed()); });
    MainQueue::main().asyncAfter(500, [&] { at.push_back(elapsed()); });
  });
  clock->advance(1000);
  EXPECT_EQ(at, (std::vector<double>{720, 721}));
  EXPECT_EQ(elapsed(), 1000);
  EXPECT_EQ(clock->pendingCount(), 1u);
  // 220 more seconds reach 1220, where the last child runs with now at its due time.
  clock->advance(220);
  EXPECT_EQ(at.back(), 1220);
}

TEST_F(MainQueueTest, RunUntilIdleStopsATaskThatRepostsItselfAtItsBound) {
  int runs = 0;
  // The task posts itself again every time it runs, so the queue is never empty.
  std::function<void()> again = [&] {
    ++runs;
    MainQueue::main().async(again);
  };
  MainQueue::main().async(again);
  // With a bound of 10, runUntilIdle returns false after ten runs. The latest repost is left as
  // the one pending entry.
  EXPECT_FALSE(clock->runUntilIdle(10));
  EXPECT_EQ(runs, 10);
  EXPECT_EQ(clock->pendingCount(), 1u);

  // advance() must not hang on it either: time still reaches the target.
  clock->advance(1);
  EXPECT_EQ(elapsed(), 1);
  // Clearing drops the reposting task, and runUntilIdle then empties the queue and returns true.
  MainQueue::main().clear();
  EXPECT_TRUE(clock->runUntilIdle());
}

TEST_F(MainQueueTest, PostsFromOtherThreadsRunOnTheMainQueueInPostingOrder) {
  std::thread poster([this] {
    // The poster thread is not the main thread, so its posts are handed over to run later on the
    // main queue.
    EXPECT_FALSE(MainQueue::isMainThread());
    for (int i = 0; i < 100; ++i) MainQueue::main().async(record(std::to_string(i)));
  });
  poster.join();
  // Joining the poster runs nothing: all 100 tasks wait on the clock until the test thread turns
  // it.
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(clock->pendingCount(), 100u);
  clock->runUntilIdle();
  ASSERT_EQ(ran.size(), 100u);
  // Posts from one thread keep their order, 0 through 99.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], std::to_string(i));
}

TEST_F(MainQueueTest, MainBackedDispatchQueuesRunOnlyWhenTheMainQueueTurns) {
  // Under the fixture's main-queue-backed factory, the serial queue and the global queue both hand
  // their tasks to the main queue. They interleave in posting order, and the result that the
  // global task posts comes last.
  auto serial = kit::DispatchQueue::makeSerial("download");
  serial->async(record("serial 1"));
  kit::DispatchQueue::global().async([this] {
    ran.push_back("global");
    MainQueue::main().async(record("result on main"));
  });
  serial->async(record("serial 2"));
  EXPECT_TRUE(ran.empty());
  clock->runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"serial 1", "global", "serial 2", "result on main"}));
}

// A plain TEST rather than the fixture, so queues here run on threads instead of the manual clock.
TEST(DispatchQueueThreads, SerialQueueRunsInOrderOffTheMainThreadAndMayBeReleasedByItsOwnTask) {
  // Installs a null factory, so the queues below run on threads, as the offMain check expects. The
  // returned value is held for the whole test.
  auto realThreads = kit::DispatchQueue::installFactory(nullptr);
  std::vector<int> order;
  // Starts true, and any task that finds itself on the main thread clears it.
  std::atomic<bool> offMain{true};
  // Atomic because the queue's thread sets it while the test thread polls it.
  std::atomic<bool> done{false};
  auto queue = kit::DispatchQueue::makeSerial("worker");
  for (int i = 0; i < 50; ++i) {
    // Captures i by value so each task pushes its own index.
    queue->async([&, i] {
      if (MainQueue::isMainThread()) offMain = false;
      order.push_back(i);
    });
  }
  // The last task holds the last reference: destroying the queue there must not join itself.
  auto* raw = queue.get();
  // The raw pointer still posts the task after ownership has moved into the task's capture. The
  // reset inside the task then drops the last reference from the queue's own thread.
  raw->async([&, keep = std::move(queue)]() mutable {
    keep.reset();
    done = true;
  });
  // Polls about 2 s in 1 ms steps instead of waiting forever, so a hang fails the assert below
  // instead of stalling the run.
  for (int i = 0; i < 2000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(done);
  EXPECT_TRUE(offMain);
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
