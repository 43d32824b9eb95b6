/*
 * Checks who hears a notification, in what order, and what happens when observers come and go.
 * Registering returns a token that keeps the observer active, so tests control lifetimes by
 * holding or resetting tokens. Most tests append labels to a shared list and compare it after
 * posting, which works without waiting because handlers run inside post. The harder cases change
 * the registrations from within a running handler. The final test does so from other threads while
 * posts are under way.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"

using namespace platform;

namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    std::shared_ptr<NotificationCenter> center = NotificationCenter::make();
    std::vector<std::string> calls;

    // The caller must keep the returned token, because dropping it ends the registration and the
    // label would never be recorded.
    NotificationCenter::Token record(const std::string& name, const std::string& label) {
        return center->addObserver(name, [this, label](const Notification&) { calls.push_back(label); });
    }
};

struct Sender : NSObject {};

}  // namespace

TEST_F(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrderToThatNameOnly) {
    auto a = record("N", "a");
    auto other = record("Other", "other");
    auto b = record("N", "b");
    center->post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(NotificationCenterTest, DroppingOrRemovingTheTokenStopsDelivery) {
    auto dropped = record("N", "dropped");
    auto removed = record("N", "removed");
    auto kept = record("N", "kept");
    dropped.reset();
    center->removeObserver(removed);
    center->post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"kept"}));
    removed.reset();  // dropping after an explicit removal is harmless
}

TEST_F(NotificationCenterTest, ObserverRemovingItselfDuringPostIsCalledOnceAndOthersStillHear) {
    // Declared before registration so the handler can capture it by reference. It receives its
    // token only once addObserver has returned, which is still before the first post.
    NotificationCenter::Token self;
    auto before = record("N", "before");
    self = center->addObserver("N", [&](const Notification&) {
        calls.push_back("self");
        self.reset();  // destroys the running handler's own registration
    });
    auto after = record("N", "after");
    center->post("N");
    center->post("N");
    // The first post reaches all three, so the removal in the middle must not cause after to be
    // skipped. The second post finds only the two that remain.
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "self", "after", "before", "after"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedByAnEarlierHandlerIsNotCalledInThatPost) {
    NotificationCenter::Token later;
    auto first = center->addObserver("N", [&](const Notification&) {
        calls.push_back("first");
        later.reset();
    });
    // Registered after first, so first runs earlier in the same post and removes it before its
    // turn. A post that walked a fixed list without checking again would still call it.
    later = record("N", "later");
    center->post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringPostHearsOnlyLaterPosts) {
    NotificationCenter::Token added;
    auto adder = center->addObserver("N", [&](const Notification&) {
        calls.push_back("adder");
        // The guard keeps the second post from registering again, which would replace the token
        // and drop the observer that this post is meant to reach.
        if (!added) added = record("N", "added");
    });
    center->post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    center->post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "added"}));
}

TEST_F(NotificationCenterTest, SenderFilterAndUserInfoReachTheHandler) {
    auto sender = make<Sender>();
    auto stranger = make<Sender>();
    int fromSender = 0;
    int anySender = 0;
    std::string seenValue;
    auto filtered = center->addObserver("N", sender, [&](const Notification& n) {
        ++fromSender;
        // std::any_cast needs the exact stored type and throws on any other. That is why the post
        // below wraps the text in std::string; a bare literal would be held as a const char*.
        if (auto it = n.userInfo.find("k"); it != n.userInfo.end()) seenValue = std::any_cast<std::string>(it->second);
    });
    auto open = center->addObserver("N", [&](const Notification&) { ++anySender; });
    // The filtered observer hears only the second of these posts, while the open one hears all
    // three, including the one with no sender.
    center->post("N", stranger);
    center->post("N", sender, {{"k", std::string("v")}});
    center->post("N");
    EXPECT_EQ(fromSender, 1);
    EXPECT_EQ(anySender, 3);
    EXPECT_EQ(seenValue, "v");
}

TEST_F(NotificationCenterTest, TokenMayOutliveItsCentre) {
    auto token = record("N", "x");
    // Releases the fixture's reference while the token is still held, so the token's clean-up runs
    // with its centre already gone.
    center.reset();
    token.reset();  // must not touch the destroyed centre
}

TEST(NotificationCenter, DefaultCenterIsOneInstanceAndCarriesTheMemoryWarning) {
    EXPECT_EQ(NotificationCenter::defaultCenter(), NotificationCenter::defaultCenter());
    EXPECT_STREQ(UIApplicationDidReceiveMemoryWarningNotification, "UIApplicationDidReceiveMemoryWarningNotification");
    int warnings = 0;
    // The default centre outlives this test, so the token matters: when it goes out of scope the
    // handler is removed along with the local counter it refers to.
    auto token = NotificationCenter::defaultCenter()->addObserver(
        UIApplicationDidReceiveMemoryWarningNotification, [&](const Notification&) { ++warnings; });
    NotificationCenter::defaultCenter()->post(UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(warnings, 1);
}

TEST(NotificationCenter, PostsWhileOtherThreadsAddAndRemoveObservers) {
    auto center = NotificationCenter::make();
    std::atomic<int> delivered{0};
    auto steady = center->addObserver("N", [&](const Notification&) { ++delivered; });
    std::atomic<bool> stop{false};
    std::vector<std::thread> churners;
    for (int t = 0; t < 3; ++t)
        churners.emplace_back([&] {
            while (!stop) {
                // The token lives for one pass of the loop, so each pass adds an observer, posts,
                // and removes the observer again.
                auto token = center->addObserver("N", [](const Notification&) {});
                center->post("N");
            }
        });
    for (int i = 0; i < 2000; ++i) center->post("N");
    // Must come before the joins, because the churning threads loop until they see it.
    stop = true;
    for (auto& thread : churners) thread.join();
    // The 2000 posts made here must all arrive. The churning threads post under the same name too,
    // so the exact total varies and only a lower bound can be checked.
    EXPECT_GE(delivered.load(), 2000);
}
