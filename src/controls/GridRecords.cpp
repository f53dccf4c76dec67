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
#include <vector>

namespace TheTovrik {

namespace {

// Cell changed-mask bits in the order of the edited-cell record, before the value.
struct CellProperty {
    uint32_t bit;
    bool isBool;
};
constexpr CellProperty kCellProperties[] = {
    {CUGCell::CHANGED_CELLTYPE, false},  {CUGCell::CHANGED_CELLTYPEEX, false}, {CUGCell::CHANGED_VALUETYPE, false},
    {CUGCell::CHANGED_PROPB, false},     {CUGCell::CHANGED_ALIGNMENT, false},  {CUGCell::CHANGED_EDITDBLCLICK, true},
    {CUGCell::CHANGED_TEXTCOLOR, false}, {CUGCell::CHANGED_BACKCOLOR, false},
};

void ApplyCellProperty(CUGCell& cell, uint32_t bit, int32_t value) {
    switch (bit) {
    case CUGCell::CHANGED_CELLTYPE:
        cell.SetCellType(value);
        break;
    case CUGCell::CHANGED_CELLTYPEEX:
        cell.SetCellTypeEx(value);
        break;
    case CUGCell::CHANGED_VALUETYPE:
        cell.SetValueType(static_cast<short>(value));
        break;
    case CUGCell::CHANGED_PROPB:
        cell.SetPropB(value);
        break;
    case CUGCell::CHANGED_ALIGNMENT:
        cell.SetAlignment(static_cast<int16_t>(value));
        break;
    case CUGCell::CHANGED_EDITDBLCLICK:
        cell.SetEditOnDoubleClick(value != 0);
        break;
    case CUGCell::CHANGED_TEXTCOLOR:
        cell.SetTextColor(static_cast<platform::COLORREF>(value));
        break;
    case CUGCell::CHANGED_BACKCOLOR:
        cell.SetBackColor(static_cast<platform::COLORREF>(value));
        break;
    }
}

int32_t CellPropertyValue(const CUGCell& cell, uint32_t bit) {
    switch (bit) {
    case CUGCell::CHANGED_CELLTYPE:
        return cell.GetCellType();
    case CUGCell::CHANGED_CELLTYPEEX:
        return cell.GetCellTypeEx();
    case CUGCell::CHANGED_VALUETYPE:
        return cell.GetValueType();
    case CUGCell::CHANGED_PROPB:
        return cell.GetPropB();
    case CUGCell::CHANGED_ALIGNMENT:
        return cell.GetAlignment();
    case CUGCell::CHANGED_EDITDBLCLICK:
        return cell.GetEditOnDoubleClick() ? 1 : 0;
    case CUGCell::CHANGED_TEXTCOLOR:
        return static_cast<int32_t>(cell.GetTextColor());
    case CUGCell::CHANGED_BACKCOLOR:
        return static_cast<int32_t>(cell.GetBackColor());
    }
    return 0;
}

constexpr uint32_t Bit(int code) {
    return 1u << code;
}

platform::LOGFONT ReadFont(MemberwiseUnpack& in) {
    platform::LOGFONT spec;
    in.ReadLongStringTo(spec.lfFaceName);
    spec.lfHeight = in.ReadInt();
    spec.lfWeight = in.ReadInt();
    return spec;
}

void WriteFont(MemberwisePack& out, const platform::Font& font) {
    const platform::LOGFONT& spec = font.GetLogFont();
    out.WriteLongString(spec.lfFaceName);
    out.WriteInt(spec.lfHeight);
    out.WriteInt(spec.lfWeight);
}

// A font code travels only with a font: without one the code leaves the written mask, so that a
// reader never waits for a font that is not there.
uint32_t InStepWithFont(uint32_t mask, int fontCode, const platform::Font& font) {
    return font.IsNull() ? mask & ~Bit(fontCode) : mask;
}

// Column record codes in wire order; the font and the texts have their own encodings.
constexpr int kColumnCodes[] = {14, 15, 1, 6, 7, 11, 8, 12, 13, 2, 3, 4, 16};
constexpr int kRowCodes[] = {5, 6, 7, 1, 2, 4};

} // namespace

namespace {

// Reads one cell record's values as LoadCells would, without applying any.
void DecodeCell(MemberwiseUnpack& in, GridField& grid, int col, long row, uint32_t bits,
                const GridRecords::Decoding& decoding) {
    int valueType = 0;
    for (const auto& property : kCellProperties) {
        if ((bits & property.bit) == 0)
            continue;
        const int32_t value = property.isBool ? (in.ReadBool() ? 1 : 0) : in.ReadInt();
        if (property.bit == CUGCell::CHANGED_VALUETYPE)
            valueType = static_cast<short>(value);
    }
    if (bits & CUGCell::CHANGED_VALUE) {
        if (valueType == 0 && (bits & CUGCell::CHANGED_VALUETYPE) == 0) {
            CUGCell cell;
            grid.Grid().GetCellCopy(col, row, &cell);
            valueType = cell.GetValueType();
        }
        if (valueType == 0) {
            const auto declared = decoding.colDataTypes.find(col);
            valueType = declared != decoding.colDataTypes.end() ? declared->second : grid.GetColDataType(col);
        }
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

void GridRecords::LoadCells(MemberwiseUnpack& in, GridField& grid, bool clear, Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const int32_t row = in.ReadInt();
        const int32_t col = in.ReadInt();
        const uint32_t bits = static_cast<uint32_t>(mask);
        if (decoding) {
            DecodeCell(in, grid, col, row, bits, *decoding);
            continue;
        }
        CUGCell cell;
        kit.GetCellCopy(col, row, &cell);
        for (const auto& property : kCellProperties) {
            if ((bits & property.bit) == 0)
                continue;
            const int32_t value = property.isBool ? (in.ReadBool() ? 1 : 0) : in.ReadInt();
            ApplyCellProperty(cell, property.bit, value);
            if (clear)
                cell.UnmarkChange(property.bit);
        }
        kit.SetCell(col, row, &cell);
        if (bits & CUGCell::CHANGED_VALUE) {
            const int type = cell.GetValueType() != 0 ? cell.GetValueType() : grid.GetColDataType(col);
            if (type == GridField::kTypeInt) {
                grid.SetCellInt(col, row, in.ReadInt());
            } else if (type == GridField::kTypeDouble) {
                grid.SetCellDouble(col, row, in.ReadDouble());
            } else if (type == GridField::kTypeDate) {
                const double serial = in.ReadDouble();
                try {
                    grid.SetCellDate(col, row, KQDate(serial));
                } catch (const ValueException&) {
                    // A day the date type cannot hold leaves the cell's value as it was.
                }
            } else if (type == GridField::kTypeCommand) {
                grid.SetCellCommandText(col, row, in.ReadLongString());
            } else {
                grid.SetCellText(col, row, in.ReadLongString());
            }
        }
        CUGCell after;
        kit.GetCellCopy(col, row, &after);
        if (bits & CUGCell::CHANGED_VALUESTATE)
            after.SetValueState(in.ReadInt());
        kit.SetCell(col, row, &after);
        // Nothing received goes back: the stored cell keeps no mark of it.
        if (CUGCell* stored = clear ? kit.GetStoredCell(col, row) : nullptr)
            stored->ClearChanges();
    }
}

void GridRecords::LoadHeadings(MemberwiseUnpack& in, GridField& grid, bool columns, bool clear,
                               Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    CUGCell cell;
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const int32_t index = in.ReadInt();
        if (decoding) {
            if (static_cast<uint32_t>(mask) & CUGCell::CHANGED_VALUE)
                in.ReadLongString();
            continue;
        }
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

namespace {

// Reads one column record's values as LoadColumns would, keeping only the data type.
void DecodeColumn(MemberwiseUnpack& in, int col, uint32_t bits, GridRecords::Decoding& decoding) {
    for (int code : kColumnCodes) {
        if ((bits & Bit(code)) == 0)
            continue;
        if (code == 4)
            ReadFont(in);
        else if (code == 8)
            in.ReadLongString();
        else if (code == 12 || code == 13 || code == 16)
            in.ReadBool();
        else if (const int32_t value = in.ReadInt(); code == 1)
            decoding.colDataTypes[col] = value;
    }
}

} // namespace

void GridRecords::LoadColumns(MemberwiseUnpack& in, GridField& grid, bool clear, Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const int32_t col = in.ReadInt();
        const uint32_t bits = static_cast<uint32_t>(mask);
        if (decoding) {
            DecodeColumn(in, col, bits, *decoding);
            continue;
        }
        for (int code : kColumnCodes) {
            if ((bits & Bit(code)) == 0)
                continue;
            switch (code) {
            case 4:
                kit.SetColFontSpec(col, ReadFont(in));
                break;
            case 8:
                kit.SetColExtraText(col, in.ReadLongString());
                break;
            case 12:
                kit.SetColFlagB(col, in.ReadBool());
                break;
            case 13:
                kit.SetColFlagA(col, in.ReadBool());
                break;
            case 16:
                kit.SetColFlagC(col, in.ReadBool());
                break;
            default: {
                const int32_t value = in.ReadInt();
                if (code == 14)
                    kit.SetColCellType(col, value);
                else if (code == 15)
                    kit.SetColCellTypeEx(col, value);
                else if (code == 1)
                    grid.SetColDataType(col, value);
                else if (code == 6)
                    kit.SetColPropB(col, value);
                else if (code == 7)
                    kit.SetColValueState(col, value);
                else if (code == 11)
                    kit.SetColAlignment(col, static_cast<int16_t>(value));
                else if (code == 2)
                    kit.SetColTextColor(col, static_cast<platform::COLORREF>(value));
                else if (code == 3)
                    kit.SetColBackColor(col, static_cast<platform::COLORREF>(value));
            }
            }
        }
        if (clear)
            kit.ClearColChanges(col);
    }
}

void GridRecords::LoadRows(MemberwiseUnpack& in, GridField& grid, bool clear, Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const int32_t row = in.ReadInt();
        const uint32_t bits = static_cast<uint32_t>(mask);
        for (int code : kRowCodes) {
            if ((bits & Bit(code)) == 0)
                continue;
            if (decoding) {
                if (code == 4)
                    ReadFont(in);
                else if (code == 6)
                    in.ReadLongString();
                else if (code == 7)
                    in.ReadBool();
                else
                    in.ReadInt();
                continue;
            }
            if (code == 4)
                kit.SetRowFontSpec(row, ReadFont(in));
            else if (code == 6)
                kit.SetRowExtraText(row, in.ReadLongString());
            else if (code == 7)
                kit.SetRowFlag(row, in.ReadBool());
            else if (code == 5)
                kit.SetRowValueState(row, in.ReadInt());
            else if (code == 1)
                kit.SetRowTextColor(row, static_cast<platform::COLORREF>(in.ReadInt()));
            else
                kit.SetRowBackColor(row, static_cast<platform::COLORREF>(in.ReadInt()));
        }
        if (clear && !decoding)
            kit.ClearRowChanges(row);
    }
}

namespace {

// Reads a grid record's values as LoadGridRecord would, without applying any.
void DecodeGridRecord(MemberwiseUnpack& in, uint32_t bits, const KQStream* source,
                      std::span<const int> codes) {
    for (int code : codes) {
        if ((bits & Bit(code)) == 0)
            continue;
        switch (code) {
        case 1:
        case 10:
        case 12:
        case 15:
        case 16:
        case 17:
        case 25:
            in.ReadBool();
            break;
        case 13:
        case 14:
        case 19: {
            const int32_t count = in.ReadInt();
            GridRecords::CheckCount(source, count, 2);
            for (int32_t i = 0; i < count; ++i) {
                in.ReadInt();
                in.ReadInt();
            }
            break;
        }
        case 20: {
            const int32_t count = in.ReadInt();
            GridRecords::CheckCount(source, count, 3);
            for (int32_t i = 0; i < count; ++i) {
                in.ReadInt();
                in.ReadInt();
                if (in.ReadBool())
                    in.ReadDouble();
                else
                    in.ReadLongString();
            }
            break;
        }
        case 18:
            in.ReadInt();
            in.ReadInt();
            break;
        case 4:
            ReadFont(in);
            break;
        case 21:
            in.ReadInt();
            in.ReadInt();
            in.ReadBool();
            break;
        default:
            in.ReadInt();
        }
    }
    if (in.ReadInt() != GridRecords::kEnd)
        KQ_THROW_STREAM(kStreamBadFormat);
}

} // namespace

void GridRecords::LoadGridRecord(MemberwiseUnpack& in, GridField& grid, bool clear, const KQStream* source,
                                 std::span<const int> codes, Decoding* decoding) {
    const int32_t mask = in.ReadInt();
    if (mask == kEnd)
        return;
    KQGridCtrl& kit = grid.Grid();
    const uint32_t bits = static_cast<uint32_t>(mask);
    if (decoding) {
        DecodeGridRecord(in, bits, source, codes);
        return;
    }
    for (int code : codes) {
        if ((bits & Bit(code)) == 0)
            continue;
        switch (code) {
        case 1:
            kit.SetGridFlagE(in.ReadBool() ? 1 : 0);
            break;
        case 10:
            kit.SetGridFlagF(in.ReadBool());
            break;
        case 12:
            kit.SetGridFlagB(in.ReadBool());
            break;
        case 15:
            kit.SetGridFlagA(in.ReadBool());
            break;
        case 16:
            kit.SetMultiSelect(in.ReadBool());
            break;
        case 17:
            kit.SetRowSelect(in.ReadBool());
            break;
        case 25:
            kit.SetColumnMoving(in.ReadBool());
            break;
        case 19: {
            const int32_t count = in.ReadInt();
            CheckCount(source, count, 2);
            std::vector<SortInfo> sort(static_cast<size_t>(count));
            for (SortInfo& info : sort) {
                info.column = in.ReadInt();
                info.direction = in.ReadInt();
            }
            kit.SetSortInfo(sort.data(), count);
            break;
        }
        case 20: {
            const int32_t count = in.ReadInt();
            CheckCount(source, count, 3);
            std::vector<FilterInfo> filter(static_cast<size_t>(count));
            for (FilterInfo& info : filter) {
                info.column = in.ReadInt();
                info.op = in.ReadInt();
                info.numeric = in.ReadBool() ? 1 : 0;
                if (info.numeric)
                    info.value = in.ReadDouble();
                else
                    in.ReadLongStringTo(info.text);
            }
            kit.SetFilterInfo(filter.data(), count);
            break;
        }
        case 18: {
            const int32_t first = in.ReadInt();
            const int32_t last = in.ReadInt();
            grid.SetSelectedRows(first, last);
            break;
        }
        case 13:
        case 14: {
            const int32_t count = in.ReadInt();
            CheckCount(source, count, 2);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t position = in.ReadInt();
                const int32_t rows = in.ReadInt();
                if (code == 13)
                    grid.InsertRows(rows, position);
                else
                    grid.DeleteRows(rows, position);
            }
            break;
        }
        case 4:
            kit.SetDefFontSpec(ReadFont(in));
            break;
        case 21: {
            const int32_t key1 = in.ReadInt();
            const int32_t key2 = in.ReadInt();
            kit.SetSortColumn(key1, key2, in.ReadBool());
            break;
        }
        default: {
            const int32_t value = in.ReadInt();
            if (code == 11)
                kit.SetDefAlignment(static_cast<int16_t>(value));
            else if (code == 2)
                kit.SetDefColWidth(value);
            else if (code == 3)
                kit.SetDefRowHeight(value);
            else if (code == 8)
                kit.SetRowHeadingWidth(value);
            else if (code == 7)
                kit.SetColumnHeadingHeight(value);
            else if (code == 5)
                kit.SetDefTextColor(static_cast<platform::COLORREF>(value));
            else if (code == 6)
                kit.SetDefBackColor(static_cast<platform::COLORREF>(value));
            else if (code == 23)
                kit.SetDefHTextColor(static_cast<platform::COLORREF>(value));
            else if (code == 24)
                kit.SetDefHBackColor(static_cast<platform::COLORREF>(value));
        }
        }
    }
    if (clear)
        grid.ClearGridChanges();
    if (in.ReadInt() != kEnd)
        KQ_THROW_STREAM(kStreamBadFormat);
}

void GridRecords::SaveCells(MemberwisePack& out, GridField& grid, bool clear) {
    KQGridCtrl& kit = grid.Grid();
    int col = 0;
    long row = 0;
    CUGCell* cell = nullptr;
    for (int status = kit.GetFirstEditedCell(&col, &row, &cell); status != -1;
         status = kit.GetNextEditedCell(&col, &row, &cell)) {
        if (!cell || cell->GetChangedMask() == 0)
            continue;
        const uint32_t mask = cell->GetChangedMask();
        out.WriteInt(static_cast<int32_t>(mask));
        out.WriteInt(static_cast<int32_t>(row));
        out.WriteInt(col);
        for (const auto& property : kCellProperties) {
            if ((mask & property.bit) == 0)
                continue;
            if (property.isBool)
                out.WriteBool(CellPropertyValue(*cell, property.bit) != 0);
            else
                out.WriteInt(CellPropertyValue(*cell, property.bit));
        }
        if (mask & CUGCell::CHANGED_VALUE) {
            const int type = cell->GetValueType() != 0 ? cell->GetValueType() : grid.GetColDataType(col);
            if (type == GridField::kTypeInt)
                out.WriteInt(static_cast<int32_t>(std::trunc(cell->GetDoubleValue())));
            else if (type == GridField::kTypeDouble || type == GridField::kTypeDate)
                out.WriteDouble(cell->GetDoubleValue());
            else
                out.WriteLongString(cell->GetText());
        }
        if (mask & CUGCell::CHANGED_VALUESTATE)
            out.WriteInt(cell->GetValueState());
        if (clear)
            cell->ClearChanges();
    }
    out.WriteInt(kEnd);
    kit.ClearEditedCells();
}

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
        if (clear) {
            cell.ClearChanges();
            kit.SetCell(col, row, &cell);
        }
    }
    out.WriteInt(kEnd);
}

void GridRecords::SaveColumn(MemberwisePack& out, GridField& grid, int col, bool clear) {
    KQGridCtrl& kit = grid.Grid();
    const CUGCell* def = kit.GetColDefault(col);
    if (!def || kit.GetColChanges(col) == 0)
        return;
    const uint32_t mask = InStepWithFont(kit.GetColChanges(col), CUGCtrl::COL_FONT, def->GetFont());
    out.WriteInt(static_cast<int32_t>(mask));
    out.WriteInt(col);
    for (int code : kColumnCodes) {
        if ((kit.GetColChanges(col) & Bit(code)) == 0)
            continue;
        switch (code) {
        case 14:
            out.WriteInt(def->GetCellType());
            break;
        case 15:
            out.WriteInt(def->GetCellTypeEx());
            break;
        case 1:
            out.WriteInt(def->GetValueType());
            break;
        case 6:
            out.WriteInt(def->GetPropB());
            break;
        case 7:
            out.WriteInt(def->GetValueState());
            break;
        case 11:
            out.WriteInt(def->GetAlignment());
            break;
        case 8:
            out.WriteLongString(def->GetExtraText());
            break;
        case 12:
            out.WriteBool(kit.GetColFlagB(col) != 0);
            break;
        case 13:
            out.WriteBool(kit.GetColFlagA(col) != 0);
            break;
        case 2:
            out.WriteInt(static_cast<int32_t>(def->GetTextColor()));
            break;
        case 3:
            out.WriteInt(static_cast<int32_t>(def->GetBackColor()));
            break;
        case 4:
            if (!def->GetFont().IsNull())
                WriteFont(out, def->GetFont());
            break;
        case 16:
            out.WriteBool(kit.GetColFlagC(col) != 0);
            break;
        }
        if (clear)
            kit.ClearColChange(col, code);
    }
}

void GridRecords::SaveRow(MemberwisePack& out, GridField& grid, long row) {
    KQGridCtrl& kit = grid.Grid();
    const CUGCell* def = kit.GetRowDefault(row);
    const uint32_t changes = kit.GetRowChanges(row);
    if (!def || changes == 0)
        return;
    out.WriteInt(static_cast<int32_t>(InStepWithFont(changes, CUGCtrl::ROW_FONT, def->GetFont())));
    out.WriteInt(static_cast<int32_t>(row));
    for (int code : kRowCodes) {
        if ((changes & Bit(code)) == 0)
            continue;
        if (code == 5)
            out.WriteInt(def->GetValueState());
        else if (code == 6)
            out.WriteLongString(def->GetExtraText());
        else if (code == 7)
            out.WriteBool(kit.GetRowFlag(row) != 0);
        else if (code == 1)
            out.WriteInt(static_cast<int32_t>(def->GetTextColor()));
        else if (code == 2)
            out.WriteInt(static_cast<int32_t>(def->GetBackColor()));
        else if (!def->GetFont().IsNull())
            WriteFont(out, def->GetFont());
    }
}

void GridRecords::SaveGridRecord(MemberwisePack& out, GridField& grid, std::span<const int> codes) {
    KQGridCtrl& kit = grid.Grid();
    const CUGCell* def = kit.GetGridDefault();
    const uint32_t changes = kit.GetChangedMask();
    if (changes == 0)
        return;
    out.WriteInt(static_cast<int32_t>(InStepWithFont(changes, 4, def->GetFont())));
    for (int code : codes) {
        if ((changes & Bit(code)) == 0)
            continue;
        switch (code) {
        case 1:
            out.WriteBool(kit.GetGridFlagE() != 0);
            break;
        case 10:
            out.WriteBool(kit.GetGridFlagF());
            break;
        case 12:
            out.WriteBool(kit.GetGridFlagB());
            break;
        case 15:
            out.WriteBool(kit.GetGridFlagA());
            break;
        case 16:
            out.WriteBool(kit.IsMultiCellSelect());
            break;
        case 17:
            out.WriteBool(kit.IsMultiRowSelect());
            break;
        case 25:
            out.WriteBool(kit.GetGridFlagD());
            break;
        case 19:
            out.WriteInt(static_cast<int32_t>(kit.SortDescriptors().size()));
            for (const SortInfo& info : kit.SortDescriptors()) {
                out.WriteInt(info.column);
                out.WriteInt(info.direction);
            }
            break;
        case 20:
            out.WriteInt(static_cast<int32_t>(kit.FilterDescriptors().size()));
            for (const FilterInfo& info : kit.FilterDescriptors()) {
                out.WriteInt(info.column);
                out.WriteInt(info.op);
                out.WriteBool(info.numeric != 0);
                if (info.numeric)
                    out.WriteDouble(info.value);
                else
                    out.WriteLongString(info.text);
            }
            break;
        case 18: {
            long first = 0;
            long last = 0;
            grid.GetSelectedRows(&first, &last);
            out.WriteInt(static_cast<int32_t>(first));
            out.WriteInt(static_cast<int32_t>(last));
            break;
        }
        case 13:
        case 14: {
            const auto& log = code == 13 ? grid.RowInsertLog() : grid.RowDeleteLog();
            out.WriteInt(static_cast<int32_t>(log.size()));
            for (const auto& [position, count] : log) {
                out.WriteInt(position);
                out.WriteInt(count);
            }
            break;
        }
        case 4:
            if (!def->GetFont().IsNull())
                WriteFont(out, def->GetFont());
            break;
        case 21:
            out.WriteInt(kit.GetSortKey1());
            out.WriteInt(kit.GetSortKey2());
            out.WriteBool(kit.IsSortEnabled());
            break;
        case 11:
            out.WriteInt(def->GetAlignment());
            break;
        case 2:
            out.WriteInt(kit.GetDefColWidth());
            break;
        case 3:
            out.WriteInt(kit.GetDefRowHeight());
            break;
        case 8:
            out.WriteInt(kit.GetRowHeadingWidth());
            break;
        case 7:
            out.WriteInt(kit.GetColumnHeadingHeight());
            break;
        case 5:
            out.WriteInt(static_cast<int32_t>(def->GetTextColor()));
            break;
        case 6:
            out.WriteInt(static_cast<int32_t>(def->GetBackColor()));
            break;
        case 23:
            out.WriteInt(static_cast<int32_t>(def->GetHTextColor()));
            break;
        case 24:
            out.WriteInt(static_cast<int32_t>(def->GetHBackColor()));
            break;
        }
    }
}

void GridRecords::CheckCount(const KQStream* stream, int32_t count, int entryBytes) {
    const int64_t remaining = stream ? stream->Remaining() : -1;
    if (count < 0)
        KQ_THROW_STREAM(kStreamBadFormat);
    if (remaining >= 0 && static_cast<int64_t>(count) * entryBytes > remaining)
        KQ_THROW_STREAM(kStreamPastEnd);
}

void GridRecords::LoadSizes(MemberwiseUnpack& in, GridField& grid, bool columns, bool clear,
                            Decoding* decoding) {
    KQGridCtrl& kit = grid.Grid();
    for (int32_t index = in.ReadInt(); index != kEnd; index = in.ReadInt()) {
        const int32_t size = in.ReadInt();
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

void GridRecords::SaveSizes(MemberwisePack& out, GridField& grid, bool columns, bool clear) {
    KQGridCtrl& kit = grid.Grid();
    const long count = columns ? grid.GetNumberCols() : grid.GetNumberRows();
    for (long index = 0; index < count; ++index) {
        const int col = static_cast<int>(index);
        if (columns ? !kit.IsColChanged(col, CUGCtrl::COL_WIDTH) : !kit.IsRowChanged(index, CUGCtrl::ROW_HEIGHT))
            continue;
        out.WriteInt(static_cast<int32_t>(index));
        out.WriteInt(columns ? kit.GetColWidth(col) : kit.GetRowHeight(index));
        if (clear && columns)
            kit.ClearColChange(col, CUGCtrl::COL_WIDTH);
        else if (clear)
            kit.ClearRowChange(index, CUGCtrl::ROW_HEIGHT);
    }
    out.WriteInt(kEnd);
}

namespace {

// A definition's cell record: the value state comes before the value.
constexpr CellProperty kDefinitionCellProperties[] = {
    {CUGCell::CHANGED_CELLTYPE, false},   {CUGCell::CHANGED_CELLTYPEEX, false},
    {CUGCell::CHANGED_VALUETYPE, false},  {CUGCell::CHANGED_PROPB, false},
    {CUGCell::CHANGED_VALUESTATE, false}, {CUGCell::CHANGED_ALIGNMENT, false},
    {CUGCell::CHANGED_EDITDBLCLICK, true}, {CUGCell::CHANGED_TEXTCOLOR, false},
    {CUGCell::CHANGED_BACKCOLOR, false},
};

} // namespace

void GridRecords::LoadDefinitionCells(MemberwiseUnpack& in, GridField& grid) {
    KQGridCtrl& kit = grid.Grid();
    CUGCell cell;
    for (int32_t mask = in.ReadInt(); mask != kEnd; mask = in.ReadInt()) {
        const int32_t row = in.ReadInt();
        const int32_t col = in.ReadInt();
        const uint32_t bits = static_cast<uint32_t>(mask);
        kit.GetCellCopy(col, row, &cell);
        cell.ClearChanges();
        for (const auto& property : kDefinitionCellProperties) {
            if ((bits & property.bit) == 0)
                continue;
            const int32_t value = property.isBool ? (in.ReadBool() ? 1 : 0) : in.ReadInt();
            if (property.bit == CUGCell::CHANGED_VALUESTATE)
                cell.SetValueState(value);
            else
                ApplyCellProperty(cell, property.bit, value);
        }
        // What the definition sets is no edit of the user's.
        if (cell.GetChangedMask() != 0) {
            cell.ClearChanges();
            kit.SetCell(col, row, &cell);
        }
        if ((bits & CUGCell::CHANGED_VALUE) == 0)
            continue;
        const int type = cell.GetValueType() != 0 ? cell.GetValueType() : grid.GetColDataType(col);
        if (type == GridField::kTypeInt) {
            grid.SetCellInt(col, row, in.ReadInt());
        } else if (type == GridField::kTypeDouble) {
            grid.SetCellDouble(col, row, in.ReadDouble());
        } else if (type == GridField::kTypeDate) {
            const double serial = in.ReadDouble();
            try {
                grid.SetCellDate(col, row, KQDate(serial));
            } catch (const ValueException&) {
            }
        } else if (type == GridField::kTypeString || type == GridField::kTypeCommand) {
            grid.SetCellText(col, row, in.ReadLongString());
        }
    }
}

bool GridRecords::SaveDefinitionCells(MemberwisePack& out, GridField& grid, bool clear) {
    KQGridCtrl& kit = grid.Grid();
    bool written = false;
    const long rows = grid.GetNumberRows();
    const int cols = grid.GetNumberCols();
    for (long row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            CUGCell* cell = kit.GetStoredCell(col, row);
            if (!cell || cell->GetChangedMask() == 0)
                continue;
            const uint32_t mask = cell->GetChangedMask();
            out.WriteInt(static_cast<int32_t>(mask));
            out.WriteInt(static_cast<int32_t>(row));
            out.WriteInt(col);
            for (const auto& property : kDefinitionCellProperties) {
                if ((mask & property.bit) == 0)
                    continue;
                const int32_t value = property.bit == CUGCell::CHANGED_VALUESTATE ? cell->GetValueState()
                                                                                  : CellPropertyValue(*cell, property.bit);
                if (property.isBool)
                    out.WriteBool(value != 0);
                else
                    out.WriteInt(value);
            }
            if (mask & CUGCell::CHANGED_VALUE) {
                const int type = cell->GetValueType() != 0 ? cell->GetValueType() : grid.GetColDataType(col);
                if (type == GridField::kTypeInt)
                    out.WriteInt(static_cast<int32_t>(std::trunc(cell->GetDoubleValue())));
                else if (type == GridField::kTypeDouble || type == GridField::kTypeDate)
                    out.WriteDouble(cell->GetDoubleValue());
                else if (type == GridField::kTypeString || type == GridField::kTypeCommand)
                    out.WriteLongString(cell->GetText());
            }
            if (clear)
                cell->ClearChanges();
            written = true;
        }
    out.WriteInt(kEnd);
    return written;
}

void GridRecords::MarkAll(GridField& grid, bool forSend) {
    KQGridCtrl& kit = grid.Grid();
    const int cols = grid.GetNumberCols();
    const long rows = grid.GetNumberRows();
    if (!forSend)
        grid.GetChangeFlags().Set(GridField::F_GRIDROWCOUNT).Set(GridField::F_GRIDCOLCOUNT);
    struct Mark {
        uint32_t present;
        uint32_t changed;
    };
    static constexpr Mark kCellMarks[] = {
        {CUGCell::UGCELL_CELLTYPE_SET, CUGCell::CHANGED_CELLTYPE},
        {CUGCell::UGCELL_CELLTYPEEX_SET, CUGCell::CHANGED_CELLTYPEEX},
        {CUGCell::UGCELL_VALUETYPE_SET, CUGCell::CHANGED_VALUETYPE},
        {CUGCell::UGCELL_PROPB_SET, CUGCell::CHANGED_PROPB},
        {CUGCell::UGCELL_ALIGNMENT_SET, CUGCell::CHANGED_ALIGNMENT},
        {CUGCell::UGCELL_EDITDBLCLICK_SET, CUGCell::CHANGED_EDITDBLCLICK},
        {CUGCell::UGCELL_TEXT_SET | CUGCell::UGCELL_DOUBLEVALUE_SET, CUGCell::CHANGED_VALUE},
        {CUGCell::UGCELL_VALUESTATE_SET, CUGCell::CHANGED_VALUESTATE},
    };
    for (long row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            CUGCell cell;
            if (kit.GetCellCopy(col, row, &cell) != 0 || cell.GetPropertyFlags() == 0)
                continue;
            for (const Mark& mark : kCellMarks)
                if (cell.GetPropertyFlags() & mark.present)
                    cell.MarkChange(mark.changed);
            if (forSend && cell.IsPropertySet(CUGCell::UGCELL_TEXTCOLOR_SET))
                cell.MarkChange(CUGCell::CHANGED_TEXTCOLOR);
            if (forSend && cell.IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET))
                cell.MarkChange(CUGCell::CHANGED_BACKCOLOR);
            if (cell.GetChangedMask() != 0)
                kit.SetCell(col, row, &cell);
        }
    const CUGCell* defaults = kit.GetGridDefault();
    bool anyColumn = false;
    for (int col = 0; col < cols; ++col) {
        CUGCell heading;
        kit.GetCellCopy(col, -1, &heading);
        if (!heading.GetText().empty()) {
            heading.MarkChange(CUGCell::CHANGED_VALUE);
            kit.SetCell(col, -1, &heading);
        }
        const CUGCell* column = kit.GetColDefault(col);
        const auto mark = [&](int code, bool when) {
            if (when)
                kit.MarkColChanged(col, code);
        };
        mark(CUGCtrl::COL_WIDTH, kit.GetColWidth(col) != kit.GetDefColWidth());
        mark(CUGCtrl::COL_CELLTYPE, column->GetCellType() != 0);
        mark(CUGCtrl::COL_CELLTYPEEX, column->GetCellTypeEx() != 1);
        mark(CUGCtrl::COL_VALUETYPE, column->GetValueType() != 0);
        mark(CUGCtrl::COL_PROPB, column->GetPropB() != 0);
        mark(CUGCtrl::COL_VALUESTATE, column->GetValueState() != 0);
        mark(CUGCtrl::COL_ALIGNMENT, column->GetAlignment() != 1);
        mark(CUGCtrl::COL_EXTRATEXT, !column->GetExtraText().empty());
        mark(CUGCtrl::COL_FLAGB, true);
        mark(CUGCtrl::COL_FLAGA, true);
        mark(CUGCtrl::COL_TEXTCOLOR, column->IsPropertySet(CUGCell::UGCELL_TEXTCOLOR_SET) &&
                                         column->GetTextColor() != defaults->GetTextColor());
        mark(CUGCtrl::COL_BACKCOLOR, column->IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET) &&
                                         column->GetBackColor() != defaults->GetBackColor());
        mark(CUGCtrl::COL_FONT, !column->GetFont().IsNull());
        mark(CUGCtrl::COL_FLAGC, true);
        anyColumn = anyColumn || kit.GetColChanges(col) != 0;
    }
    bool anyRow = false;
    for (long row = 0; row < rows; ++row) {
        CUGCell heading;
        kit.GetCellCopy(-1, row, &heading);
        if (!heading.GetText().empty()) {
            heading.MarkChange(CUGCell::CHANGED_VALUE);
            kit.SetCell(-1, row, &heading);
        }
        const CUGCell* line = kit.GetRowDefault(row);
        const auto mark = [&](int code, bool when) {
            if (when)
                kit.MarkRowChanged(row, code);
        };
        mark(CUGCtrl::ROW_HEIGHT, kit.GetRowHeight(row) != kit.GetDefRowHeight());
        mark(CUGCtrl::ROW_VALUESTATE, line->GetValueState() != 0);
        mark(CUGCtrl::ROW_EXTRATEXT, !line->GetExtraText().empty());
        mark(CUGCtrl::ROW_SHOWN, true);
        mark(CUGCtrl::ROW_TEXTCOLOR, line->IsPropertySet(CUGCell::UGCELL_TEXTCOLOR_SET) &&
                                         line->GetTextColor() != defaults->GetTextColor());
        mark(CUGCtrl::ROW_BACKCOLOR, line->IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET) &&
                                         line->GetBackColor() != defaults->GetBackColor());
        anyRow = anyRow || kit.GetRowChanges(row) != 0;
    }
    for (int code : {1, 10, 12, 15, 16, 17, 2, 3, 8, 7, 25})
        kit.MarkChanged(code);
    if (!kit.SortDescriptors().empty())
        kit.MarkChanged(19);
    if (!kit.FilterDescriptors().empty())
        kit.MarkChanged(20);
    if (defaults->GetAlignment() != 1)
        kit.MarkChanged(11);
    if (defaults->GetTextColor() != platform::GetSysColor(platform::COLOR_WINDOWTEXT))
        kit.MarkChanged(5);
    if (defaults->GetBackColor() != platform::GetSysColor(platform::COLOR_WINDOW))
        kit.MarkChanged(6);
    if (!defaults->GetFont().IsNull())
        kit.MarkChanged(4);
    if (kit.IsSortEnabled())
        kit.MarkChanged(21);
    if (defaults->GetHTextColor() != platform::GetSysColor(platform::COLOR_WINDOWTEXT))
        kit.MarkChanged(23);
    if (defaults->GetHBackColor() != platform::GetSysColor(platform::COLOR_WINDOW))
        kit.MarkChanged(24);
    if (forSend) {
        if (anyColumn)
            grid.GetChangeFlags().Set(GridField::F_GRIDCOLPROPS);
        if (anyRow)
            grid.GetChangeFlags().Set(GridField::F_GRIDROWPROPS);
        grid.GetChangeFlags().Set(GridField::F_GRIDOPTIONS);
    }
}

} // namespace TheTovrik
