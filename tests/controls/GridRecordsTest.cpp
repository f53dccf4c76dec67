/*
 * Checks that a grid's column, row and grid properties survive a round trip through a byte stream.
 * One grid has its properties changed and is written as a grid record, then column records, then
 * row records; a second grid is loaded from those bytes in the same order. Both grids, and a third
 * left as created, are turned into lists of named texts that the test compares entry by entry. The
 * function that sets the properties and the one that reads them must use the same column and row
 * indexes, or a change would go unseen.
 */
#include "controls/GridRecords.h"

#include "controls/GridField.h"
#include "controls/GridFieldRegistration.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "util/BufferStream.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Column 2 and row 3 are the highest indexes used below, so these sizes are the smallest that fit.
constexpr int kCols = 3;
constexpr long kRows = 4;

// Registration comes first because the grid is made through the general field factory from its
// type. The cast relies on that type yielding a GridField.
GridField& MakeGrid(FieldList& list) {
    RegisterGridField();
    auto* grid = static_cast<GridField*>(BaseField::Create(FT_GRIDCONTROL, 9, &list));
    grid->SetNumberCols(kCols);
    grid->SetNumberRows(kRows);
    return *grid;
}

platform::LOGFONT Font(const char* face, int height) {
    platform::LOGFONT font;
    font.lfFaceName = face;
    font.lfHeight = height;
    font.lfWeight = 700;
    return font;
}

// Every property of the column, row and grid records set away from a new grid's.
void SetEveryProperty(GridField& grid) {
    KQGridCtrl& kit = grid.Grid();
    grid.SetColDataType(1, GridField::kTypeDouble);
    kit.SetColCellType(1, 2);
    kit.SetColCellTypeEx(1, 3);
    kit.SetColPropB(2, 5);
    kit.SetColValueState(0, 2);
    kit.SetColAlignment(2, 4);
    kit.SetColExtraText(1, "extra");
    kit.SetColFlagA(2, false);
    kit.SetColFlagB(1, true);
    kit.SetColFlagC(0, true);
    // The colours in this function are all different numbers, so a colour loaded into another
    // colour's place shows up as a mismatch.
    kit.SetColTextColor(0, 0x112233);
    kit.SetColBackColor(2, 0x445566);
    kit.SetColFontSpec(1, Font("Liberation Serif", 15));
    kit.SetRowValueState(1, 3);
    kit.SetRowExtraText(2, "row text");
    kit.SetRowFlag(3, false);
    kit.SetRowTextColor(0, 0x010203);
    kit.SetRowBackColor(1, 0x040506);
    kit.SetGridFlagE(0);
    kit.SetGridFlagF(false);
    kit.SetGridFlagB(true);
    kit.SetGridFlagA(true);
    kit.SetMultiSelect(true);
    kit.SetRowSelect(true);
    kit.SetColumnMoving(true);
    const SortInfo sort[] = {{1, SortInfo::kDescending}, {0, SortInfo::kAscending}};
    kit.SetSortInfo(sort, 2);
    // One condition of each kind: the first is numeric and carries a value, the second carries a
    // text. Properties prints whichever of the two the numeric flag selects, so the first ends in
    // 2.500000 and a text condition ends in its text.
    FilterInfo filters[2];
    filters[0].column = 1;
    filters[0].op = FilterInfo::kGreaterOrEqual;
    filters[0].numeric = 1;
    filters[0].value = 2.5;
    filters[1].column = 2;
    filters[1].op = FilterInfo::kEqual;
    filters[1].text = "abc";
    kit.SetFilterInfo(filters, 2);
    grid.SetSelectedRows(1, 2);
    kit.SetDefFontSpec(Font("Liberation Sans", 13));
    kit.SetSortColumn(1, 2, true);
    kit.SetDefAlignment(5);
    kit.SetDefColWidth(60);
    kit.SetDefRowHeight(22);
    kit.SetRowHeadingWidth(40);
    kit.SetColumnHeadingHeight(25);
    kit.SetDefTextColor(0x0A0B0C);
    kit.SetDefBackColor(0x0D0E0F);
    kit.SetDefHTextColor(0x101112);
    kit.SetDefHBackColor(0x131415);
}

// Joins face, height and weight, for example "Liberation Serif 15 700". A null font gives "none",
// so a font lost on the way differs from one that was set, and its description is not read.
std::string FontText(const platform::Font& font) {
    if (font.IsNull())
        return "none";
    const platform::LOGFONT& spec = font.GetLogFont();
    return spec.lfFaceName + " " + std::to_string(spec.lfHeight) + " " + std::to_string(spec.lfWeight);
}

// Each property as a text, named, where SetEveryProperty set it.
std::vector<std::pair<std::string, std::string>> Properties(GridField& grid) {
    KQGridCtrl& kit = grid.Grid();
    const auto col = [&kit](int c) { return kit.GetColDefault(c); };
    const auto row = [&kit](long r) { return kit.GetRowDefault(r); };
    const CUGCell* def = kit.GetGridDefault();
    std::string sort;
    for (const SortInfo& info : kit.SortDescriptors())
        sort += std::to_string(info.column) + ":" + std::to_string(info.direction) + " ";
    std::string filter;
    for (const FilterInfo& info : kit.FilterDescriptors())
        filter += std::to_string(info.column) + ":" + std::to_string(info.op) + ":" +
                  (info.numeric ? std::to_string(info.value) : info.text) + " ";
    long first = 0;
    long last = 0;
    grid.GetSelectedRows(&first, &last);
    // The test pairs the entries of three such lists by position, so their number and order must
    // not depend on the grid's state. Lists of descriptors are therefore flattened into one text
    // each.
    return {
        {"column data type", std::to_string(grid.GetColDataType(1))},
        {"column cell type", std::to_string(col(1)->GetCellType())},
        {"column cell type extension", std::to_string(col(1)->GetCellTypeEx())},
        {"column property B", std::to_string(col(2)->GetPropB())},
        {"column value state", std::to_string(col(0)->GetValueState())},
        {"column alignment", std::to_string(col(2)->GetAlignment())},
        {"column extra text", col(1)->GetExtraText()},
        {"column flag A", std::to_string(kit.GetColFlagA(2))},
        {"column flag B", std::to_string(kit.GetColFlagB(1))},
        {"column flag C", std::to_string(kit.GetColFlagC(0))},
        {"column text colour", std::to_string(col(0)->GetTextColor())},
        {"column back colour", std::to_string(col(2)->GetBackColor())},
        {"column font", FontText(col(1)->GetFont())},
        {"row value state", std::to_string(row(1)->GetValueState())},
        {"row extra text", row(2)->GetExtraText()},
        {"row shown", std::to_string(kit.GetRowFlag(3))},
        {"row text colour", std::to_string(row(0)->GetTextColor())},
        {"row back colour", std::to_string(row(1)->GetBackColor())},
        {"sizing mode", std::to_string(kit.GetGridFlagE())},
        {"default border", std::to_string(kit.GetGridFlagF())},
        {"edit on double click", std::to_string(kit.GetGridFlagB())},
        {"drag and drop", std::to_string(kit.GetGridFlagA())},
        {"multiple cells", std::to_string(kit.IsMultiCellSelect())},
        {"multiple rows", std::to_string(kit.IsMultiRowSelect())},
        {"column moving", std::to_string(kit.GetGridFlagD())},
        {"sort descriptors", sort},
        {"filter descriptors", filter},
        {"selected rows", std::to_string(first) + "-" + std::to_string(last)},
        {"default font", FontText(def->GetFont())},
        {"sort column", std::to_string(kit.GetSortKey1()) + " " + std::to_string(kit.GetSortKey2()) + " " +
                            std::to_string(kit.IsSortEnabled())},
        {"default alignment", std::to_string(def->GetAlignment())},
        {"default column width", std::to_string(kit.GetDefColWidth())},
        {"default row height", std::to_string(kit.GetDefRowHeight())},
        {"row heading width", std::to_string(kit.GetRowHeadingWidth())},
        {"column heading height", std::to_string(kit.GetColumnHeadingHeight())},
        {"default text colour", std::to_string(def->GetTextColor())},
        {"default back colour", std::to_string(def->GetBackColor())},
        {"heading text colour", std::to_string(def->GetHTextColor())},
        {"heading back colour", std::to_string(def->GetHBackColor())},
    };
}

TEST(GridRecordsTest, EveryColumnRowAndGridPropertyComesBackFromItsRecords) {
    FieldList sourceList{1};
    GridField& source = MakeGrid(sourceList);
    FieldList freshList{2};
    // The result is plain text taken from a grid that is never changed, so it stays valid as the
    // baseline for the defaults.
    const auto fresh = Properties(MakeGrid(freshList));
    SetEveryProperty(source);
    GridRecords::MarkAll(source, true);
    BufferStream stream(0, true);
    MemberwisePack out(&stream);
    GridRecords::SaveGridRecord(out, source, GridRecords::kWireGridCodes);
    // An end code closes each of the three sections. The loaders for columns and rows are called
    // once and get no count from here, unlike the saves, which run once per column or row.
    out.WriteInt(GridRecords::kEnd);
    for (int col = 0; col < kCols; ++col)
        GridRecords::SaveColumn(out, source, col, false);
    out.WriteInt(GridRecords::kEnd);
    for (long row = 0; row < kRows; ++row)
        GridRecords::SaveRow(out, source, row);
    out.WriteInt(GridRecords::kEnd);

    FieldList copyList{3};
    GridField& copy = MakeGrid(copyList);
    BufferStream in(const_cast<uint8_t*>(stream.GetBuffer()), stream.GetSize(), true, false);
    MemberwiseUnpack unpack(&in);
    // The loads must follow the order of the saves, with the same code table for the grid record,
    // because they share one read position in the stream.
    GridRecords::LoadGridRecord(unpack, copy, false, &in, GridRecords::kWireGridCodes);
    GridRecords::LoadColumns(unpack, copy, false);
    GridRecords::LoadRows(unpack, copy, false);
    // Bytes left over would mean that a loader stopped early or read less than was written, even
    // if the properties happened to match.
    EXPECT_EQ(in.Remaining(), 0);

    const auto set = Properties(source);
    const auto loaded = Properties(copy);
    // This has to stop the test on failure, because the loop indexes the fresh list by the size of
    // the set one.
    ASSERT_EQ(set.size(), fresh.size());
    for (size_t i = 0; i < set.size(); ++i) {
        // Guards the comparison below it: a property set to its default value would match in the
        // copy even if it were neither saved nor loaded.
        EXPECT_NE(set[i].second, fresh[i].second) << set[i].first << " is not set away from a new grid's";
        EXPECT_EQ(loaded[i].second, set[i].second) << set[i].first;
    }
}

} // namespace
} // namespace TheTovrik
