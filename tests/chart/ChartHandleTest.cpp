/*
 * Pins down how chart handles share a reference-counted body: copies raise the count, equality
 * compares bodies, and a handle can be empty. Reset and weak references are checked by what the
 * remaining handles still see. Each test builds its own handles.
 */
#include "chart/Axis.h"
#include "chart/Chart.h"
#include "chart/ChartData.h"
#include "chart/Plot.h"
#include "chart/RCArray.h"
#include "chart/ReferenceCounted.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

TEST(ChartHandle, CopiesShareTheBodyAndCountIt) {
    ChartData a;
    EXPECT_EQ(a.GetRefCount(), 1);
    {
        ChartData b(a);
        EXPECT_EQ(a.GetRefCount(), 2);
        EXPECT_TRUE(a == b);
    }
    EXPECT_EQ(a.GetRefCount(), 1);
}

TEST(ChartHandle, EqualityIsIdentityNotContents) {
    ChartData a;
    ChartData b;
    EXPECT_FALSE(a == b);
    ChartData c;
    c = a;
    EXPECT_TRUE(c == a);
}

TEST(ChartHandle, AssigningTheSameBodyLeavesTheCount) {
    ChartData a;
    ChartData b(a);
    b = a;
    EXPECT_EQ(a.GetRefCount(), 2);
    // Through `self` source and target are one object; releasing before taking the new reference
    // would free a body held once.
    ChartData& self = a;
    a = self;
    EXPECT_EQ(a.GetRefCount(), 2);
}

TEST(ChartHandle, EmptyHandlesCopyEmptyAndResetStaysEmpty) {
    Plot empty;
    EXPECT_TRUE(empty.IsEmpty());
    Plot copy(empty);
    EXPECT_TRUE(copy.IsEmpty());
    copy.Reset();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_TRUE(copy == empty);
}

TEST(ChartHandle, ResetEmptiesThisHandleWhileOthersKeepTheBody) {
    RCArray<ChartData> array;
    ChartData series;
    array.Items().push_back(series);
    RCArray<ChartData> other(array);
    // One count is `series`, the other the element in the array body; copying the array handle
    // adds none.
    EXPECT_EQ(series.GetRefCount(), 2);
    array.Reset();
    EXPECT_TRUE(array.IsEmpty());
    // The shared body survives, emptied of its children.
    EXPECT_EQ(other.GetRefCount(), 1);
    ASSERT_EQ(other.GetSize(), 1);
    EXPECT_TRUE(other.Items()[0].IsEmpty());
    EXPECT_EQ(series.GetRefCount(), 1);
}

TEST(ChartHandle, WeakReferenceForgetsAFreedBody) {
    ChartWeakRef weak;
    {
        Chart chart;
        weak = ChartWeakRef(chart);
        EXPECT_FALSE(Chart::FromWeak(weak).IsEmpty());
    }
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_TRUE(Chart::FromWeak(weak).IsEmpty());
}

TEST(ChartHandle, DefaultAxisIsARealBodyWithoutPosition) {
    Axis axis;
    EXPECT_FALSE(axis.IsEmpty());
    EXPECT_EQ(axis.GetPosition(), 0);
    EXPECT_TRUE(axis.IsVisible());
    Chart chart;
    // A missing axis comes back as a placeholder at position 0, not as an empty handle, so IsEmpty
    // cannot tell that position 4 is unused.
    Axis none = chart.GetAxis(4, false);
    EXPECT_FALSE(none.IsEmpty());
    EXPECT_EQ(none.GetPosition(), 0);
}

} // namespace
} // namespace TheTovrik
