// kit's main queue on the Qt event loop: woken by posts from any thread, timed by one armed
// timer, and asleep while nothing is due.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <thread>

#include "EventLoop.h"
#include "kit/foundation/MainQueue.h"

namespace shell {
namespace {

// Fixture whose loop counts its repaint callbacks; every test starts with an empty main queue, and
// on teardown the loop is destroyed before the queue is emptied again.
class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::MainQueue::main().clear(); }
  void TearDown() override {
    loop.reset();
    kit::MainQueue::main().clear();
  }
  // Pumps Qt events for `ms` milliseconds, each processEvents call waiting at most 5 ms.
  void run(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Pumps until `done` holds or `ms` pass; the final check decides the result, so a condition met
  // on the last pump still counts.
  bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  }

  int repaints = 0;
  std::unique_ptr<EventLoop> loop = std::make_unique<EventLoop>([this] { ++repaints; });
};

TEST_F(EventLoopTest, WithOnlyALongTimerPendingTheLoopSleeps) {
  bool fired = false;
  // The delay is in seconds here, 720 s, so it cannot fall due within the 300 ms run below.
  kit::MainQueue::main().asyncAfter(720, [&] { fired = true; });
  loop->start();
  run(300);
  // One turn at start, none after: nothing polls while the 720 s wait runs.
  EXPECT_LE(loop->turns(), 2u);
  // The armed timer holds the remaining wait in milliseconds: just under 720000 because some time
  // has already passed since the post.
  EXPECT_GT(loop->armedMilliseconds(), 719000);
  EXPECT_LE(loop->armedMilliseconds(), 720000);
  EXPECT_FALSE(fired);
  EXPECT_EQ(repaints, 0);
}

TEST_F(EventLoopTest, ADelayedTaskRunsWhenDueAndTheWindowRepaints) {
  loop->start();
  QElapsedTimer t;
  t.start();
  qint64 ranAt = -1;
  // A 0.2 s delay: it must run no earlier than about 195 ms, and a single repaint follows it.
  kit::MainQueue::main().asyncAfter(0.2, [&] { ranAt = t.elapsed(); });
  ASSERT_TRUE(runUntil([&] { return ranAt >= 0; }, 2000));
  EXPECT_GE(ranAt, 195);
  EXPECT_LT(ranAt, 400);
  EXPECT_EQ(repaints, 1);
}

TEST_F(EventLoopTest, APostFromAnotherThreadWakesTheLoopAndRunsOnTheMainThread) {
  loop->start();
  run(20);
  std::atomic<bool> ran{false};
  std::atomic<bool> onMain{false};
  // The post happens and the thread is joined before the loop runs again, so only the wake-up can
  // get the task run.
  std::thread poster([&] {
    kit::MainQueue::main().async([&] {
      onMain = kit::MainQueue::isMainThread();
      ran = true;
    });
  });
  poster.join();
  EXPECT_TRUE(runUntil([&] { return ran.load(); }, 1000));
  EXPECT_TRUE(onMain);
}

TEST_F(EventLoopTest, TasksPostedByTasksForNowRunInTheSameTurnAndABacklogYieldsBetweenBatches) {
  loop->start();
  run(20);
  std::vector<int> order;
  kit::MainQueue::main().async([&] {
    order.push_back(1);
    kit::MainQueue::main().async([&] { order.push_back(2); });
  });
  ASSERT_TRUE(runUntil([&] { return order.size() == 2; }, 1000));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  int done = 0;
  for (int i = 0; i < 5000; ++i) kit::MainQueue::main().async([&] { ++done; });
  EXPECT_TRUE(runUntil([&] { return done == 5000; }, 2000));
  EXPECT_GE(repaints, 3);  // a repaint after each batch, not one at the very end
}

TEST_F(EventLoopTest, ALoopThatIsGoneIsNotWokenByLatePosts) {
  loop->start();
  // The loop is destroyed before the late post, so the task stays queued: exactly one pending.
  loop.reset();
  std::thread poster([] { kit::MainQueue::main().async([] {}); });
  poster.join();
  run(20);  // nothing to crash into
  EXPECT_EQ(kit::MainQueue::main().pendingCount(), 1u);
}

}  // namespace
}  // namespace shell
