/*
 * Tests a notification center whose post calls each observer registered for the name at once, in
 * registration order. There are two ways to register. One passes a shared owner, which is held
 * weakly, so an owner that has been released is not called. The other passes a block and returns
 * an ObserverToken, and resetting, destroying or moving the token decides whether the block stays
 * registered. The tests cover observers removed, released or added during a post, posting from
 * inside an observer, and a token that outlives its center.
 */
#include "kit/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kit::Notification;
using kit::NotificationCenter;
using kit::ObserverToken;

// An owner object that appends its own name to a shared log when notified.
struct Screen {
  explicit Screen(std::vector<std::string>& into, std::string called) : log(into), name(std::move(called)) {}
  // A reference, so every Screen in a test appends to the same vector, which must outlive them.
  std::vector<std::string>& log;
  std::string name;
};

// Registers `screen` for `note`, weakly, the way a screen registers itself.
void observe(NotificationCenter& center, const std::shared_ptr<Screen>& screen, const std::string& note) {
  // The block captures a raw pointer, not the shared_ptr, so registering does not keep the screen
  // alive. Only the center's weak hold decides whether it is still called.
  Screen* raw = screen.get();
  center.addObserver(screen, note, [raw](const Notification&) { raw->log.push_back(raw->name); });
}

TEST(NotificationCenter, PostCallsEveryLiveObserverInRegistrationOrderBeforeReturning) {
  NotificationCenter center;
  std::vector<std::string> log;
  auto first = std::make_shared<Screen>(log, "first");
  auto third = std::make_shared<Screen>(log, "third");
  observe(center, first, "OrderCollected");
  ObserverToken token = center.addObserver("OrderCollected", [&](const Notification& n) {
    log.push_back("token " + std::any_cast<std::string>(n.object) + " " +
                  std::any_cast<std::string>(n.userInfo.at("key")));
  });
  // third registers under two names; the post below only reaches its OrderCollected entry.
  observe(center, third, "OrderCollected");
  observe(center, third, "RejectOrder");

  // The token observer reads the object and the userInfo value back with any_cast<std::string>, so
  // they are passed as std::string, not as string literals.
  center.post("OrderCollected", std::string("popup"), {{"key", std::string("value")}});
  EXPECT_EQ(log, (std::vector<std::string>{"first", "token popup value", "third"}));
  // All three registrations remain after the post; third's RejectOrder entry is counted under its
  // own name.
  EXPECT_EQ(center.observerCount("OrderCollected"), 3u);
  // Posting a name that nobody observes calls nothing.
  center.post("Nobody");
  EXPECT_EQ(log.size(), 3u);
}

TEST(NotificationCenter, DeadOwnersResetTokensAndRemovedOwnersAreNeverCalled) {
  NotificationCenter center;
  std::vector<std::string> log;
  auto dying = std::make_shared<Screen>(log, "dying");
  auto removed = std::make_shared<Screen>(log, "removed");
  auto living = std::make_shared<Screen>(log, "living");
  observe(center, dying, "Enroute");
  observe(center, removed, "Enroute");
  observe(center, living, "Enroute");
  ObserverToken reset = center.addObserver("Enroute", [&](const Notification&) { log.push_back("reset"); });
  auto destroyed = std::make_unique<ObserverToken>(
      center.addObserver("Enroute", [&](const Notification&) { log.push_back("destroyed"); }));
  ObserverToken moved = center.addObserver("Enroute", [&](const Notification&) { log.push_back("moved"); });
  // The registration moves with the token to target, and calls keep going through it.
  ObserverToken target = std::move(moved);

  // Four ways out: owner released, owner removed by pointer, token reset, token destroyed. Only
  // living and the moved token are called, in registration order.
  dying.reset();
  center.removeObserver(removed.get());
  reset.reset();
  destroyed.reset();
  center.post("Enroute");
  EXPECT_EQ(log, (std::vector<std::string>{"living", "moved"}));
  // The count is 2, so the dropped entries are no longer counted as well as not called.
  EXPECT_EQ(center.observerCount("Enroute"), 2u);
}

TEST(NotificationCenter, ObserversRemovedOrReleasedDuringAPostAreSkippedAndNewOnesWaitForTheNext) {
  NotificationCenter center;
  std::vector<std::string> log;
  auto released = std::make_shared<Screen>(log, "released");
  ObserverToken later;
  ObserverToken added;
  // remover runs first in the post. Within that same post it drops later, releases the screen and
  // registers a new observer.
  ObserverToken remover = center.addObserver("EndShift", [&](const Notification&) {
    log.push_back("remover");
    later.reset();
    released.reset();  // the screen's last owner lets it go
    added = center.addObserver("EndShift", [&](const Notification&) { log.push_back("added"); });
  });
  later = center.addObserver("EndShift", [&](const Notification&) { log.push_back("later"); });
  observe(center, released, "EndShift");

  center.post("EndShift");
  // Only remover ran: the two dropped during the post were skipped, and added waits for the next
  // post.
  EXPECT_EQ(log, (std::vector<std::string>{"remover"}));
  log.clear();
  // Resetting remover stops it adding yet another observer, so the second post logs only added.
  remover.reset();
  center.post("EndShift");
  EXPECT_EQ(log, (std::vector<std::string>{"added"}));
}

TEST(NotificationCenter, AnObserverMayPostAndATokenMayOutliveItsCentre) {
  // Declared outside the block so it is still alive after the center is destroyed.
  ObserverToken survivor;
  std::vector<std::string> log;
  {
    NotificationCenter center;
    ObserverToken outer = center.addObserver("Outer", [&](const Notification&) {
      log.push_back("outer");
      // Posting from inside an observer re-enters the center, so Inner's observer runs before the
      // outer post returns.
      center.post("Inner");
    });
    survivor = center.addObserver("Inner", [&](const Notification&) { log.push_back("inner"); });
    center.post("Outer");
  }
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
  survivor.reset();  // the centre is gone; nothing to do, nothing to crash
}

}  // namespace
