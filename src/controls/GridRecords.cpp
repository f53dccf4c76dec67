/*
 * Reads and writes the records that carry a grid's changed cells, headings, columns, rows, sizes
 * and grid-wide options. Apart from the size lists, a record opens with a mask of change bits and
 * holds only values that the mask names. Property tables pair a code with its encoding and its
 * accessors, so loading and saving walk the same entries in the same order. MarkAll sets the
 * change marks from which the save functions build records. Loaders given a Decoding consume the
 * same input without applying it; columns should then be decoded before cells, because their data
 * types decide how cell values are read.
 */
#include "controls/GridRecords.h"

#include "controls/GridField.h"
#include "platform/gui/GuiTypes.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/KQStream.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {

namespace {

// Turns a property code into its place in a record mask, so code 4 gives 16. Codes must lie
// between 0 and 31, because a wider shift of a 32-bit value is undefined.
constexpr uint32_t Bit(int code) {
    return 1u << code;
}

// How a property's value travels.
enum class Wire {
    kInt,
    kBool,
    kText,
    kFont,    // face name, height, weight
    kPairs,   // a count, then pairs of integers
    kFilters, // a count, then filter descriptors
    kPair,    // two integers
    kSortKey, // two integers and a flag
};

// One value as it travels, in the members its Wire uses.
struct WireValue {
    // Carries the kInt value, and the first integer of kPair and kSortKey. A colour travels here
    // too, cast to a signed integer.
    int32_t number = 0;
    int32_t second = 0;
    bool flag = false;
    std::string text;
    // Only the face name, height and weight of this structure are read or written; its other
    // members keep their initial values on loading.
    platform::LOGFONT font;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::vector<FilterInfo> filters;
};

WireValue Number(int32_t number) {
    WireValue value;
    value.number = number;
    return value;
}

WireValue Flag(bool flag) {
    WireValue value;
    value.flag = flag;
    return value;
}

WireValue Text(std::string text) {
    WireValue value;
    value.text = std::move(text);
    return value;
}

WireValue FontValue(const platform::Font& font) {
    WireValue value;
    // A null font leaves the structure at its initial values. Such a value should not reach a
    // record, which is why the save functions first pass their mask through InStepWithFont.
    if (!font.IsNull())
        value.font = font.GetLogFont();
    return value;
}

WireValue Pairs(std::vector<std::pair<int32_t, int32_t>> pairs) {
    WireValue value;
    value.pairs = std::move(pairs);
    return value;
}

// A list's count is checked against what the source has left before anything is made.
WireValue ReadWireValue(MemberwiseUnpack& in, Wire wire, const KQStream* source) {
    // Members that the encoding does not use keep these defaults. The order of the reads in each
    // case below is the format itself and has to match the same case of WriteWireValue, since
    // nothing in the data names the members.
    WireValue value;
    switch (wire) {
    case Wire::kInt:
        value.number = in.ReadInt();
        break;
    case Wire::kBool:
        value.flag = in.ReadBool();
        break;
    case Wire::kText:
        value.text = in.ReadLongString();
        break;
    case Wire::kFont:
        in.ReadLongStringTo(value.font.lfFaceName);
        value.font.lfHeight = in.ReadInt();
        value.font.lfWeight = in.ReadInt();
        break;
    case Wire::kPairs: {
        const int32_t count = in.ReadInt();
        // The check comes before resize, so a negative or oversized count throws instead of
        // allocating. The 2 is the number of bytes counted for each pair: a count of 1000 needs at
        // least 2000 bytes left in the source.
        GridRecords::CheckCount(source, count, 2);
        value.pairs.resize(static_cast<size_t>(count));
        // An empty list reads nothing more. The two members are read in separate statements, which
        // fixes their order in the input.
        for (auto& [first, second] : value.pairs) {
            first = in.ReadInt();
            second = in.ReadInt();
        }
        break;
    }
    case Wire::kFilters: {
        const int32_t count = in.ReadInt();
        // Each filter is counted as 3 bytes, a lower bound that rejects impossible counts early. A
        // count that passes can still run out of data in the loop below.
        GridRecords::CheckCount(source, count, 3);
        value.filters.resize(static_cast<size_t>(count));
        for (FilterInfo& info : value.filters) {
            info.column = in.ReadInt();
            info.op = in.ReadInt();
            // The flag is kept as 0 or 1 and decides what follows in the input: a double when it
            // is set, a string otherwise. Exactly one of the two is present for each filter.
            info.numeric = in.ReadBool() ? 1 : 0;
            if (info.numeric)
                info.value = in.ReadDouble();
            else
                in.ReadLongStringTo(info.text);
        }
        break;
    }
    case Wire::kSortKey:
        value.number = in.ReadInt();
        value.second = in.ReadInt();
        value.flag = in.ReadBool();
        break;
    case Wire::kPair:
        value.number = in.ReadInt();
        value.second = in.ReadInt();
        break;
    }
    return value;
}

// Mirrors ReadWireValue case by case. A change to the order or the type of one write needs the
// same change there, or each value after it is read from the wrong place.
void WriteWireValue(MemberwisePack& out, Wire wire, const WireValue& value) {
    switch (wire) {
    case Wire::kInt:
        out.WriteInt(value.number);
        break;
    case Wire::kBool:
        out.WriteBool(value.flag);
        break;
    case Wire::kText:
        out.WriteLongString(value.text);
        break;
    case Wire::kFont:
        out.WriteLongString(value.font.lfFaceName);
        out.WriteInt(value.font.lfHeight);
        out.WriteInt(value.font.lfWeight);
        break;
    case Wire::kPairs:
        // The count goes first because the reader sizes its list from it. An empty list is written
        // as a single 0.
        out.WriteInt(static_cast<int32_t>(value.pairs.size()));
        for (const auto& [first, second] : value.pairs) {
            out.WriteInt(first);
            out.WriteInt(second);
        }
        break;
    case Wire::kFilters:
        out.WriteInt(static_cast<int32_t>(value.filters.size()));
        for (const FilterInfo& info : value.filters) {
            out.WriteInt(info.column);
            out.WriteInt(info.op);
            // The flag written here and the choice below rest on the same test, so the reader
            // takes the branch that matches the value that was written.
            out.WriteBool(info.numeric != 0);
            if (info.numeric)
                out.WriteDouble(info.value);
            else
                out.WriteLongString(info.text);
        }
        break;
    case Wire::kSortKey:
        out.WriteInt(value.number);
        out.WriteInt(value.second);
        out.WriteBool(value.flag);
        break;
    case Wire::kPair:
        out.WriteInt(value.number);
        out.WriteInt(value.second);
        break;
    }
}

// What a column, row or grid property is read from and written to.
struct GridPlace {
    // The functions of the property tables receive this in place of captures. Loaders leave both
    // cell pointers null, so an apply function may use only the grid, the kit and the position.
    GridField& grid;
    KQGridCtrl& kit;
    // Holds -1 when the property belongs to a row or to the whole grid; the row is likewise -1 for
    // a column or the grid.
    int col;
    long row;
    // The default cell of the column, the row or the grid.
    const CUGCell* own;
    // Needed only by the colour comparisons that MarkAll runs on columns and rows. SaveColumn and
    // SaveRow pass null, so a value function must not read it.
    const CUGCell* gridDefault;
};

// One property of a column, row or grid record: its record code and encoding, how a loaded value
// is applied, the value a store writes, and whether MarkAll counts it as changed (never, when null).
struct GridProperty {
    // Doubles as the bit number in the record mask, through Bit, and as the code under which the
    // kit tracks the change.
    int code;
    Wire wire;
    // These are plain function pointers, so only lambdas without captures fit, and the tables can
    // stay constexpr. Whatever a function needs has to come through the GridPlace.
    void (*apply)(const GridPlace& at, const WireValue& value);
    WireValue (*value)(const GridPlace& at);
    bool (*differs)(const GridPlace& at);
};

// For properties that have no neutral value to compare with. MarkAll marks them whatever they
// hold, and since both the column and the row table contain such entries, each column and row it
// visits gets a mark.
bool Always(const GridPlace&) {
    return true;
}

// Undoes the cast that ColorValue makes when the colour is written.
platform::COLORREF Color(const WireValue& value) {
    return static_cast<platform::COLORREF>(value.number);
}

WireValue ColorValue(platform::COLORREF color) {
    return Number(static_cast<int32_t>(color));
}

// What the column, row and grid records share: values of their default cells.
WireValue OwnValueState(const GridPlace& at) {
    return Number(at.own->GetValueState());
}

// A state of 0 counts as unset and is not marked by MarkAll.
bool HasValueState(const GridPlace& at) {
    return at.own->GetValueState() != 0;
}

WireValue OwnExtraText(const GridPlace& at) {
    return Text(at.own->GetExtraText());
}

bool HasExtraText(const GridPlace& at) {
    return !at.own->GetExtraText().empty();
}

WireValue OwnAlignment(const GridPlace& at) {
    return Number(at.own->GetAlignment());
}

WireValue OwnTextColor(const GridPlace& at) {
    return ColorValue(at.own->GetTextColor());
}

WireValue OwnBackColor(const GridPlace& at) {
    return ColorValue(at.own->GetBackColor());
}

// A column's or row's own colour, where it differs from the grid's.
bool TextColorDiffers(const GridPlace& at) {
    // Both tests are needed. A default cell without a colour of its own is not marked, and neither
    // is one whose own colour equals the grid's, as the result would look the same without it.
    return at.own->IsPropertySet(CUGCell::UGCELL_TEXTCOLOR_SET) &&
           at.own->GetTextColor() != at.gridDefault->GetTextColor();
}

bool BackColorDiffers(const GridPlace& at) {
    return at.own->IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET) &&
           at.own->GetBackColor() != at.gridDefault->GetBackColor();
}

WireValue OwnFont(const GridPlace& at) {
    return FontValue(at.own->GetFont());
}

bool HasFont(const GridPlace& at) {
    return !at.own->GetFont().IsNull();
}

// In record order.
constexpr GridProperty kColumnProperties[] = {
    {CUGCtrl::COL_CELLTYPE, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColCellType(at.col, v.number); },
     [](const GridPlace& at) { return Number(at.own->GetCellType()); },
     [](const GridPlace& at) { return at.own->GetCellType() != 0; }},
    {CUGCtrl::COL_CELLTYPEEX, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColCellTypeEx(at.col, v.number); },
     [](const GridPlace& at) { return Number(at.own->GetCellTypeEx()); },
     [](const GridPlace& at) { return at.own->GetCellTypeEx() != 1; }},
    {CUGCtrl::COL_VALUETYPE, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.grid.SetColDataType(at.col, v.number); },
     [](const GridPlace& at) { return Number(at.own->GetValueType()); },
     [](const GridPlace& at) { return at.own->GetValueType() != 0; }},
    {CUGCtrl::COL_PROPB, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColPropB(at.col, v.number); },
     [](const GridPlace& at) { return Number(at.own->GetPropB()); },
     [](const GridPlace& at) { return at.own->GetPropB() != 0; }},
    {CUGCtrl::COL_VALUESTATE, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColValueState(at.col, v.number); },
     OwnValueState, HasValueState},
    {CUGCtrl::COL_ALIGNMENT, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) {
         // The value travels as a full integer but is narrowed to 16 bits here, so a received
         // 70000 would arrive as 4464.
         at.kit.SetColAlignment(at.col, static_cast<int16_t>(v.number));
     },
     OwnAlignment, [](const GridPlace& at) { return at.own->GetAlignment() != 1; }},
    {CUGCtrl::COL_EXTRATEXT, Wire::kText,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColExtraText(at.col, v.text); }, OwnExtraText,
     HasExtraText},
    {CUGCtrl::COL_FLAGB, Wire::kBool,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColFlagB(at.col, v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.GetColFlagB(at.col) != 0); }, Always},
    {CUGCtrl::COL_FLAGA, Wire::kBool,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColFlagA(at.col, v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.GetColFlagA(at.col) != 0); }, Always},
    {CUGCtrl::COL_TEXTCOLOR, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColTextColor(at.col, Color(v)); }, OwnTextColor,
     TextColorDiffers},
    {CUGCtrl::COL_BACKCOLOR, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColBackColor(at.col, Color(v)); }, OwnBackColor,
     BackColorDiffers},
    {CUGCtrl::COL_FONT, Wire::kFont,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColFontSpec(at.col, v.font); }, OwnFont,
     HasFont},
    {CUGCtrl::COL_FLAGC, Wire::kBool,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetColFlagC(at.col, v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.GetColFlagC(at.col) != 0); }, Always},
};

// In record order.
constexpr GridProperty kRowProperties[] = {
    {CUGCtrl::ROW_VALUESTATE, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetRowValueState(at.row, v.number); },
     OwnValueState, HasValueState},
    {CUGCtrl::ROW_EXTRATEXT, Wire::kText,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetRowExtraText(at.row, v.text); }, OwnExtraText,
     HasExtraText},
    {CUGCtrl::ROW_SHOWN, Wire::kBool,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetRowFlag(at.row, v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.GetRowFlag(at.row) != 0); }, Always},
    {CUGCtrl::ROW_TEXTCOLOR, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetRowTextColor(at.row, Color(v)); }, OwnTextColor,
     TextColorDiffers},
    {CUGCtrl::ROW_BACKCOLOR, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetRowBackColor(at.row, Color(v)); }, OwnBackColor,
     BackColorDiffers},
    {CUGCtrl::ROW_FONT, Wire::kFont,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetRowFontSpec(at.row, v.font); }, OwnFont,
     nullptr},
};

// The grid itself has no outer default to compare with, so its colours are measured against the
// system's. The answer depends on the system colours in force when MarkAll runs.
bool DiffersFromSystem(platform::COLORREF color, int systemColor) {
    return color != platform::GetSysColor(systemColor);
}

// The grid record's codes; the caller gives their order.
constexpr int kGridFont = 4;
// The position of an entry here has no effect on the record, which follows the list of codes
// passed to LoadGridRecord and SaveGridRecord. Codes must be unique, because the lookup returns
// the first match.
constexpr GridProperty kGridProperties[] = {
    {1, Wire::kBool, [](const GridPlace& at, const WireValue& v) { at.kit.SetGridFlagE(v.flag ? 1 : 0); },
     [](const GridPlace& at) { return Flag(at.kit.GetGridFlagE() != 0); }, Always},
    {10, Wire::kBool, [](const GridPlace& at, const WireValue& v) { at.kit.SetGridFlagF(v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.GetGridFlagF()); }, Always},
    {12, Wire::kBool, [](const GridPlace& at, const WireValue& v) { at.kit.SetGridFlagB(v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.GetGridFlagB()); }, Always},
    {15, Wire::kBool, [](const GridPlace& at, const WireValue& v) { at.kit.SetGridFlagA(v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.GetGridFlagA()); }, Always},
    {16, Wire::kBool, [](const GridPlace& at, const WireValue& v) { at.kit.SetMultiSelect(v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.IsMultiCellSelect()); }, Always},
    {17, Wire::kBool, [](const GridPlace& at, const WireValue& v) { at.kit.SetRowSelect(v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.IsMultiRowSelect()); }, Always},
    {25, Wire::kBool, [](const GridPlace& at, const WireValue& v) { at.kit.SetColumnMoving(v.flag); },
     [](const GridPlace& at) { return Flag(at.kit.GetGridFlagD()); }, Always},
    {19, Wire::kPairs,
     [](const GridPlace& at, const WireValue& v) {
         // Each pair is a column and a direction, so the pair (2, 1) becomes a descriptor for
         // column 2 with direction 1. The value lambda below builds the pairs in the same order.
         std::vector<SortInfo> sort(v.pairs.size());
         for (size_t i = 0; i < sort.size(); ++i)
             sort[i] = SortInfo{v.pairs[i].first, v.pairs[i].second};
         // An empty list is passed on with a count of 0 and is not skipped.
         at.kit.SetSortInfo(sort.data(), static_cast<int>(sort.size()));
     },
     [](const GridPlace& at) {
         std::vector<std::pair<int32_t, int32_t>> pairs;
         for (const SortInfo& info : at.kit.SortDescriptors())
             pairs.emplace_back(info.column, info.direction);
         return Pairs(std::move(pairs));
     },
     [](const GridPlace& at) { return !at.kit.SortDescriptors().empty(); }},
    {20, Wire::kFilters,
     [](const GridPlace& at, const WireValue& v) {
         at.kit.SetFilterInfo(v.filters.data(), static_cast<int>(v.filters.size()));
     },
     [](const GridPlace& at) {
         WireValue value;
         value.filters = at.kit.FilterDescriptors();
         return value;
     },
     [](const GridPlace& at) { return !at.kit.FilterDescriptors().empty(); }},
    {18, Wire::kPair,
     [](const GridPlace& at, const WireValue& v) { at.grid.SetSelectedRows(v.number, v.second); },
     [](const GridPlace& at) {
         // The rows are fetched as long values and narrowed to the 32 bits that a record holds.
         // The two start at 0 in case the call leaves them unset.
         long first = 0;
         long last = 0;
         at.grid.GetSelectedRows(&first, &last);
         WireValue value = Number(static_cast<int32_t>(first));
         value.second = static_cast<int32_t>(last);
         return value;
     },
     nullptr},
    {13, Wire::kPairs,
     [](const GridPlace& at, const WireValue& v) {
         // Replays the insertions in the order they were received. The pair holds the position
         // first while the call takes the row count first, so (5, 2) becomes InsertRows(2, 5).
         for (const auto& [position, rows] : v.pairs)
             at.grid.InsertRows(rows, position);
     },
     [](const GridPlace& at) { return Pairs(at.grid.RowInsertLog()); }, nullptr},
    {14, Wire::kPairs,
     [](const GridPlace& at, const WireValue& v) {
         // The same swap as for insertions: the pair (5, 2) deletes 2 rows with position 5.
         for (const auto& [position, rows] : v.pairs)
             at.grid.DeleteRows(rows, position);
     },
     [](const GridPlace& at) { return Pairs(at.grid.RowDeleteLog()); }, nullptr},
    {kGridFont, Wire::kFont, [](const GridPlace& at, const WireValue& v) { at.kit.SetDefFontSpec(v.font); },
     OwnFont, HasFont},
    {21, Wire::kSortKey,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetSortColumn(v.number, v.second, v.flag); },
     [](const GridPlace& at) {
         // The sort key uses all three scalar members: two integers and the flag. MarkAll marks
         // this property only while sorting is enabled, although the keys are written with the
         // flag whenever the mark is set.
         WireValue value = Number(at.kit.GetSortKey1());
         value.second = at.kit.GetSortKey2();
         value.flag = at.kit.IsSortEnabled();
         return value;
     },
     [](const GridPlace& at) { return at.kit.IsSortEnabled(); }},
    {11, Wire::kInt,
     [](const GridPlace& at, const WireValue& v) { at.kit.SetDefAlignment(static_cast<int16_t>(v.number)); },
     OwnAlignment, [](const GridPlace& at) { return at.own->GetAlignment() != 1; }},
    {2, Wire::kInt, [](const GridPlace& at, const WireValue& v) { at.kit.SetDefColWidth(v.number); },
     [](const GridPlace& at) { return Number(at.kit.GetDefColWidth()); }, Always},
    {3, Wire::kInt, [](const GridPlace& at, const WireValue& v) { at.kit.SetDefRowHeight(v.number); },
     [](const GridPlace& at) { return Number(at.kit.GetDefRowHeight()); }, Always},
    {8, Wire::kInt, [](const GridPlace& at, const WireValue& v) { at.kit.SetRowHeadingWidth(v.number); },
     [](const GridPlace& at) { return Number(at.kit.GetRowHeadingWidth()); }, Always},
    {7, Wire::kInt, [](const GridPlace& at, const WireValue& v) { at.kit.SetColumnHeadingHeight(v.number); },
     [](const GridPlace& at) { return Number(at.kit.GetColumnHeadingHeight()); }, Always},
    {5, Wire::kInt, [](const GridPlace& at, const WireValue& v) { at.kit.SetDefTextColor(Color(v)); },
     OwnTextColor,
     [](const GridPlace& at) {
         return DiffersFromSystem(at.own->GetTextColor(), platform::COLOR_WINDOWTEXT);
     }},
    {6, Wire::kInt, [](const GridPlace& at, const WireValue& v) { at.kit.SetDefBackColor(Color(v)); },
     OwnBackColor,
     [](const GridPlace& at) { return DiffersFromSystem(at.own->GetBackColor(), platform::COLOR_WINDOW); }},
    {23, Wire::kInt, [](const GridPlace& at, const WireValue& v) { at.kit.SetDefHTextColor(Color(v)); },
     [](const GridPlace& at) { return ColorValue(at.own->GetHTextColor()); },
     [](const GridPlace& at) {
         return DiffersFromSystem(at.own->GetHTextColor(), platform::COLOR_WINDOWTEXT);
     }},
    {24, Wire::kInt, [](const GridPlace& at, const WireValue& v) { at.kit.SetDefHBackColor(Color(v)); },
     [](const GridPlace& at) { return ColorValue(at.own->GetHBackColor()); },
     [](const GridPlace& at) { return DiffersFromSystem(at.own->GetHBackColor(), platform::COLOR_WINDOW); }},
};

// Returns null for a code without an entry. The loader and the saver both skip such a code, so a
// list that names one still keeps the two in step.
const GridProperty* FindGridProperty(int code) {
    for (const GridProperty& property : kGridProperties)
        if (property.code == code)
            return &property;
    return nullptr;
}

// Reads one property's value; applies it unless only decoding.
void LoadGridProperty(MemberwiseUnpack& in, const GridProperty& property, const GridPlace& at,
                      const KQStream* source, bool decoding) {
    // The read happens in both modes. Skipping it while decoding would leave the value in the
    // input, to be taken for the next one.
    const WireValue value = ReadWireValue(in, property.wire, source);
    if (!decoding)
        property.apply(at, value);
}

// A font code travels only with a font: without one the code leaves the written mask, so that a
// reader never waits for a font that is not there.
uint32_t InStepWithFont(uint32_t mask, int fontCode, const platform::Font& font) {
    return font.IsNull() ? mask & ~Bit(fontCode) : mask;
}

// Writes the values of the written mask's properties in list order.
void SaveProperties(MemberwisePack& out, std::span<const GridProperty> list, uint32_t written,
                    const GridPlace& at) {
    // Bits of the mask without an entry in the list produce no value here, and the loaders ignore
    // them in the same way. The width bit of a column is one example: it stays in the mask but
    // carries nothing.
    for (const GridProperty& property : list)
        if (written & Bit(property.code))
            WriteWireValue(out, property.wire, property.value(at));
}

// One cell property of the cell records, in a definition's record order.
struct CellProperty {
    // Serves both as the bit in a cell record's mask and as the mark in the cell's changed mask,
    // so the mask can be written without translation.
    uint32_t bit;
    // The property flag that MarkAll marks it by.
    uint32_t present;
    // Only kInt and kBool occur in this table; ReadCellProperty and WriteCellProperty read and
    // write anything but kBool as an integer. A new entry with another encoding needs both
    // extended.
    Wire wire;
    // A bool passes through these functions as 0 or 1, so that one signature serves the whole
    // table.
    void (*apply)(CUGCell& cell, int32_t value);
    int32_t (*value)(const CUGCell& cell);
};

// The order of the entries is the order of the values in a record. Moving one changes the format
// for readers and writers that do not move with it.
constexpr CellProperty kCellProperties[] = {
    {CUGCell::CHANGED_CELLTYPE, CUGCell::UGCELL_CELLTYPE_SET, Wire::kInt,
     [](CUGCell& cell, int32_t value) { cell.SetCellType(value); },
     [](const CUGCell& cell) { return static_cast<int32_t>(cell.GetCellType()); }},
    {CUGCell::CHANGED_CELLTYPEEX, CUGCell::UGCELL_CELLTYPEEX_SET, Wire::kInt,
     [](CUGCell& cell, int32_t value) { cell.SetCellTypeEx(value); },
     [](const CUGCell& cell) { return static_cast<int32_t>(cell.GetCellTypeEx()); }},
    {CUGCell::CHANGED_VALUETYPE, CUGCell::UGCELL_VALUETYPE_SET, Wire::kInt,
     [](CUGCell& cell, int32_t value) { cell.SetValueType(static_cast<short>(value)); },
     [](const CUGCell& cell) { return static_cast<int32_t>(cell.GetValueType()); }},
    {CUGCell::CHANGED_PROPB, CUGCell::UGCELL_PROPB_SET, Wire::kInt,
     [](CUGCell& cell, int32_t value) { cell.SetPropB(value); },
     [](const CUGCell& cell) { return static_cast<int32_t>(cell.GetPropB()); }},
    {CUGCell::CHANGED_VALUESTATE, CUGCell::UGCELL_VALUESTATE_SET, Wire::kInt,
     [](CUGCell& cell, int32_t value) { cell.SetValueState(value); },
     [](const CUGCell& cell) { return static_cast<int32_t>(cell.GetValueState()); }},
    {CUGCell::CHANGED_ALIGNMENT, CUGCell::UGCELL_ALIGNMENT_SET, Wire::kInt,
     [](CUGCell& cell, int32_t value) { cell.SetAlignment(static_cast<int16_t>(value)); },
     [](const CUGCell& cell) { return static_cast<int32_t>(cell.GetAlignment()); }},
    {CUGCell::CHANGED_EDITDBLCLICK, CUGCell::UGCELL_EDITDBLCLICK_SET, Wire::kBool,
     [](CUGCell& cell, int32_t value) { cell.SetEditOnDoubleClick(value != 0); },
     [](const CUGCell& cell) { return static_cast<int32_t>(cell.GetEditOnDoubleClick() ? 1 : 0); }},
    {CUGCell::CHANGED_TEXTCOLOR, CUGCell::UGCELL_TEXTCOLOR_SET, Wire::kInt,
     [](CUGCell& cell, int32_t value) { cell.SetTextColor(static_cast<platform::COLORREF>(value)); },
     [](const CUGCell& cell) { return static_cast<int32_t>(cell.GetTextColor()); }},
    {CUGCell::CHANGED_BACKCOLOR, CUGCell::UGCELL_BACKCOLOR_SET, Wire::kInt,
     [](CUGCell& cell, int32_t value) { cell.SetBackColor(static_cast<platform::COLORREF>(value)); },
     [](const CUGCell& cell) { return static_cast<int32_t>(cell.GetBackColor()); }},
};

// The edited-cell record of the wire carries the value state after the value, not among these.
bool BeforeWireValue(const CellProperty& property) {
    // Must be applied alike in SaveCellRecord, DecodeCell and LoadCells. LoadDefinitionCells does
    // without it, because in a definition the value state is read at its place in the table.
    return property.bit != CUGCell::CHANGED_VALUESTATE;
}

int32_t ReadCellProperty(MemberwiseUnpack& in, const CellProperty& property) {
    return property.wire == Wire::kBool ? (in.ReadBool() ? 1 : 0) : in.ReadInt();
}

void WriteCellProperty(MemberwisePack& out, const CellProperty& property, const CUGCell& cell) {
    if (property.wire == Wire::kBool)
        out.WriteBool(property.value(cell) != 0);
    else
        out.WriteInt(property.value(cell));
}

// The type a cell's value travels as: its own, else its column's.
int CellValueType(const CUGCell& cell, GridField& grid, int col) {
    // The type is not sent with the value, so writer and reader have to arrive at the same answer.
    // With a cell type of 0 that depends on the column's data type, which therefore has to be in
    // place before the cell's value is read.
    return cell.GetValueType() != 0 ? cell.GetValueType() : grid.GetColDataType(col);
}

// A cell value by its type. A definition carries none for a type it does not know; the wire
// carries other types as text, a command's to the command text.
void LoadCellValue(MemberwiseUnpack& in, GridField& grid, int col, long row, int type, bool definition) {
    // Writes into the grid by position and not into a caller's copy of the cell. A copy taken
    // earlier is out of date afterwards and must not be stored over the result.
    if (type == GridField::kTypeInt) {
        grid.SetCellInt(col, row, in.ReadInt());
    } else if (type == GridField::kTypeDouble) {
        grid.SetCellDouble(col, row, in.ReadDouble());
    } else if (type == GridField::kTypeDate) {
        // The number is read before the try block, so a rejected date has already been consumed
        // and the next read starts at the right place.
        const double serial = in.ReadDouble();
        try {
            grid.SetCellDate(col, row, KQDate(serial));
        } catch (const ValueException&) {
            // A day the date type cannot hold leaves the cell's value as it was.
        }
    } else if (type == GridField::kTypeCommand && !definition) {
        grid.SetCellCommandText(col, row, in.ReadLongString());
    } else if (!definition || type == GridField::kTypeString || type == GridField::kTypeCommand) {
        grid.SetCellText(col, row, in.ReadLongString());
    }
}

void SaveCellValue(MemberwisePack& out, const CUGCell& cell, int type, bool definition) {
    // Fractions are cut towards zero: 2.9 is written as 2 and -2.9 as -2. The branches have to
    // choose the same encodings as LoadCellValue for each type.
    if (type == GridField::kTypeInt)
        out.WriteInt(static_cast<int32_t>(std::trunc(cell.GetDoubleValue())));
    else if (type == GridField::kTypeDouble || type == GridField::kTypeDate)
        out.WriteDouble(cell.GetDoubleValue());
    else if (!definition || type == GridField::kTypeString || type == GridField::kTypeCommand)
        out.WriteLongString(cell.GetText());
}

// One cell record with the cell's changes; a definition's carries the value state before the value.
void SaveCellRecord(MemberwisePack& out, GridField& grid, int col, long row, const CUGCell& cell,
                    bool definition) {
    // The row is written before the column, the reverse of the argument order used in most calls
    // here. With both a value and a value state changed, the wire layout is mask, row, column,
    // value, state, and a definition's is mask, row, column, state, value.
    const uint32_t mask = cell.GetChangedMask();
    out.WriteInt(static_cast<int32_t>(mask));
    out.WriteInt(static_cast<int32_t>(row));
    out.WriteInt(col);
    for (const CellProperty& property : kCellProperties)
        if ((definition || BeforeWireValue(property)) && (mask & property.bit))
            WriteCellProperty(out, property, cell);
    // For a definition with a type it does not carry, the mask still has this bit while no value
    // follows. The reader copes because it applies the same type test.
    if (mask & CUGCell::CHANGED_VALUE)
        SaveCellValue(out, cell, CellValueType(cell, grid, col), definition);
    if (!definition && (mask & CUGCell::CHANGED_VALUESTATE))
        out.WriteInt(cell.GetValueState());
}

// Reads one cell record's values as LoadCells would, without applying any.
void DecodeCell(MemberwiseUnpack& in, GridField& grid, int col, long row, uint32_t bits,
                const GridRecords::Decoding& decoding) {
    // Stays 0 until the record or the grid supplies a type; 0 means that the column decides.
    int valueType = 0;
    for (const CellProperty& property : kCellProperties) {
        if (!BeforeWireValue(property) || (bits & property.bit) == 0)
            continue;
        const int32_t value = ReadCellProperty(in, property);
        // The narrowing repeats the one in the table's setter, so both paths see the same type. A
        // received 65536 becomes 0 in each and falls back to the column's type.
        if (property.bit == CUGCell::CHANGED_VALUETYPE)
            valueType = static_cast<short>(value);
    }
    if (bits & CUGCell::CHANGED_VALUE) {
        // The present cell is consulted only when the record says nothing about the type. A record
        // that sets the type to 0 would clear it when applied, so the cell's old type must not
        // count.
        if (valueType == 0 && (bits & CUGCell::CHANGED_VALUETYPE) == 0) {
            CUGCell cell;
            grid.Grid().GetCellCopy(col, row, &cell);
            valueType = cell.GetValueType();
        }
        if (valueType == 0) {
            // A type read earlier by LoadColumns in the same decoding wins over the grid's,
            // because decoding does not apply it to the grid. Without this, a column just declared
            // as a double could have its value read as a string.
            const auto declared = decoding.colDataTypes.find(col);
            valueType = declared != decoding.colDataTypes.end() ? declared->second : grid.GetColDataType(col);
        }
        // The values are read and dropped. The groups match LoadCellValue for the wire, where a
        // type other than these three is a string, a command's included.
        if (valueType == GridField::kTypeInt)
            in.ReadInt();
        else if (valueType == GridField::kTypeDouble || valueType == GridField::kTypeDate)
            in.ReadDouble();
        else
            in.ReadLongString();
    }
    if (bits & CUGCell::CHANGED_VALUESTATE)
        in.ReadInt();
}

} // namespace

// Loads the wire layout of cell records, the one that SaveCells writes; definitions go through
// LoadDefinitionCells. With clear set, the loaded cells keep no change marks and so are not sent
// back.
void GridRecords::LoadCells(MemberwiseUnpack& in, GridField& grid, bool clear, Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    // Lives until the function returns, also when a read throws.
    const CUGCtrl::RedrawHold hold(kit);
    // The first integer of a record is either its mask or the end of the list. An empty list is
    // just kEnd.
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const int32_t row = in.ReadInt();
        const int32_t col = in.ReadInt();
        const uint32_t bits = static_cast<uint32_t>(mask);
        if (decoding) {
            DecodeCell(in, grid, col, row, bits, *decoding);
            continue;
        }
        CUGCell cell;
        // Starting from the present cell keeps the properties that the mask does not name.
        kit.GetCellCopy(col, row, &cell);
        for (const CellProperty& property : kCellProperties) {
            if (!BeforeWireValue(property) || (bits & property.bit) == 0)
                continue;
            property.apply(cell, ReadCellProperty(in, property));
            if (clear)
                cell.UnmarkChange(property.bit);
        }
        // The properties, the value type among them, have to be stored before the value, because
        // LoadCellValue works on the grid and not on this copy.
        kit.SetCell(col, row, &cell);
        if (bits & CUGCell::CHANGED_VALUE)
            LoadCellValue(in, grid, col, row, CellValueType(cell, grid, col), false);
        // The value is now in the grid but not in the first copy. The value state is added to a
        // fresh one, as storing the old copy again would undo the value.
        CUGCell after;
        kit.GetCellCopy(col, row, &after);
        // Read last, because the wire layout places it behind the value.
        if (bits & CUGCell::CHANGED_VALUESTATE)
            after.SetValueState(in.ReadInt());
        kit.SetCell(col, row, &after);
        // Nothing received goes back: the stored cell keeps no mark of it.
        if (CUGCell* stored = clear ? kit.GetStoredCell(col, row) : nullptr)
            stored->ClearChanges();
    }
}

// A record holds a mask, an index and, for a changed value, the text. Other bits of the mask carry
// no data for a heading and are ignored.
void GridRecords::LoadHeadings(MemberwiseUnpack& in, GridField& grid, bool columns, bool clear,
                               Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    CUGCell cell;
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const int32_t index = in.ReadInt();
        if (decoding) {
            // The text has to be consumed even though it is dropped, or the next mask would be
            // read from the middle of it.
            if (static_cast<uint32_t>(mask) & CUGCell::CHANGED_VALUE)
                in.ReadLongString();
            continue;
        }
        // Headings are addressed with -1 in the other direction: column 3's heading is at column
        // 3, row -1, and row 3's at column -1, row 3.
        const int col = columns ? index : -1;
        const long row = columns ? -1 : index;
        kit.GetCellCopy(col, row, &cell);
        if (static_cast<uint32_t>(mask) & CUGCell::CHANGED_VALUE)
            cell.SetText(in.ReadLongString().c_str());
        kit.SetCell(col, row, &cell);
        if (CUGCell* stored = clear ? kit.GetStoredCell(col, row) : nullptr)
            stored->ClearChanges();
    }
}

// Takes records as SaveColumn writes them, one after another up to kEnd. The values of a record
// follow the order of kColumnProperties.
void GridRecords::LoadColumns(MemberwiseUnpack& in, GridField& grid, bool clear, Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const GridPlace at{grid, kit, in.ReadInt(), -1, nullptr, nullptr};
        for (const GridProperty& property : kColumnProperties) {
            if ((static_cast<uint32_t>(mask) & Bit(property.code)) == 0)
                continue;
            // No source is passed because the column table holds no counted lists, so there is no
            // count to check. An entry with such a list would need the stream here.
            const WireValue value = ReadWireValue(in, property.wire, nullptr);
            if (!decoding)
                property.apply(at, value);
            else if (property.code == CUGCtrl::COL_VALUETYPE)
                decoding->colDataTypes[at.col] = value.number;
        }
        // The marks are dropped only after the last value has been applied, so that none set along
        // the way survives.
        if (clear && !decoding)
            kit.ClearColChanges(at.col);
    }
}

// Works like LoadColumns, but with nothing to note while decoding, since the row table holds no
// data type.
void GridRecords::LoadRows(MemberwiseUnpack& in, GridField& grid, bool clear, Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const GridPlace at{grid, kit, -1, in.ReadInt(), nullptr, nullptr};
        for (const GridProperty& property : kRowProperties)
            if (static_cast<uint32_t>(mask) & Bit(property.code))
                LoadGridProperty(in, property, at, nullptr, decoding != nullptr);
        if (clear && !decoding)
            kit.ClearRowChanges(at.row);
    }
}

// The codes give the order in which values are read, so the caller has to pass the list with which
// the record was saved. Only one record is read, not a list of them.
void GridRecords::LoadGridRecord(MemberwiseUnpack& in, GridField& grid, bool clear, const KQStream* source,
                                 std::span<const int> codes, Decoding* decoding) {
    const int32_t mask = in.ReadInt();
    // A lone kEnd stands for a grid without changes; nothing follows it.
    if (mask == kEnd)
        return;
    const GridPlace at{grid, grid.Grid(), -1, -1, nullptr, nullptr};
    // A value is read only when its code is in the caller's list, has a table entry and is set in
    // the mask. Properties are applied one at a time as they are read, so an error further on
    // leaves the earlier ones in place.
    for (int code : codes)
        if (const GridProperty* property = FindGridProperty(code);
            property && (static_cast<uint32_t>(mask) & Bit(code)))
            LoadGridProperty(in, *property, at, source, decoding != nullptr);
    if (clear && !decoding)
        grid.ClearGridChanges();
    // The record has to close with kEnd. Anything else means that reader and writer disagree about
    // the contents, and it is reported as a format error after the values have been applied.
    if (in.ReadInt() != kEnd)
        KQ_THROW_STREAM(kStreamBadFormat);
}

void GridRecords::SaveCells(MemberwisePack& out, GridField& grid, bool clear) {
    KQGridCtrl& kit = grid.Grid();
    int col = 0;
    long row = 0;
    CUGCell* cell = nullptr;
    // The kit hands out the edited cells until it returns -1, so cells outside that list are not
    // visited here, unlike in SaveDefinitionCells.
    for (int status = kit.GetFirstEditedCell(&col, &row, &cell); status != -1;
         status = kit.GetNextEditedCell(&col, &row, &cell)) {
        // A listed cell without change marks has nothing to send and gets no record.
        if (!cell || cell->GetChangedMask() == 0)
            continue;
        SaveCellRecord(out, grid, col, row, *cell, false);
        if (clear)
            cell->ClearChanges();
    }
    out.WriteInt(kEnd);
    kit.ClearEditedCells();
}

// Visits each heading of the chosen direction and writes those with change marks. With none, only
// kEnd goes out, which LoadHeadings reads as an empty list.
void GridRecords::SaveHeadings(MemberwisePack& out, GridField& grid, bool columns, bool clear) {
    KQGridCtrl& kit = grid.Grid();
    const long count = columns ? grid.GetNumberCols() : grid.GetNumberRows();
    CUGCell cell;
    for (long index = 0; index < count; ++index) {
        const int col = columns ? static_cast<int>(index) : -1;
        const long row = columns ? -1 : index;
        kit.GetCellCopy(col, row, &cell);
        if (cell.GetChangedMask() == 0)
            continue;
        out.WriteInt(static_cast<int32_t>(cell.GetChangedMask()));
        out.WriteInt(static_cast<int32_t>(index));
        if (cell.GetChangedMask() & CUGCell::CHANGED_VALUE)
            out.WriteLongString(cell.GetText());
        // The marks are cleared on a copy, so the copy has to be stored for that to take effect.
        if (clear) {
            cell.ClearChanges();
            kit.SetCell(col, row, &cell);
        }
    }
    out.WriteInt(kEnd);
}

// Writes at most one record and no kEnd. LoadColumns reads until it meets one, so the caller has
// to end the list after the last column.
void GridRecords::SaveColumn(MemberwisePack& out, GridField& grid, int col, bool clear) {
    KQGridCtrl& kit = grid.Grid();
    const CUGCell* def = kit.GetColDefault(col);
    const uint32_t changes = kit.GetColChanges(col);
    if (!def || changes == 0)
        return;
    // A font mark without a font leaves the written mask but stays in the changes, so the clearing
    // below still removes it.
    const uint32_t written = InStepWithFont(changes, CUGCtrl::COL_FONT, def->GetFont());
    out.WriteInt(static_cast<int32_t>(written));
    out.WriteInt(col);
    SaveProperties(out, kColumnProperties, written, GridPlace{grid, kit, col, -1, def, nullptr});
    // Only codes in the table are cleared. A width mark is not among them and stays for SaveSizes.
    if (clear)
        for (const GridProperty& property : kColumnProperties)
            if (changes & Bit(property.code))
                kit.ClearColChange(col, property.code);
}

// Like SaveColumn, it writes one record at most and leaves kEnd to the caller. It has no clear
// argument and keeps the row's change marks, so a caller that wants them gone has to clear them.
void GridRecords::SaveRow(MemberwisePack& out, GridField& grid, long row) {
    KQGridCtrl& kit = grid.Grid();
    const CUGCell* def = kit.GetRowDefault(row);
    const uint32_t changes = kit.GetRowChanges(row);
    if (!def || changes == 0)
        return;
    const uint32_t written = InStepWithFont(changes, CUGCtrl::ROW_FONT, def->GetFont());
    out.WriteInt(static_cast<int32_t>(written));
    out.WriteInt(static_cast<int32_t>(row));
    SaveProperties(out, kRowProperties, written, GridPlace{grid, kit, -1, row, def, nullptr});
}

// Writes nothing when the grid has no changes. In both cases the caller adds the kEnd that
// LoadGridRecord expects, alone for an unchanged grid or behind the values.
void GridRecords::SaveGridRecord(MemberwisePack& out, GridField& grid, std::span<const int> codes) {
    KQGridCtrl& kit = grid.Grid();
    const CUGCell* def = kit.GetGridDefault();
    const uint32_t changes = kit.GetChangedMask();
    if (changes == 0)
        return;
    // For example, changes of 18 mean codes 1 and 4. Without a font, the 16 of code 4 is removed,
    // so the mask goes out as 2 and only code 1's value follows.
    const uint32_t written = InStepWithFont(changes, kGridFont, def->GetFont());
    out.WriteInt(static_cast<int32_t>(written));
    const GridPlace at{grid, kit, -1, -1, def, def};
    // The same order has to be given to LoadGridRecord, as the values carry no codes of their own.
    for (int code : codes)
        if (const GridProperty* property = FindGridProperty(code); property && (written & Bit(code)))
            WriteWireValue(out, property->wire, property->value(at));
}

// Throws on a negative count whether or not there is a stream, and on a count whose entries cannot
// fit in the rest of it. The entry size is a minimum, so passing does not promise that all entries
// are there.
void GridRecords::CheckCount(const KQStream* stream, int32_t count, int entryBytes) {
    // Without a stream the remainder is -1, which turns the upper limit off; a negative answer
    // from the stream does the same.
    const int64_t remaining = stream ? stream->Remaining() : -1;
    if (count < 0)
        KQ_THROW_STREAM(kStreamBadFormat);
    // The product is taken in 64 bits, because a large count times the entry size could overflow
    // 32. With 500 bytes left and 2 for each entry, a count of 250 passes and 251 throws.
    if (remaining >= 0 && static_cast<int64_t>(count) * entryBytes > remaining)
        KQ_THROW_STREAM(kStreamPastEnd);
}

// Size records have no mask: each is an index and a size, and an index equal to kEnd ends the
// list.
void GridRecords::LoadSizes(MemberwiseUnpack& in, GridField& grid, bool columns, bool clear,
                            Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    for (int32_t index = in.ReadInt(); index != kEnd; index = in.ReadInt()) {
        const int32_t size = in.ReadInt();
        // Both integers have been consumed by now, so skipping the rest keeps the input in step.
        if (decoding)
            continue;
        if (columns) {
            grid.SetColWidth(index, size);
            if (clear)
                kit.ClearColChange(index, CUGCtrl::COL_WIDTH);
        } else {
            grid.SetRowHeight(index, size);
            if (clear)
                kit.ClearRowChange(index, CUGCtrl::ROW_HEIGHT);
        }
    }
}

// Writes the sizes of the columns or rows that are marked as changed, then kEnd. Widths and
// heights are absent from the property tables, which makes this list the only place where their
// values travel.
void GridRecords::SaveSizes(MemberwisePack& out, GridField& grid, bool columns, bool clear) {
    KQGridCtrl& kit = grid.Grid();
    const long count = columns ? grid.GetNumberCols() : grid.GetNumberRows();
    for (long index = 0; index < count; ++index) {
        const int col = static_cast<int>(index);
        if (columns ? !kit.IsColChanged(col, CUGCtrl::COL_WIDTH)
                    : !kit.IsRowChanged(index, CUGCtrl::ROW_HEIGHT))
            continue;
        out.WriteInt(static_cast<int32_t>(index));
        out.WriteInt(columns ? kit.GetColWidth(col) : kit.GetRowHeight(index));
        // Clears the size mark alone; other changes of the column or row stay marked for their own
        // records.
        if (clear && columns)
            kit.ClearColChange(col, CUGCtrl::COL_WIDTH);
        else if (clear)
            kit.ClearRowChange(index, CUGCtrl::ROW_HEIGHT);
    }
    out.WriteInt(kEnd);
}

// Reads the definition layout that SaveDefinitionCells writes. The value state comes among the
// properties, so each table entry is read without the exception that the wire makes.
void GridRecords::LoadDefinitionCells(MemberwiseUnpack& in, GridField& grid) {
    KQGridCtrl& kit = grid.Grid();
    CUGCell cell;
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const int32_t row = in.ReadInt();
        const int32_t col = in.ReadInt();
        const uint32_t bits = static_cast<uint32_t>(mask);
        kit.GetCellCopy(col, row, &cell);
        // Old marks are dropped from the copy first, so that the test after the loop tells whether
        // this record set a property.
        cell.ClearChanges();
        for (const CellProperty& property : kCellProperties)
            if (bits & property.bit)
                property.apply(cell, ReadCellProperty(in, property));
        // What the definition sets is no edit of the user's.
        if (cell.GetChangedMask() != 0) {
            cell.ClearChanges();
            kit.SetCell(col, row, &cell);
        }
        // The value comes after the properties have been stored, because its type may have arrived
        // among them and because it is written to the grid directly.
        if (bits & CUGCell::CHANGED_VALUE)
            LoadCellValue(in, grid, col, row, CellValueType(cell, grid, col), true);
    }
}

// Goes through the whole grid row by row and writes a record for each stored cell with change
// marks. The result tells whether there was one; kEnd is written in either case.
bool GridRecords::SaveDefinitionCells(MemberwisePack& out, GridField& grid, bool clear) {
    KQGridCtrl& kit = grid.Grid();
    bool written = false;
    const long rows = grid.GetNumberRows();
    const int cols = grid.GetNumberCols();
    for (long row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            // This points at the stored cell itself, not at a copy, so clearing its marks below
            // needs no SetCell. It is null where the grid stores no cell.
            CUGCell* cell = kit.GetStoredCell(col, row);
            if (!cell || cell->GetChangedMask() == 0)
                continue;
            SaveCellRecord(out, grid, col, row, *cell, true);
            if (clear)
                cell->ClearChanges();
            written = true;
        }
    out.WriteInt(kEnd);
    return written;
}

namespace {

// The cells' properties that are set count as changed; their colours only for a send.
void MarkCells(KQGridCtrl& kit, int cols, long rows, bool forSend) {
    for (long row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            CUGCell cell;
            // Cells that cannot be copied or have no property set are passed over, which leaves
            // empty cells without marks.
            if (kit.GetCellCopy(col, row, &cell) != 0 || cell.GetPropertyFlags() == 0)
                continue;
            for (const CellProperty& property : kCellProperties) {
                const bool colour =
                    property.bit == CUGCell::CHANGED_TEXTCOLOR || property.bit == CUGCell::CHANGED_BACKCOLOR;
                // Both conditions must hold: the cell has the property, and it is not a colour
                // unless the marks are for a send. A cell with only a text colour set is marked
                // for a send and otherwise gets no mark here.
                if ((cell.GetPropertyFlags() & property.present) && (forSend || !colour))
                    cell.MarkChange(property.bit);
            }
            // The value is not in the property table, so it is marked separately. Either a text or
            // a number is enough.
            if (cell.GetPropertyFlags() & (CUGCell::UGCELL_TEXT_SET | CUGCell::UGCELL_DOUBLEVALUE_SET))
                cell.MarkChange(CUGCell::CHANGED_VALUE);
            // The marks were made on a copy and take effect only once it is stored. Cells without
            // a mark are not written back.
            if (cell.GetChangedMask() != 0)
                kit.SetCell(col, row, &cell);
        }
}

// A heading with a text counts as changed.
void MarkHeading(KQGridCtrl& kit, int col, long row) {
    CUGCell heading;
    // An empty text adds no mark, so a heading that was cleared is not marked here.
    kit.GetCellCopy(col, row, &heading);
    if (!heading.GetText().empty()) {
        heading.MarkChange(CUGCell::CHANGED_VALUE);
        kit.SetCell(col, row, &heading);
    }
}

} // namespace

// Prepares a grid to be saved in full, by marking what differs from its defaults as if it had just
// been changed. It adds marks and removes none, so changes made earlier stay marked. It writes
// nothing itself; the save functions do that afterwards.
void GridRecords::MarkAll(GridField& grid, bool forSend) {
    KQGridCtrl& kit = grid.Grid();
    const int cols = grid.GetNumberCols();
    const long rows = grid.GetNumberRows();
    // The row and column counts are flagged only when this is not for a send. The end of the
    // function does the reverse and flags the options, columns and rows only for a send.
    if (!forSend)
        grid.GetChangeFlags().Set(GridField::F_GRIDROWCOUNT).Set(GridField::F_GRIDCOLCOUNT);
    MarkCells(kit, cols, rows, forSend);
    const CUGCell* defaults = kit.GetGridDefault();
    bool anyColumn = false;
    for (int col = 0; col < cols; ++col) {
        MarkHeading(kit, col, -1);
        // Widths travel in the size lists, not in the column record.
        if (kit.GetColWidth(col) != kit.GetDefColWidth())
            kit.MarkColChanged(col, CUGCtrl::COL_WIDTH);
        // The grid's default cell is passed along here, unlike in SaveColumn, because the colour
        // comparisons need it.
        const GridPlace at{grid, kit, col, -1, kit.GetColDefault(col), defaults};
        for (const GridProperty& property : kColumnProperties)
            if (property.differs && property.differs(at))
                kit.MarkColChanged(col, property.code);
        // Any mark on the column counts, including a width mark or one set before this call.
        anyColumn = anyColumn || kit.GetColChanges(col) != 0;
    }
    bool anyRow = false;
    for (long row = 0; row < rows; ++row) {
        MarkHeading(kit, -1, row);
        // Heights are compared with the default and marked apart from the table, as widths are,
        // because they travel in the size lists.
        if (kit.GetRowHeight(row) != kit.GetDefRowHeight())
            kit.MarkRowChanged(row, CUGCtrl::ROW_HEIGHT);
        const GridPlace at{grid, kit, -1, row, kit.GetRowDefault(row), defaults};
        for (const GridProperty& property : kRowProperties)
            if (property.differs && property.differs(at))
                kit.MarkRowChanged(row, property.code);
        anyRow = anyRow || kit.GetRowChanges(row) != 0;
    }
    // The grid's default cell takes the place of the own cell, so the shared font, colour and
    // alignment functions serve the grid record as well.
    const GridPlace at{grid, kit, -1, -1, defaults, defaults};
    for (const GridProperty& property : kGridProperties)
        if (property.differs && property.differs(at))
            kit.MarkChanged(property.code);
    if (forSend) {
        // The flags are set only when at least one column or row carries a mark, so a grid without
        // columns gets no column flag. The options flag below is set in each send.
        if (anyColumn)
            grid.GetChangeFlags().Set(GridField::F_GRIDCOLPROPS);
        if (anyRow)
            grid.GetChangeFlags().Set(GridField::F_GRIDROWPROPS);
        grid.GetChangeFlags().Set(GridField::F_GRIDOPTIONS);
    }
}

} // namespace TheTovrik
