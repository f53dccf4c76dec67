/*
 * Checks how a provider passes its Notify calls on to subscribed listeners: arguments, order,
 * duplicate subscriptions, unknown unsubscriptions and copies. EmptyProvider fills in the row
 * access with constants, and RecordingListener keeps each callback as a string such as
 * RowInserted(3), so a test subscribes, notifies and compares lists of strings. The typed suite
 * runs each test once per lock type.
 */
#include "lists/ListDataProviderTemplate.h"

#include "RecordingListener.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using testing::RecordingListener;
using Strings = std::vector<std::string>;

// The smallest concrete provider: no rows, only the listener machinery.
template <class LockType> class EmptyProvider : public ListDataProviderTemplate<LockType> {
public:
    // Locking can be a no-op because these tests stay on one thread; LockType still selects which
    // template instantiation is exercised.
    void Lock() const override {}
    void Unlock() const override {}
    int GetRowCount() const override { return 0; }
    int32_t GetInt(int, int) const override { return -1; }
    double GetDouble(int, int) const override { return -1.0; }
    const std::string& GetString(int, int) const override { return empty_; }

private:
    // GetString returns a reference, so the string behind it must live as long as the provider; a
    // local would dangle.
    std::string empty_;
};

// The arguments 1 to 13 are all different, so a swapped or misrouted one shows up in the recorded
// strings.
template <class Provider> void NotifyAll(Provider& p) {
    p.NotifyBeginUpdate();
    p.NotifyEndUpdate();
    p.NotifyListCleared();
    p.NotifyListReloaded();
    p.NotifyRowsInserted(1, 2);
    p.NotifyRowInserted(3);
    p.NotifyRowsDeleting(4, 5);
    p.NotifyRowsDeleted(6, 7);
    p.NotifyIntCellChanged(8, 9);
    p.NotifyDoubleCellChanged(10, 11);
    p.NotifyStringCellChanged(12, 13);
}

// One entry per call in NotifyAll, in the same order; a call added there needs its string here.
const Strings kAllCalls = {"BeginUpdate",
                           "EndUpdate",
                           "ListCleared",
                           "ListReloaded",
                           "RowsInserted(1,2)",
                           "RowInserted(3)",
                           "RowsDeleting(4,5)",
                           "RowsDeleted(6,7)",
                           "IntCellChanged(8,9)",
                           "DoubleCellChanged(10,11)",
                           "StringCellChanged(12,13)"};

template <class LockType> class ListDataProviderTest : public ::testing::Test {};
using LockTypes = ::testing::Types<KQNull_Lock, KQLocal_Lock>;
TYPED_TEST_SUITE(ListDataProviderTest, LockTypes);

TYPED_TEST(ListDataProviderTest, EveryNotifyReachesTheListenerWithItsArguments) {
    EmptyProvider<TypeParam> provider;
    RecordingListener listener;
    provider.Subscribe(&listener);
    NotifyAll(provider);
    EXPECT_EQ(listener.calls, kAllCalls);
}

TYPED_TEST(ListDataProviderTest, WithoutListenersNotifyDoesNothing) {
    EmptyProvider<TypeParam> provider;
    // No expectation follows: the test passes when notifying without listeners simply returns.
    NotifyAll(provider);
}

TYPED_TEST(ListDataProviderTest, ListenersHearInSubscriptionOrder) {
    EmptyProvider<TypeParam> provider;
    Strings order;
    // Logs its name instead of the call. The vector is held by reference, so a, b and c write into
    // one shared list.
    struct Named : RecordingListener {
        Named(Strings& o, std::string n) : order(o), name(std::move(n)) {}
        void OnListCleared() override { order.push_back(name); }
        Strings& order;
        std::string name;
    } a(order, "a"), b(order, "b"), c(order, "c");
    // Subscribing as b, a, c differs from both name and declaration order, so neither could pass
    // for subscription order.
    provider.Subscribe(&b);
    provider.Subscribe(&a);
    provider.Subscribe(&c);
    provider.NotifyListCleared();
    EXPECT_EQ(order, (Strings{"b", "a", "c"}));
}

TYPED_TEST(ListDataProviderTest, SubscribedTwiceUnsubscribedOnceStillHearsOnce) {
    EmptyProvider<TypeParam> provider;
    RecordingListener listener;
    provider.Subscribe(&listener);
    provider.Subscribe(&listener);
    provider.NotifyListCleared();
    // Two subscriptions of one listener give two calls. Take also empties the record, so the next
    // check sees only later calls.
    EXPECT_EQ(listener.Take(), (Strings{"ListCleared", "ListCleared"}));
    provider.Unsubscribe(&listener);
    provider.NotifyListCleared();
    EXPECT_EQ(listener.Take(), (Strings{"ListCleared"}));
    provider.Unsubscribe(&listener);
    provider.NotifyListCleared();
    EXPECT_TRUE(listener.calls.empty());
}

TYPED_TEST(ListDataProviderTest, UnsubscribingAStrangerChangesNothing) {
    EmptyProvider<TypeParam> provider;
    RecordingListener listener, stranger;
    provider.Subscribe(&listener);
    provider.Unsubscribe(&stranger);
    provider.NotifyRowInserted(0);
    EXPECT_EQ(listener.calls, (Strings{"RowInserted(0)"}));
    EXPECT_TRUE(stranger.calls.empty());
}

TYPED_TEST(ListDataProviderTest, ACopyNotifiesTheSourcesListeners) {
    EmptyProvider<TypeParam> source;
    RecordingListener first, second;
    source.Subscribe(&first);
    source.Subscribe(&second);
    EmptyProvider<TypeParam> copy(source);
    copy.NotifyRowsDeleted(0, 2);
    EXPECT_EQ(first.calls, (Strings{"RowsDeleted(0,2)"}));
    EXPECT_EQ(second.calls, (Strings{"RowsDeleted(0,2)"}));
    // The copy's sequence is its own.
    copy.Unsubscribe(&first);
    // Only the copy dropped first, so the source must still reach it. The last entry is compared
    // because first already holds RowsDeleted(0,2).
    source.NotifyListReloaded();
    EXPECT_EQ(first.calls.back(), "ListReloaded");
}

} // namespace
} // namespace TheTovrik
