/*
 * Tests for Event<Payload>, a list of owner and callable records that trigger calls in order with
 * a payload. It checks registration order, removal of an owner's earliest record, ListenerHandle
 * releasing one subscription, and how trigger handles records removed, appended or re-triggered
 * while it is calling them. Each test registers lambdas that append to a log vector and compares
 * the log with the expected call order. Owners are addresses of local ints and are used only to
 * pick which record removeListener takes.
 */
#include "core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
struct Payload {
    int value = 0;
};
}  // namespace

TEST(Event, ListenersRunInRegistrationOrderWithThePayload) {
    Event<Payload> e;
    std::vector<std::string> log;
    int a = 0, b = 0;
    e.addListener(&a, [&](const Payload& p) { log.push_back("a" + std::to_string(p.value)); });
    e.addListener(&b, [&](const Payload& p) { log.push_back("b" + std::to_string(p.value)); });
    // A second record for owner a is kept as its own entry rather than merged, so all three run
    // and size is 3.
    e.addListener(&a, [&](const Payload& p) { log.push_back("c" + std::to_string(p.value)); });
    e.trigger(Payload{7});
    EXPECT_EQ(log, (std::vector<std::string>{"a7", "b7", "c7"}));
    EXPECT_EQ(e.size(), 3u);
}

TEST(Event, TriggeringAnEmptyListCallsNothing) {
    Event<Payload> e;
    EXPECT_TRUE(e.empty());
    e.trigger(Payload{});
    EXPECT_EQ(e.size(), 0u);
}

TEST(Event, CallbacksKeepTheirOwnState) {
    Event<Payload> e;
    int total = 0;
    // A null owner is accepted. Because the mutable count persists between triggers, the same
    // stored callable runs each time: 1*100+1 = 101, then 2*100+2 = 202.
    e.addListener(nullptr, [count = 0, &total](const Payload& p) mutable {
        ++count;
        total = count * 100 + p.value;
    });
    e.trigger(Payload{1});
    e.trigger(Payload{2});
    EXPECT_EQ(total, 202);
}

TEST(Event, RemoveListenerTakesTheEarlierRecordOfAnOwnerFirst) {
    Event<Payload> e;
    std::vector<int> log;
    int owner = 0, other = 0;
    e.addListener(&owner, [&](const Payload&) { log.push_back(1); });
    e.addListener(&other, [&](const Payload&) { log.push_back(2); });
    e.addListener(&owner, [&](const Payload&) { log.push_back(3); });
    // Owner has records 1 and 3; the first removal takes 1 only, the second takes 3, and a third
    // finds nothing and returns false.
    EXPECT_TRUE(e.removeListener(&owner));
    e.trigger(Payload{});
    EXPECT_EQ(log, (std::vector<int>{2, 3}));
    EXPECT_TRUE(e.removeListener(&owner));
    log.clear();
    e.trigger(Payload{});
    EXPECT_EQ(log, (std::vector<int>{2}));
    EXPECT_FALSE(e.removeListener(&owner));
    EXPECT_EQ(e.size(), 1u);
}

TEST(Event, RemovingAnUnknownOwnerChangesNothing) {
    Event<Payload> e;
    int a = 0, stranger = 0;
    e.addListener(&a, [](const Payload&) {});
    EXPECT_FALSE(e.removeListener(&stranger));
    EXPECT_EQ(e.size(), 1u);
}

TEST(Event, ListenerHandleReleasesOneSubscription) {
    Event<Payload> e;
    int owner = 0;
    std::vector<int> log;
    e.addListener(&owner, [&](const Payload&) { log.push_back(1); });
    e.addListener(&owner, [&](const Payload&) { log.push_back(2); });
    // The handle holds an owner and an event; release drops one record for that owner, the earlier
    // one, so only record 2 still runs.
    ListenerHandle<Payload> handle{&owner, &e};
    handle.release();
    e.trigger(Payload{});
    EXPECT_EQ(log, (std::vector<int>{2}));

    ListenerHandle<Payload> empty;
    empty.release();  // nothing set: nothing happens
    // A handle with an owner but no event does nothing on release, so size stays 1.
    ListenerHandle<Payload> noEvent{&owner, nullptr};
    noEvent.release();
    EXPECT_EQ(e.size(), 1u);
}

TEST(Event, AListenerThatRemovesItselfDuringTheTrigger) {
    Event<Payload> e;
    std::vector<int> log;
    int a = 0, self = 0, c = 0;
    e.addListener(&a, [&](const Payload&) { log.push_back(1); });
    // The callable owns state that must survive its own removal while it runs.
    auto state = std::make_shared<std::vector<int>>(3, 9);
    e.addListener(&self, [&, state](const Payload&) {
        e.removeListener(&self);
        log.push_back(int(state->size()) * 10 + (*state)[2]);  // reads the captured state after removal
    });
    e.addListener(&c, [&](const Payload&) { log.push_back(3); });
    // After this reset the record's captured copy is the only owner of the vector, so reading it
    // after removeListener shows the running callable was not destroyed: 3 elements * 10 + element
    // 9 gives 39.
    state.reset();
    e.trigger(Payload{});
    EXPECT_EQ(log, (std::vector<int>{1, 39, 3}));
    log.clear();
    e.trigger(Payload{});
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
}

TEST(Event, ARecordRemovedBeforeItsTurnIsNotCalled) {
    Event<Payload> e;
    std::vector<int> log;
    int a = 0, b = 0, c = 0;
    e.addListener(&a, [&](const Payload&) {
        log.push_back(1);
        // b is removed while a runs, before trigger reaches b, so 2 never appears in the log.
        e.removeListener(&b);
    });
    e.addListener(&b, [&](const Payload&) { log.push_back(2); });
    e.addListener(&c, [&](const Payload&) { log.push_back(3); });
    e.trigger(Payload{});
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
}

TEST(Event, RemovingARecordThatAlreadyRanSkipsAndRepeatsNothing) {
    Event<Payload> e;
    std::vector<int> log;
    int a = 0, b = 0, c = 0, d = 0;
    e.addListener(&a, [&](const Payload&) { log.push_back(1); });
    e.addListener(&b, [&](const Payload&) { log.push_back(2); });
    e.addListener(&c, [&](const Payload&) {
        log.push_back(3);
        // Both earlier records and this one go: the list shifts by three under the running visit.
        e.removeListener(&a);
        e.removeListener(&b);
        e.removeListener(&c);
    });
    e.addListener(&d, [&](const Payload&) { log.push_back(4); });
    e.trigger(Payload{});
    // Removing three records at or before the current one does not make the visit skip d or repeat
    // anything.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    log.clear();
    e.trigger(Payload{});
    EXPECT_EQ(log, (std::vector<int>{4}));
}

TEST(Event, RecordsAppendedDuringTheTriggerAreCalled) {
    Event<Payload> e;
    std::vector<int> log;
    int a = 0, b = 0;
    e.addListener(&a, [&](const Payload& p) {
        log.push_back(1);
        // Enough records to make the list reallocate while this callable runs.
        if (p.value == 0)
            for (int i = 0; i < 64; ++i) e.addListener(&b, [&, i](const Payload&) { log.push_back(100 + i); });
        log.push_back(2);
    });
    e.trigger(Payload{0});
    // 66 entries: 1 and 2 from a, then the 64 appended records, which run in the same trigger
    // after a returns, in order 100 through 163.
    ASSERT_EQ(log.size(), 66u);
    EXPECT_EQ(log[0], 1);
    EXPECT_EQ(log[1], 2);
    EXPECT_EQ(log[2], 100);
    EXPECT_EQ(log[65], 163);
}

TEST(Event, AppendingAndRemovingInOneCallback) {
    Event<Payload> e;
    std::vector<int> log;
    int a = 0, b = 0, c = 0, d = 0;
    e.addListener(&a, [&](const Payload&) { log.push_back(1); });
    e.addListener(&b, [&](const Payload&) {
        log.push_back(2);
        e.removeListener(&a);  // already ran
        e.removeListener(&b);  // running
        e.addListener(&d, [&](const Payload&) { log.push_back(4); });
        e.removeListener(&c);  // not yet run
    });
    e.addListener(&c, [&](const Payload&) { log.push_back(3); });
    e.trigger(Payload{});
    // d, appended during b's call, runs in the same trigger, and c, removed before its turn, is
    // skipped; removing a and b does not disturb either.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 4}));
}

TEST(Event, NestedTriggerOfTheSameList) {
    Event<Payload> e;
    std::vector<int> log;
    int a = 0, b = 0;
    e.addListener(&a, [&](const Payload& p) {
        log.push_back(10 + p.value);
        if (p.value == 0) {
            // The inner trigger runs the whole list with value 1 while a is still registered; a is
            // removed only after it returns.
            e.trigger(Payload{1});
            e.removeListener(&a);
        }
    });
    e.addListener(&b, [&](const Payload& p) { log.push_back(20 + p.value); });
    e.trigger(Payload{0});
    // Outer a, inner a and b, then the outer visit goes on with b.
    EXPECT_EQ(log, (std::vector<int>{10, 11, 21, 20}));
}

TEST(Event, AnEmptyCallableIsSkipped) {
    Event<Payload> e;
    int owner = 0, called = 0;
    // A null callable is stored as a record but skipped by trigger, so only the second record
    // counts.
    e.addListener(&owner, nullptr);
    e.addListener(&owner, [&](const Payload&) { ++called; });
    e.trigger(Payload{});
    EXPECT_EQ(called, 1);
}
