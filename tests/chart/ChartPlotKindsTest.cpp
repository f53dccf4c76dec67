/*
 * Checks that each plot kind survives loading and saving. A store is filled by hand with a plot
 * element, ChartEditor loads it into a chart and saves that again, and the order and values of the
 * written properties are compared with a table entry for the kind. Saving the reloaded result once
 * more must give the same contents. Two further tests load a plot element that holds nothing but
 * its type.
 */
#include "ChartTestSupport.h"
#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "chart/ChartImp.h"
#include "chart/Plot.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using namespace ChartTest;
using Ids = std::vector<int32_t>;

struct PlotKind {
    const char* name;
    int32_t type;
    Ids ownProperties; // in the order the kind saves them
};

class ChartPlotKinds : public ::testing::TestWithParam<PlotKind> {};

// Written first for each kind, in this order, even where the loaded element lacked the property;
// the kind's own properties follow.
const Ids kCommon = {0, 8000, 4, 36, 10, 12, 11, 26, 27, 23, 24, 25};

TEST_P(ChartPlotKinds, SaveInTheKindsOrderAndReloadTheSame) {
    const PlotKind& kind = GetParam();
    KQInterface store(1, 0);
    store.AddField(0);
    PutValues(store, 10, {1.0, 2.0});
    PutInts(store, 100, {{0, kind.type}});
    store.SetString(100, 8000, "a|b|");
    // The values 1000 and 10 are the ids of two other elements in this store, the series above and
    // the one added after the loop. 8000 is skipped because it is a string, already set.
    for (int32_t prop : kind.ownProperties) {
        if (prop == 13 || prop == 14)
            store.SetInt(100, prop, 1000);
        else if (prop == 9 || prop == 28 || prop == 29)
            store.SetInt(100, prop, 3);
        else if (prop != 8000)
            store.SetInt(100, prop, 10);
    }
    PutInts(store, 1000, {{0, 1}, {9, 1}});

    Chart chart = ChartEditor().LoadChart(&store);
    // An assertion that ends the test, since the calls below need a plot with a body.
    ASSERT_FALSE(chart.Imp().plots.Items()[0].IsEmpty());
    EXPECT_EQ(chart.Imp().plots.Items()[0].GetType(), kind.type);
    // The factory takes property 4 as stored: absent means listed in the legend.
    EXPECT_EQ(chart.Imp().plots.Items()[0].IsExcluded(), 0);

    auto saved = ChartEditor().SaveChart(chart);
    Ids expected = kCommon;
    expected.insert(expected.end(), kind.ownProperties.begin(), kind.ownProperties.end());
    // The whole sequence is compared, so a missing, an additional or a swapped property fails.
    EXPECT_EQ(WrittenOrder(*saved, 100), expected);
    EXPECT_EQ(IntOf(*saved, 100, 0), kind.type);
    EXPECT_EQ(StringOf(*saved, 100, 8000), "a|b|");
    for (int32_t prop : kind.ownProperties) {
        if (prop == 13 || prop == 14) {
            EXPECT_EQ(IntOf(*saved, 100, prop), 1000) << prop;
        } else if (prop == 16 || prop == 17 || prop == 18 || prop >= 33) {
            EXPECT_EQ(IntOf(*saved, 100, prop), 10) << prop;
        }
    }

    // Starts from the saved store and not from the one made by hand, because the first save adds
    // properties that one never had. From then on nothing may change.
    auto again = ChartEditor().SaveChart(ChartEditor().LoadChart(saved.get()));
    EXPECT_EQ(Contents(*saved), Contents(*again));
}

// The order inside the braces is part of the expectation. The name becomes the end of the test's
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, ChartPlotKinds,
                         ::testing::Values(PlotKind{"Line", 1000, {16, 28, 29, 17, 13, 14}},
                                           PlotKind{"MovingAverage", 1001, {16, 17, 13, 14, 9}},
                                           PlotKind{"Bar", 1002, {29, 16, 17, 33, 34, 35, 13, 14}},
                                           PlotKind{"Column", 1003, {17, 13, 14}},
                                           PlotKind{"Contour", 1004, {18, 13, 14}},
                                           PlotKind{"Tick", 1005, {16, 17, 13, 14}},
                                           PlotKind{"Grid", 1006, {16, 17, 13, 14}},
                                           PlotKind{"BuySell", 1007, {16, 29, 17, 13, 14}},
                                           PlotKind{"DataCursor", 1008, {16, 17, 13, 14}},
                                           PlotKind{"Circle", 1009, {16, 29, 17, 13, 14}},
                                           PlotKind{"Text", 1010, {16, 17, 13, 14}},
                                           PlotKind{"Volume", 1011, {16, 28, 29, 17, 13, 14}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartPlotKindsMisc, AnElementOfAnotherTypeLeavesTheFactoryBody) {
    KQInterface store(1, 0);
    store.AddField(0);
    PutInts(store, 100, {{0, 1003}});
    ChartEditor editor;
    Chart chart = editor.LoadChart(&store);
    Plot plot = chart.Imp().plots.Items()[0];
    EXPECT_EQ(plot.GetPen().width, 4);
    EXPECT_EQ(plot.GetAxisCount(), 2);
    // The store names no axis, yet the plot counts two, which compare equal. Indexes just outside
    // 0 and 1 are allowed and give equal results as well.
    EXPECT_TRUE(plot.GetAxis(0) == plot.GetAxis(1));
    EXPECT_TRUE(plot.GetAxis(-1) == plot.GetAxis(2));
}

TEST(ChartPlotKindsMisc, TextPlotWithoutNameStoresItsEmptyLabels) {
    KQInterface store(1, 0);
    store.AddField(0);
    PutInts(store, 100, {{0, 1010}});
    auto saved = ChartEditor().SaveChart(ChartEditor().LoadChart(&store));
    // StringOf gives "<absent>" for a property that was not written, so the empty string proves
    // that it was.
    EXPECT_EQ(StringOf(*saved, 100, 8000), "");
    auto again = ChartEditor().SaveChart(ChartEditor().LoadChart(saved.get()));
    EXPECT_EQ(Contents(*saved), Contents(*again));
}

} // namespace
} // namespace TheTovrik
