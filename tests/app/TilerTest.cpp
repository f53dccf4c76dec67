/*
 * Checks how the tiler lays windows of given sizes into an area, and when it opens a further layer
 * shifted by the layer offset. Area and offset are set and the windows added before Run; Placed
 * then holds the result in placing order, which differs from the order of adding. Each window
 * carries a datum by which a test recognises it.
 */
#include "app/Tiler.h"

#include <gtest/gtest.h>

#include <map>

namespace TheTovrik {
namespace {

using platform::RECT;

// Numbers the windows from 1 in the order given, so placed[2] is the second size in the list. The
// size check catches a window that was lost or placed twice.
std::map<uintptr_t, Tiler::Item> RunTiler(const RECT& area, const std::vector<std::pair<int, int>>& sizes) {
    Tiler tiler;
    tiler.SetArea(area);
    tiler.SetLayerOffset(25, 25);
    for (size_t i = 0; i < sizes.size(); ++i)
        tiler.Add(sizes[i].first, sizes[i].second, i + 1);
    tiler.Run();
    std::map<uintptr_t, Tiler::Item> byDatum;
    for (const Tiler::Item& item : tiler.Placed())
        byDatum[item.datum] = item;
    EXPECT_EQ(byDatum.size(), sizes.size());
    return byDatum;
}

TEST(TilerTest, PacksEqualWindowsNewestFirstAgainstTheTopLeft) {
    Tiler tiler;
    tiler.SetArea({0, 0, 700, 500});
    tiler.SetLayerOffset(25, 25);
    tiler.Add(300, 200, 'A');
    tiler.Add(300, 200, 'B');
    tiler.Add(300, 200, 'C');
    tiler.Run();
    ASSERT_EQ(tiler.Placed().size(), 3u);
    EXPECT_EQ(tiler.Placed()[0].datum, uintptr_t{'C'});
    EXPECT_EQ(tiler.Placed()[0].Rect(), (RECT{0, 0, 300, 200}));
    // B goes below C, ending at 400. A third window below would reach 600 in an area 500 high, so
    // A starts a new column at 300.
    EXPECT_EQ(tiler.Placed()[1].datum, uintptr_t{'B'});
    EXPECT_EQ(tiler.Placed()[1].Rect(), (RECT{0, 200, 300, 400}));
    EXPECT_EQ(tiler.Placed()[2].datum, uintptr_t{'A'});
    EXPECT_EQ(tiler.Placed()[2].Rect(), (RECT{300, 0, 600, 200}));
    for (const Tiler::Item& item : tiler.Placed())
        EXPECT_EQ(item.layer, 1);
}

TEST(TilerTest, WiderWindowsArePlacedFirst) {
    auto placed = RunTiler({0, 0, 700, 500}, {{200, 100}, {400, 300}});
    EXPECT_EQ(placed[2].Rect(), (RECT{0, 0, 400, 300}));
    EXPECT_EQ(placed[1].Rect(), (RECT{0, 300, 200, 400}));
}

TEST(TilerTest, AnOversizeWindowStandsAloneInItsLayer) {
    auto placed = RunTiler({0, 0, 700, 500}, {{800, 600}, {100, 100}});
    // Too large in both directions, yet placed at full size; the small window moves on to the next
    // layer at 25,25.
    EXPECT_EQ(placed[1].layer, 1);
    EXPECT_EQ(placed[1].Rect(), (RECT{0, 0, 800, 600}));
    EXPECT_EQ(placed[2].layer, 2);
    EXPECT_EQ(placed[2].Rect(), (RECT{25, 25, 125, 125}));
}

TEST(TilerTest, AWindowTooWideButNotTooHighSharesItsLayer) {
    auto placed = RunTiler({0, 0, 700, 500}, {{800, 200}, {300, 200}});
    // Only the width exceeds the area. 300 pixels of height remain below it, enough for the second
    // window.
    EXPECT_EQ(placed[1].Rect(), (RECT{0, 0, 800, 200}));
    EXPECT_EQ(placed[2].layer, 1);
    EXPECT_EQ(placed[2].Rect(), (RECT{0, 200, 300, 400}));
}

TEST(TilerTest, WhatDoesNotFitGoesToAShiftedLayer) {
    auto placed = RunTiler({0, 0, 700, 500}, {{400, 300}, {400, 300}, {300, 200}});
    // The small one still fits below the first; the third big one needs a layer of its own.
    EXPECT_EQ(placed[2].layer, 1);
    // Of the two equal windows the later one comes first. The other fits neither beside it (800 of
    // 700) nor below it (600 of 500), while the small one ends exactly at 500.
    EXPECT_EQ(placed[2].Rect(), (RECT{0, 0, 400, 300}));
    EXPECT_EQ(placed[3].layer, 1);
    EXPECT_EQ(placed[3].Rect(), (RECT{0, 300, 300, 500}));
    EXPECT_EQ(placed[1].layer, 2);
    EXPECT_EQ(placed[1].Rect(), (RECT{25, 25, 425, 325}));
}

TEST(TilerTest, ALayerAreaBelowOneHundredPixelsStartsOverAtTheTopLeft) {
    // 150 high: the second layer is 125 high, the third would be 100, the fourth 75 -> back to 0,0.
    Tiler tiler;
    tiler.SetArea({0, 0, 150, 150});
    tiler.SetLayerOffset(25, 25);
    for (uintptr_t i = 1; i <= 5; ++i)
        tiler.Add(140, 100, i);
    tiler.Run();
    ASSERT_EQ(tiler.Placed().size(), 5u);
    // Only the position starts over at the fourth window; the layer numbers go on to 5.
    const int expectedLeft[] = {0, 25, 50, 0, 25};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tiler.Placed()[i].layer, static_cast<int>(i) + 1);
        EXPECT_EQ(tiler.Placed()[i].left, expectedLeft[i]) << i;
        EXPECT_EQ(tiler.Placed()[i].top, expectedLeft[i]) << i;
    }
}

TEST(TilerTest, NothingToTileIsNoWork) {
    Tiler tiler;
    tiler.SetArea({0, 0, 700, 500});
    // Running without any window added must end normally and leave the result empty.
    tiler.Run();
    EXPECT_TRUE(tiler.Placed().empty());
}

} // namespace
} // namespace TheTovrik
