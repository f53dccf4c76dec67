#include "platform/Guarded.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The handles below keep their dead targets' addresses on purpose; at -O2 GCC sees the address
// flow into Get() but not that Get() answers null once the target has gone.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

namespace TheTovrik::platform {
namespace {

struct Target : GuardedTarget {
    int value = 7;
};

struct Derived : Target {};

TEST(GuardedTest, ReadsEmptyOnceItsTargetIsGoneAndKeepsOthersAlive)
{
    auto first = std::make_unique<Target>();
    auto second = std::make_unique<Target>();
    Guarded<Target> a(first.get());
    Guarded<Target> b(*second);
    Guarded<Target> copy = a;
    ASSERT_EQ(a->value, 7);

    first.reset();
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_FALSE(a);
    EXPECT_TRUE(a.Expired());
    EXPECT_EQ(b.Get(), second.get());
    EXPECT_FALSE(Guarded<Target>().Expired());
}

TEST(GuardedTest, FollowsIdentityNotValue)
{
    // A copy of the target is another object: the handle stays on the original.
    auto original = std::make_unique<Target>();
    Guarded<Target> handle(original.get());
    Target copy = *original;
    Guarded<Target> toCopy(&copy);
    original.reset();
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(toCopy.Get(), &copy);

    // Assigning over a target neither kills its handles nor revives dead ones.
    Target left;
    Target right;
    Guarded<Target> onLeft(&left);
    left = right;
    EXPECT_EQ(onLeft.Get(), &left);
}

TEST(GuardedTest, RevokedHandlesStayEmptyAndNewOnesWork)
{
    Target target;
    Guarded<Target> before(&target);
    target.RevokeHandles();
    EXPECT_EQ(before.Get(), nullptr);
    Guarded<Target> after(&target);
    EXPECT_EQ(after.Get(), &target);
}

TEST(GuardedTest, ConvertsFromADerivedHandle)
{
    std::vector<Guarded<Target>> kept;
    {
        Derived derived;
        Guarded<Derived> handle(&derived);
        kept.emplace_back(handle);
        EXPECT_EQ(kept.back().Get(), &derived);
    }
    EXPECT_EQ(kept.back().Get(), nullptr);
}

} // namespace
} // namespace TheTovrik::platform
