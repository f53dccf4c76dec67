/*
 * Edits a chart through inserts, removals and single value writes, then compares what the edit
 * left behind: the values, the changed flag of a value, the change log and the number of notifier
 * calls. Log and Values read the whole state back through the public getters, so a test can
 * compare it with one literal. ThreeValues supplies a quiet starting chart in which nothing is
 * logged or flagged. The two parameterised suites pass edits that must be refused and also measure
 * that the refusal allocates nothing.
 */
#include "AllocationCounter.h"
#include "ChartTestSupport.h"
#include "chart/Chart.h"
#include "chart/ChartImp.h"

#include <gtest/gtest.h>

#include <limits>

namespace TheTovrik {
namespace {

using ChartTest::CountingNotifier;

// The expectation does not stop the loop, so a failed read still adds an entry and the later
// comparison fails as well.
std::vector<ChangeElement> Log(const Chart& chart) {
    std::vector<ChangeElement> log;
    for (int32_t i = 0; i < chart.GetChangeCount(); ++i) {
        ChangeElement entry;
        EXPECT_TRUE(chart.GetChange(i, &entry));
        log.push_back(entry);
    }
    return log;
}

// A series that does not exist has a count of -1, so the loop does not run and the result is
// empty, just as for an existing series without values. Tests that must tell the two apart ask
// GetValueCount.
std::vector<double> Values(const Chart& chart, int32_t series) {
    std::vector<double> values;
    for (int32_t i = 0; i < chart.GetValueCount(series); ++i) {
        double value = 0;
        EXPECT_TRUE(chart.GetValue(series, i, &value));
        values.push_back(value);
    }
    return values;
}

// A chart whose series 0 holds 1, 2, 3 with the log and flags cleared.
Chart ThreeValues(CountingNotifier* notifier) {
    Chart chart;
    chart.InsertValues(0, 0, 1.0, 1);
    chart.InsertValues(0, 1, 2.0, 1);
    chart.InsertValues(0, 2, 3.0, 1);
    chart.ClearChanges();
    // Attached after the three inserts so that they are not counted and calls starts at zero. The
    // chart goes on using the pointer, so callers declare the notifier before the chart and it is
    // destroyed after it.
    chart.SetChangeNotifier(notifier);
    return chart;
}

TEST(ChartChangeLog, InsertBeyondTheLastSeriesCreatesTheSeriesBetween) {
    Chart chart;
    CountingNotifier notifier;
    chart.SetChangeNotifier(&notifier);
    // Series 0 to 4 come into being empty, which makes six. They leave no log entries of their
    // own, and the whole edit notifies once.
    EXPECT_TRUE(chart.InsertValues(5, 0, 1.0, 2));
    EXPECT_EQ(chart.GetSeriesCount(), 6);
    for (int32_t s = 0; s < 5; ++s)
        EXPECT_EQ(chart.GetValueCount(s), 0);
    EXPECT_EQ(Values(chart, 5), (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(Log(chart), (std::vector<ChangeElement>{{5, 0, 2, ChangeKind::Inserted}}));
    EXPECT_EQ(notifier.calls, 1);
}

TEST(ChartChangeLog, InsertPastTheEndPadsWithChangedZeros) {
    CountingNotifier notifier;
    Chart chart = ThreeValues(&notifier);
    // Index 10 in a series of three leaves a gap of seven, so zeros fill 3 to 9 and 2.5 lands at
    // 10. The padding shows in the changed flags, while the log entry names just the value asked
    // for.
    EXPECT_TRUE(chart.InsertValues(0, 10, 2.5, 1));
    EXPECT_EQ(Values(chart, 0), (std::vector<double>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 2.5}));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(chart.IsValueChanged(0, i));
    for (int32_t i = 3; i <= 10; ++i)
        EXPECT_TRUE(chart.IsValueChanged(0, i)) << i;
    EXPECT_EQ(Log(chart), (std::vector<ChangeElement>{{0, 10, 1, ChangeKind::Inserted}}));
    EXPECT_EQ(notifier.calls, 1);
}

TEST(ChartChangeLog, InsertInsideMovesTheRestUp) {
    CountingNotifier notifier;
    Chart chart = ThreeValues(&notifier);
    // The two new values take indices 1 and 2, so the old 2 and 3 end up at 3 and 4. Index 0 lies
    // before the insert and keeps its cleared flag.
    EXPECT_TRUE(chart.InsertValues(0, 1, 9.0, 2));
    EXPECT_EQ(Values(chart, 0), (std::vector<double>{1, 9, 9, 2, 3}));
    EXPECT_FALSE(chart.IsValueChanged(0, 0));
    EXPECT_TRUE(chart.IsValueChanged(0, 1));
    EXPECT_TRUE(chart.IsValueChanged(0, 2));
}

TEST(ChartChangeLog, RemovePastTheEndIsFalseAndLogsNothing) {
    CountingNotifier notifier;
    Chart chart = ThreeValues(&notifier);
    // Index 3 equals the size and is the first one past the end. The second call names a series
    // that does not exist.
    EXPECT_FALSE(chart.RemoveValues(0, 3, 1));
    EXPECT_EQ(chart.GetChangeCount(), 0);
    EXPECT_FALSE(chart.RemoveValues(1, 0, 1));
    EXPECT_EQ(chart.GetChangeCount(), 0);
    EXPECT_EQ(Values(chart, 0), (std::vector<double>{1, 2, 3}));
}

TEST(ChartChangeLog, RemoveLogsWithoutNotifying) {
    CountingNotifier notifier;
    Chart chart = ThreeValues(&notifier);
    // Unlike an insert, a removal leaves the notifier alone, so its log entry is the trace to look
    // for.
    EXPECT_TRUE(chart.RemoveValues(0, 1, 2));
    EXPECT_EQ(Values(chart, 0), (std::vector<double>{1}));
    EXPECT_EQ(Log(chart), (std::vector<ChangeElement>{{0, 1, 2, ChangeKind::Removed}}));
    EXPECT_EQ(notifier.calls, 0);
}

TEST(ChartChangeLog, SetValueNotifiesOnlyWhenTheValueExists) {
    CountingNotifier notifier;
    Chart chart = ThreeValues(&notifier);
    // The first call misses the series and the second misses the index. Neither creates anything,
    // whereas an insert at the same places would.
    EXPECT_FALSE(chart.SetValue(4, 0, 1.0));
    EXPECT_FALSE(chart.SetValue(0, 3, 1.0));
    EXPECT_EQ(notifier.calls, 0);
    EXPECT_TRUE(chart.SetValue(0, 1, 7.5));
    EXPECT_EQ(notifier.calls, 1);
    EXPECT_TRUE(chart.IsValueChanged(0, 1));
    EXPECT_EQ(Values(chart, 0), (std::vector<double>{1, 7.5, 3}));
    // Overwriting a value sets its flag and notifies, but the log records inserts and removals,
    // not this.
    EXPECT_EQ(chart.GetChangeCount(), 0);
}

TEST(ChartChangeLog, ClearChangesEmptiesTheLogAndTheFlagsButKeepsValues) {
    Chart chart;
    chart.InsertValues(0, 0, 4.0, 3);
    chart.InsertValues(1, 0, 5.0, 1);
    chart.ClearChanges();
    EXPECT_EQ(chart.GetChangeCount(), 0);
    for (int32_t s = 0; s < 2; ++s) {
        for (int32_t i = 0; i < chart.GetValueCount(s); ++i)
            EXPECT_FALSE(chart.IsValueChanged(s, i));
    }
    EXPECT_EQ(Values(chart, 0), (std::vector<double>{4, 4, 4}));
    ChangeElement entry{};
    EXPECT_FALSE(chart.GetChange(0, &entry));
}

TEST(ChartChangeLog, QueriesOutOfRange) {
    Chart chart;
    // Inserting into series 1 also creates series 0, which gives an empty series (count 0) to set
    // against missing ones (count -1).
    chart.InsertValues(1, 0, 1.0, 1);
    EXPECT_EQ(chart.GetValueCount(0), 0);
    EXPECT_EQ(chart.GetValueCount(2), -1);
    EXPECT_EQ(chart.GetValueCount(-1), -1);
    // A marker value that shows a failed GetValue leaves the output as it was.
    double out = 42.0;
    EXPECT_FALSE(chart.GetValue(1, 1, &out));
    EXPECT_FALSE(chart.GetValue(1, -1, &out));
    EXPECT_FALSE(chart.GetValue(-1, 0, &out));
    EXPECT_EQ(out, 42.0);
    EXPECT_FALSE(chart.IsValueChanged(1, 5));
    EXPECT_FALSE(chart.IsValueChanged(-3, 0));
}

// One refused edit, shared by the insert and remove suites. The name becomes part of the test
// name, so it must be unique within its suite and made of letters and digits.
struct HostileEdit {
    const char* name;
    int32_t series;
    int32_t index;
    int32_t count;
};

class ChartHostileInsert : public ::testing::TestWithParam<HostileEdit> {};

TEST_P(ChartHostileInsert, IsRefusedWithoutChangingAnything) {
    CountingNotifier notifier;
    Chart chart = ThreeValues(&notifier);
    const HostileEdit& edit = GetParam();
    const uint64_t before = ChartTest::AllocationCount();
    const bool accepted = chart.InsertValues(edit.series, edit.index, 1.0, edit.count);
    // Read directly after the edit and before the first expectation, so that allocations made by
    // the checks cannot enter the count.
    const uint64_t allocated = ChartTest::AllocationCount() - before;
    EXPECT_FALSE(accepted);
    EXPECT_EQ(allocated, 0u);
    EXPECT_EQ(chart.GetSeriesCount(), 1);
    EXPECT_EQ(chart.GetValueCount(0), 3);
    EXPECT_EQ(chart.GetChangeCount(), 0);
    EXPECT_EQ(notifier.calls, 0);
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Several cases sit just beyond a limit. With three values stored, index 3 + MaxValueGap would
// leave the widest gap allowed, so one more is refused, and MaxSeriesValues more values would
// exceed the size limit by three. The last case names series 7, which does not exist, so the count
// has to be refused before any series is created for it.
INSTANTIATE_TEST_SUITE_P(
    Edits, ChartHostileInsert,
    ::testing::Values(HostileEdit{"HugeSeries", kMax, 0, 1},
                      HostileEdit{"SeriesAtLimit", ChartImp::MaxSeriesCount, 0, 1},
                      HostileEdit{"NegativeSeries", -1, 0, 1}, HostileEdit{"HugeIndex", 0, kMax, 1},
                      HostileEdit{"IndexPastTheGap", 0, 3 + ChartImp::MaxValueGap + 1, 1},
                      HostileEdit{"NegativeIndex", 0, -1, 1}, HostileEdit{"MinIndex", 0, kMin, 1},
                      HostileEdit{"ZeroCount", 0, 0, 0}, HostileEdit{"NegativeCount", 0, 0, -5},
                      HostileEdit{"HugeCount", 0, 0, kMax},
                      HostileEdit{"CountPastTheSize", 0, 3, ChartImp::MaxSeriesValues},
                      HostileEdit{"HugeSeriesOfNewSeries", 7, 0, kMax}),
    [](const auto& info) { return std::string(info.param.name); });

// Counterpart to the refused edits: if the counter did not see the chart's allocations, their zero
// counts would prove nothing.
TEST(ChartChangeLog, AnAcceptedInsertIsSeenAllocating) {
    Chart chart;
    const uint64_t before = ChartTest::AllocationCount();
    EXPECT_TRUE(chart.InsertValues(0, 0, 1.0, 1));
    EXPECT_GT(ChartTest::AllocationCount(), before);
}

TEST(ChartChangeLog, LargestAcceptedEditsStillWork) {
    Chart chart;
    // The last series index and the widest gap together, one step inside the refused cases. The
    // new series is empty, so the gap is measured from 0 and the size becomes MaxValueGap + 1.
    EXPECT_TRUE(chart.InsertValues(ChartImp::MaxSeriesCount - 1, ChartImp::MaxValueGap, 1.0, 1));
    EXPECT_EQ(chart.GetSeriesCount(), ChartImp::MaxSeriesCount);
    EXPECT_EQ(chart.GetValueCount(ChartImp::MaxSeriesCount - 1), ChartImp::MaxValueGap + 1);
}

class ChartHostileRemove : public ::testing::TestWithParam<HostileEdit> {};

TEST_P(ChartHostileRemove, IsRefusedWithoutChangingAnything) {
    CountingNotifier notifier;
    Chart chart = ThreeValues(&notifier);
    const HostileEdit& edit = GetParam();
    const uint64_t before = ChartTest::AllocationCount();
    const bool accepted = chart.RemoveValues(edit.series, edit.index, edit.count);
    const uint64_t allocated = ChartTest::AllocationCount() - before;
    EXPECT_FALSE(accepted);
    EXPECT_EQ(allocated, 0u);
    EXPECT_EQ(chart.GetValueCount(0), 3);
    EXPECT_EQ(chart.GetChangeCount(), 0);
}

// A removal reaching past the end is refused as a whole and not shortened: index 1 with count 3
// would need four values. In HugeCount, index plus count does not fit in int32_t, so a plain sum
// could not be used for the range check.
INSTANTIATE_TEST_SUITE_P(
    Edits, ChartHostileRemove,
    ::testing::Values(HostileEdit{"NegativeSeries", -1, 0, 1}, HostileEdit{"NegativeIndex", 0, -1, 1},
                      HostileEdit{"NegativeCount", 0, 1, -1}, HostileEdit{"PastTheEnd", 0, 1, 3},
                      HostileEdit{"HugeCount", 0, 2, kMax}, HostileEdit{"MinCount", 0, 0, kMin}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace TheTovrik
