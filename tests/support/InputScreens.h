#pragma once

#include "support/FixtureScreens.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TheTovrik {
class FieldList;
}

// Screens of the scripted server for the input a user tries by hand: spin boxes, the program's own
// lists behind curve and basis fields, a grid sorted by its headings, and fields on which copy and
// paste meet each of their refusals. They join the fixture screens in All().
namespace TheTovrik::testing::FixtureScreens {

inline constexpr int32_t kSpinScreen = 70;
inline constexpr int32_t kCurveBasisScreen = 71;
inline constexpr int32_t kSortedGridScreen = 72;
inline constexpr int32_t kPasteScreen = 73;

// The spin screen: an integer box stepping by 5 (so held it steps by 10), a double box stepping by
// 0.25, and a value field whose value the user can copy into them.
inline constexpr int32_t kIntegerSpinField = 700;
inline constexpr int32_t kDoubleSpinField = 701;
inline constexpr int32_t kSpinCaptionField = 702;
inline constexpr int32_t kDoubleSpinCaptionField = 703;
inline constexpr int kIntegerSpinStep = 5;
inline constexpr int kIntegerSpinMax = 1000;
inline constexpr int kIntegerSpinStart = 100;
inline constexpr double kDoubleSpinStep = 0.25;
inline constexpr double kDoubleSpinMax = 10.0;
inline constexpr double kDoubleSpinStart = 1.5;

// The curve and basis screen: a curve field on the program's curve methods, and basis fields whose
// terms are in days, weeks and years, all on ActAct.
inline constexpr int32_t kCurveField = 710;
inline constexpr int32_t kDaysBasisField = 711;
inline constexpr int32_t kWeeksBasisField = 712;
inline constexpr int32_t kYearBasisField = 713;
// Packed bases: term (count * 10 + unit) * 100 + day count 3 (ActAct).
inline constexpr int32_t kDaysBasis = 6003;  // 6 days
inline constexpr int32_t kWeeksBasis = 2203; // 2 weeks
inline constexpr int32_t kYearBasis = 1403;  // 1 year

// The sorted grid screen: bonds with a quantity and a price, sorted by a click on any heading, rows
// selected several at a time and dragged out as text; a multi-line edit box below takes a drop.
inline constexpr int32_t kSortedGridField = 720;
inline constexpr int32_t kDropEditField = 721;
inline constexpr int32_t kDropCaptionField = 722;
inline constexpr int kSortedGridRows = 6;

// The paste screen: three prices one under the other, a locked (disabled) price, a list field,
// which takes no paste, and an empty frame.
inline constexpr int32_t kPasteFirstPrice = 730;
inline constexpr int kPastePriceCount = 3;
inline constexpr int32_t kLockedPriceField = 734;
inline constexpr int32_t kPasteListField = 735;
inline constexpr int32_t kPasteFrameField = 736;

std::unique_ptr<FieldList> BuildSpinScreen();
std::unique_ptr<FieldList> BuildCurveBasisScreen();
std::unique_ptr<FieldList> BuildSortedGridScreen();
std::unique_ptr<FieldList> BuildPasteScreen();

// What a running image of the sorted grid screen holds beyond its definition: the sort keys, one
// per column, each sorting the way a heading click asks. A definition carries no sort keys.
void PrepareSortedGridImage(FieldList& fields);

std::vector<Screen> InputScreens();

} // namespace TheTovrik::testing::FixtureScreens
