// The compact cell and memory store against the heap cell and map store they replaced
// (ReferenceGridCell, ReferenceMemStore): a seeded random run of sets, in-place changes, copies,
// merges, inserts, deletes, swaps and moves goes to both, and after every step both must give
// the same answers, cell by cell, to every public question.
#include "controls/GridCell.h"
#include "controls/GridMemDataSource.h"
#include "controls/ReferenceGridCell.h"
#include "controls/ReferenceMemStore.h"
#include "platform/gui/Font.h"
#include "platform/gui/Pen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

// A namespace of its own: the test programs compile their files in batches.
namespace TheTovrik::grid_store_oracle {
namespace {

// A few columns and rows, headings included, so that steps meet the same cells again and again.
constexpr int kFirstCol = -1;
constexpr int kCols = 5;
constexpr long kFirstRow = -2;
constexpr long kRows = 14;

// The values a step uses, drawn once and given to both sides.
struct Draw {
    int kind = 0;
    int col = 0;
    long row = 0;
    int otherCol = 0;
    long otherRow = 0;
    int setter = 0;
    int number = 0;
    double real = 0;
    std::string text;
    std::vector<long> moved;
};

const platform::Font& SomeFont(int which) {
    static const platform::Font fonts[] = {
        platform::Font::Create({12, platform::FW_NORMAL, false, false, false, "Liberation Sans"}),
        platform::Font::Create({16, platform::FW_BOLD, false, false, false, "Liberation Serif"}),
    };
    return fonts[which % 2];
}

// One setter of the cell, chosen and fed by the draw: every setter the cell has, with values that
// repeat often enough to meet the "unchanged" paths.
// Two bitmaps the cells point to, the same for both sides.
const int kBitmaps[2] = {};

template <class Cell> void ApplySetter(Cell& cell, const Draw& d) {
    const int small = d.number % 4;
    switch (d.setter) {
    case 0: cell.SetText(d.text.c_str()); break;
    case 1: cell.SetNumber(d.real); break;
    case 2: cell.SetDoubleValue(d.real, d.text); break;
    case 3: cell.SetValueState(small); break;
    case 4: cell.SetValueType(static_cast<short>(small * 10 / 3 + (small ? 10 : 0))); break;
    case 5: cell.SetPropB(small); break;
    case 6: cell.SetEditOnDoubleClick(small % 2 != 0); break;
    case 7: cell.SetBackColor(static_cast<platform::COLORREF>(small * 0x111111)); break;
    case 8: cell.SetTextColor(static_cast<platform::COLORREF>(small * 0x10203)); break;
    case 9: cell.SetHTextColor(static_cast<platform::COLORREF>(d.number)); break;
    case 10: cell.SetHBackColor(static_cast<platform::COLORREF>(d.number)); break;
    case 11: cell.SetBorderStyle(static_cast<int16_t>(small)); break;
    case 12: cell.SetBorderColor(platform::Pen(small % 3, small, static_cast<platform::COLORREF>(d.number))); break;
    case 13: cell.SetFont(SomeFont(small)); break;
    case 14: cell.SetBitmap(&kBitmaps[small % 2]); break;
    case 15: cell.SetAlignment(static_cast<int16_t>(small)); break;
    case 16: cell.SetExtraMemory(std::vector<uint8_t>(static_cast<size_t>(small), static_cast<uint8_t>(d.number))); break;
    case 17: cell.SetJoinInfo(small, d.number, -small); break;
    case 18: cell.SetReadOnly(small); break;
    case 19: cell.SetNumberDecimals(static_cast<int16_t>(small)); break;
    case 20: cell.SetCellType(small); break;
    case 21: cell.SetCellTypeEx(small * 1024); break;
    case 22: cell.SetLabelText(d.text.c_str()); break;
    case 23: cell.SetMask(small ? d.text.c_str() : nullptr); break;
    case 24: cell.SetDataType(small); break;
    case 25: cell.SetParam(d.number); break;
    case 26: cell.SetExtraText(small ? d.text : std::string()); break;
    case 27: cell.SetGroupKey(small); break;
    case 28: cell.ClearChanges(); break;
    case 29: cell.UnmarkChange(1u << small); break;
    case 30: cell.MarkChange(1u << (small + 8)); break;
    case 31: cell.SetPropertyFlags(static_cast<uint32_t>(d.number) * 0x9E3779B9u); break;
    default: cell.ClearAll(); break;
    }
}
constexpr int kSetters = 33;

// Every public answer of a cell, as one text.
template <class Cell> std::string Answers(const Cell& c) {
    std::string out;
    const auto add = [&out](const char* name, const auto& value) {
        out += name;
        out += '=';
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
            out += value;
        else
            out += std::to_string(value);
        out += ' ';
    };
    add("flags", c.GetPropertyFlags());
    add("changed", c.GetChangedMask());
    add("text", c.GetText());
    add("label", c.GetLabelText());
    add("mask", c.GetMask());
    add("dataType", c.GetDataType());
    add("param", c.GetParam());
    add("cellType", c.GetCellType());
    add("cellTypeEx", c.GetCellTypeEx());
    add("textColor", c.GetTextColor());
    add("backColor", c.GetBackColor());
    add("hTextColor", c.GetHTextColor());
    add("hBackColor", c.GetHBackColor());
    add("borderStyle", c.GetBorderStyle());
    add("pen", c.GetBorderColor().GetStyle() * 1000000 + c.GetBorderColor().GetWidth() * 1000);
    add("penColor", c.GetBorderColor().GetColor());
    add("font", reinterpret_cast<uintptr_t>(c.GetFont().GetData()));
    add("bitmap", reinterpret_cast<uintptr_t>(c.GetBitmap()));
    add("alignment", c.GetAlignment());
    add("extraMemory", std::string(c.GetExtraMemory().begin(), c.GetExtraMemory().end()));
    add("readOnly", c.GetReadOnly());
    add("decimals", c.GetNumberDecimals());
    add("valueType", c.GetValueType());
    add("propB", c.GetPropB());
    add("valueState", c.GetValueState());
    add("editDbl", static_cast<int>(c.GetEditOnDoubleClick()));
    add("double", c.GetDoubleValue());
    add("extraText", c.GetExtraText());
    add("groupKey", c.GetGroupKey());
    return out;
}

// The whole store as text: every stored cell in order with its answers.
template <class Store> std::string Contents(Store& store) {
    std::string out;
    for (const auto& [col, row] : store.StoredCells())
        out += std::to_string(col) + ":" + std::to_string(row) + " " + Answers(*store.GetStoredCell(col, row)) + "\n";
    return out;
}

Draw MakeDraw(std::mt19937& random) {
    const auto pick = [&random](long first, long count) {
        return first + static_cast<long>(random() % static_cast<unsigned long>(count));
    };
    static const char* const kTexts[] = {"", "1.5", "N/A", "a longer text than fits in place, on the heap",
                                         "Error", "bid"};
    Draw d;
    d.kind = static_cast<int>(random() % 100);
    d.col = static_cast<int>(pick(kFirstCol, kCols));
    d.row = pick(kFirstRow, kRows);
    d.otherCol = static_cast<int>(pick(kFirstCol, kCols));
    d.otherRow = pick(kFirstRow, kRows);
    d.setter = static_cast<int>(random() % kSetters);
    d.number = static_cast<int>(random() % 64);
    d.real = static_cast<double>(random() % 4000) / 8 - 100;
    d.text = kTexts[random() % std::size(kTexts)];
    d.moved.resize(static_cast<size_t>(pick(0, kRows + 4)));
    std::iota(d.moved.begin(), d.moved.end(), 0L);
    std::shuffle(d.moved.begin(), d.moved.end(), random);
    return d;
}

// One step on either side; the store's or the call's answer as text, so both sides can be compared.
template <class Cell, class Store> std::string Step(Store& store, const Draw& d) {
    if (d.kind < 30) {
        Cell cell;
        ApplySetter(cell, d);
        Draw second = d;
        second.setter = (d.setter + d.number) % kSetters;
        ApplySetter(cell, second);
        return std::to_string(store.SetCell(d.col, d.row, &cell));
    }
    if (d.kind < 65) {
        Cell* stored = store.GetStoredCell(d.col, d.row);
        if (stored)
            ApplySetter(*stored, d);
        return stored ? "changed" : "none";
    }
    if (d.kind < 75) {
        Cell* from = store.GetStoredCell(d.otherCol, d.otherRow);
        Cell* to = store.GetStoredCell(d.col, d.row);
        if (!from || !to)
            return "none";
        switch (d.number % 4) {
        case 0: to->CopyFrom(from); break;
        case 1: from->CopyInto(to); break;
        case 2: to->MergeFrom(from); break;
        default: from->MergeInto(to); break;
        }
        return "copied";
    }
    if (d.kind < 82)
        return std::to_string(store.InsertRow(d.row));
    if (d.kind < 89)
        return std::to_string(store.DeleteRow(d.row));
    if (d.kind < 96) {
        store.SwapRows(d.row, d.otherRow);
        return "swapped";
    }
    store.MoveRows(d.moved);
    return "moved";
}

TEST(GridStoreOracleTest, EveryAnswerMatchesTheStoreItReplacedOverSeededRandomSteps) {
    for (const unsigned seed : {1u, 2024u, 90210u}) {
        std::mt19937 random(seed);
        CUGMemDataSource compact;
        ReferenceMemStore reference;
        for (int i = 0; i < 1000; ++i) {
            const Draw d = MakeDraw(random);
            const std::string compactAnswer = Step<CUGCell>(compact, d);
            const std::string referenceAnswer = Step<ReferenceUGCell>(reference, d);
            ASSERT_EQ(compactAnswer, referenceAnswer) << "seed " << seed << " step " << i;
            ASSERT_EQ(Contents(compact), Contents(reference)) << "seed " << seed << " step " << i << " kind " << d.kind
                                                              << " setter " << d.setter;
        }
    }
}

// The cells the store hands out are whole cells: copied and assigned, the seldom properties
// travel with them and the copies stay apart.
TEST(GridStoreOracleTest, CopiesOfACellWithSeldomPropertiesAreDeepAndMatchTheReference) {
    std::mt19937 random(5);
    for (int i = 0; i < 500; ++i) {
        CUGCell cell;
        ReferenceUGCell old;
        for (int k = 0; k < 6; ++k) {
            Draw d = MakeDraw(random);
            ApplySetter(cell, d);
            ApplySetter(old, d);
        }
        CUGCell copied(cell);
        CUGCell assigned;
        assigned.SetBackColor(0x123456);
        assigned = cell;
        ASSERT_EQ(Answers(copied), Answers(old)) << i;
        ASSERT_EQ(Answers(assigned), Answers(old)) << i;
        cell.SetLabelText("changed after the copy");
        ASSERT_EQ(Answers(copied), Answers(old)) << i;
        CUGCell moved(std::move(assigned));
        ASSERT_EQ(Answers(moved), Answers(old)) << i;
    }
}

} // namespace
} // namespace TheTovrik::grid_store_oracle
