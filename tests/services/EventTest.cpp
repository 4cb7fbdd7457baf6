#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Event.h"

using platform::Event;
using platform::Subscription;

namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderWhileTheirSubscriptionLives) {
    Event<const std::string&, int> event;
    std::vector<std::string> calls;
    Subscription a =
        event.Subscribe([&](const std::string& s, int n) { calls.push_back("a" + s + std::to_string(n)); });
    std::optional<Subscription> b =
        event.Subscribe([&](const std::string& s, int n) { calls.push_back("b" + s + std::to_string(n)); });
    Subscription moved = event.Subscribe([&](const std::string&, int) { calls.push_back("c"); });
    event.Raise("x", 1);
    b.reset();
    Subscription target = std::move(moved);  // the move keeps the handler, the husk is inert
    moved.Reset();
    event.Raise("y", 2);
    target = Subscription();
    event.Raise("z", 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"ax1", "bx1", "c", "ay2", "c", "az3"}));
    EXPECT_EQ(event.HandlerCount(), 1u);
}

TEST(EventTest, HandlersMayChangeTheListWhileItIsRaised) {
    Event<> event;
    std::vector<std::string> calls;
    Subscription second;
    Subscription late;
    Subscription self;
    // Self-removal: the running handler (and what it captured) must stay alive.
    auto token = std::make_shared<std::string>("self");
    self = event.Subscribe([&, token] {
        calls.push_back(*token);
        self.Reset();
        calls.push_back(*token + " after reset");
    });
    Subscription first = event.Subscribe([&] {
        calls.push_back("first");
        second.Reset();
        if (!late.Active()) {
            late = event.Subscribe([&] { calls.push_back("late"); });
        }
    });
    second = event.Subscribe([&] { calls.push_back("second"); });
    token.reset();
    event.Raise();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "self after reset", "first", "first", "late"}));
}

TEST(EventTest, SubscriptionsMayOutliveTheirEvent) {
    Subscription kept;
    {
        Event<int> event;
        kept = event.Subscribe([](int) {});
        EXPECT_TRUE(kept.Active());
    }
    EXPECT_FALSE(kept.Active());
    kept.Reset();  // must not touch the gone event
}

}  // namespace
