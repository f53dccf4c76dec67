#pragma once

#include "platform/gui/Font.h"
#include "platform/gui/GuiTypes.h"
#include "platform/gui/Pen.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

// The grid's cell: a set of properties, each guarded by a bit of the property-set mask (a cell
// that does not define a property takes it from its column's, row's or grid's default cell),
// and a changed mask recording which properties changed value since the peers last stored it.
class CUGCell {
public:
    // Property-set bits.
    static constexpr uint32_t UGCELL_TEXT_SET = 0x1;
    static constexpr uint32_t UGCELL_LABEL_SET = 0x2;
    static constexpr uint32_t UGCELL_MASK_SET = 0x4;
    static constexpr uint32_t UGCELL_DATATYPE_SET = 0x8;
    static constexpr uint32_t UGCELL_PARAM_SET = 0x10;
    static constexpr uint32_t UGCELL_CELLTYPE_SET = 0x20;
    static constexpr uint32_t UGCELL_CELLTYPEEX_SET = 0x40;
    static constexpr uint32_t UGCELL_TEXTCOLOR_SET = 0x80;
    static constexpr uint32_t UGCELL_BACKCOLOR_SET = 0x100;
    static constexpr uint32_t UGCELL_HTEXTCOLOR_SET = 0x200;
    static constexpr uint32_t UGCELL_HBACKCOLOR_SET = 0x400;
    static constexpr uint32_t UGCELL_BORDERSTYLE_SET = 0x800;
    static constexpr uint32_t UGCELL_BORDER_SET = 0x1000;
    static constexpr uint32_t UGCELL_FONT_SET = 0x2000;
    static constexpr uint32_t UGCELL_BITMAP_SET = 0x4000;
    static constexpr uint32_t UGCELL_ALIGNMENT_SET = 0x8000;
    static constexpr uint32_t UGCELL_EXTRAMEMORY_SET = 0x10000;
    static constexpr uint32_t UGCELL_JOIN_SET = 0x20000;
    static constexpr uint32_t UGCELL_READONLY_SET = 0x1000000;
    static constexpr uint32_t UGCELL_NUMBERDEC_SET = 0x2000000;
    static constexpr uint32_t UGCELL_VALUETYPE_SET = 0x4000000;
    static constexpr uint32_t UGCELL_PROPB_SET = 0x8000000;
    static constexpr uint32_t UGCELL_VALUESTATE_SET = 0x10000000;
    static constexpr uint32_t UGCELL_DOUBLEVALUE_SET = 0x20000000;
    static constexpr uint32_t UGCELL_EDITDBLCLICK_SET = 0x40000000;

    // Changed-mask bits.
    static constexpr uint32_t CHANGED_VALUE = 0x2;
    static constexpr uint32_t CHANGED_VALUETYPE = 0x4;
    static constexpr uint32_t CHANGED_BACKCOLOR = 0x8;
    static constexpr uint32_t CHANGED_TEXTCOLOR = 0x10;
    static constexpr uint32_t CHANGED_BORDERSTYLE = 0x20;
    static constexpr uint32_t CHANGED_FONT = 0x80;
    static constexpr uint32_t CHANGED_ALIGNMENT = 0x100;
    static constexpr uint32_t CHANGED_PROPB = 0x2000;
    static constexpr uint32_t CHANGED_VALUESTATE = 0x4000;
    static constexpr uint32_t CHANGED_EDITDBLCLICK = 0x8000;
    static constexpr uint32_t CHANGED_CELLTYPE = 0x10000;
    static constexpr uint32_t CHANGED_CELLTYPEEX = 0x20000;

    // Kit data types.
    static constexpr int UGCELLDATA_STRING = 1;
    static constexpr int UGCELLDATA_NUMBER = 2;

    // Value states.
    // Alignment flags of the kit.
    static constexpr int16_t UG_ALIGNLEFT = 1;
    static constexpr int16_t UG_ALIGNRIGHT = 2;
    static constexpr int16_t UG_ALIGNCENTER = 4;
    static constexpr int16_t UG_ALIGNTOP = 8;
    static constexpr int16_t UG_ALIGNBOTTOM = 16;
    static constexpr int16_t UG_ALIGNVCENTER = 32;

    static constexpr int VALUESTATE_NORMAL = 0;
    static constexpr int VALUESTATE_BLANK = 1;
    static constexpr int VALUESTATE_NA = 2;
    static constexpr int VALUESTATE_ERROR = 3;

    // The text a cell in a value state shows; null for the normal state, whose text is its own.
    static const char* ValueStateText(int state);

    CUGCell() = default;
    CUGCell(const CUGCell& other);
    CUGCell& operator=(const CUGCell& other);
    CUGCell(CUGCell&& other) noexcept = default;
    CUGCell& operator=(CUGCell&& other) noexcept = default;
    ~CUGCell();

    uint32_t GetPropertyFlags() const { return propSetFlags_; }
    void SetPropertyFlags(uint32_t flags) { propSetFlags_ = flags; }
    bool IsPropertySet(uint32_t bit) const { return (propSetFlags_ & bit) != 0; }
    uint32_t GetChangedMask() const { return changedMask_; }
    void ClearChanges() { changedMask_ = 0; }
    void UnmarkChange(uint32_t bit) { changedMask_ &= ~bit; }
    void MarkChange(uint32_t bit) { changedMask_ |= bit; }
    // Every property back to unset and its default, the added ones and the changed mask too.
    void ClearAll();

    // A null text is a program error and throws ValueException.
    void SetText(const char* text);
    const std::string& GetText() const { return text_; }
    // Formats with the number of decimals when that property is set.
    void SetNumber(double number);
    void SetLabelText(const char* text);
    const std::string& GetLabelText() const { return Seldom().label; }
    void SetMask(const char* text);
    const std::string& GetMask() const { return Seldom().mask; }
    void SetDataType(int type);
    int GetDataType() const { return dataType_; }
    void SetParam(int param);
    int GetParam() const { return Seldom().param; }
    void SetCellType(int index);
    int GetCellType() const { return Seldom().cellType; }
    void SetCellTypeEx(int extension);
    int GetCellTypeEx() const { return Seldom().cellTypeEx; }
    void SetTextColor(platform::COLORREF color);
    platform::COLORREF GetTextColor() const { return Seldom().textColor; }
    void SetBackColor(platform::COLORREF color);
    platform::COLORREF GetBackColor() const { return Seldom().backColor; }
    void SetHTextColor(platform::COLORREF color);
    platform::COLORREF GetHTextColor() const { return Seldom().hTextColor; }
    void SetHBackColor(platform::COLORREF color);
    platform::COLORREF GetHBackColor() const { return Seldom().hBackColor; }
    void SetBorderStyle(int16_t style);
    int16_t GetBorderStyle() const { return Seldom().borderStyle; }
    void SetBorderColor(const platform::Pen& pen);
    const platform::Pen& GetBorderColor() const { return Seldom().borderPen; }
    void SetFont(const platform::Font& font);
    const platform::Font& GetFont() const { return Seldom().font; }
    // Not owned: the bitmap belongs to whoever set it.
    void SetBitmap(const void* bitmap);
    const void* GetBitmap() const { return Seldom().bitmap; }
    void SetAlignment(int16_t alignment);
    int16_t GetAlignment() const { return Seldom().alignment; }
    void SetExtraMemory(std::vector<uint8_t> block);
    const std::vector<uint8_t>& GetExtraMemory() const { return Seldom().extraMemory; }
    void SetJoinInfo(int origin, int col, int row);
    void SetReadOnly(int readOnly);
    int GetReadOnly() const { return Seldom().readOnly; }
    void SetNumberDecimals(int16_t decimals);
    int16_t GetNumberDecimals() const { return Seldom().decimals; }

    void SetValueType(short type);
    int GetValueType() const { return Seldom().valueType; }
    void SetPropB(int value);
    int GetPropB() const { return Seldom().propB; }
    void SetValueState(int state);
    int GetValueState() const { return valueState_; }
    void SetEditOnDoubleClick(bool on);
    bool GetEditOnDoubleClick() const { return Seldom().editOnDoubleClick != 0; }
    // Marks the value changed only when the number differs; the text is set in any case.
    void SetDoubleValue(double value, const std::string& text);
    double GetDoubleValue() const { return doubleValue_; }
    void SetExtraText(const std::string& text);
    const std::string& GetExtraText() const { return Seldom().extraText; }
    void SetGroupKey(int key);
    int GetGroupKey() const { return Seldom().groupKey; }

    // Copies replace the destination's property-set and changed masks by the source's, merges
    // add them; either way only properties the source defines are copied.
    void CopyFrom(const CUGCell* source);
    void CopyInto(CUGCell* dest) const;
    void MergeFrom(const CUGCell* source);
    void MergeInto(CUGCell* dest) const;

private:
    // What few cells set: a grid of thousands of live cells carries a value and a state in each,
    // and colours, fonts, borders and the rest only here and there. Made on the first set.
    struct SeldomSet {
        std::string label;
        std::string mask;
        int param = 0;
        int cellType = 0;
        int cellTypeEx = 0;
        platform::COLORREF textColor = 0;
        platform::COLORREF backColor = 0;
        platform::COLORREF hTextColor = 0;
        platform::COLORREF hBackColor = 0;
        int16_t borderStyle = 0;
        int16_t alignment = 0;
        int16_t decimals = 0;
        uint8_t editOnDoubleClick = 0;
        platform::Pen borderPen;
        platform::Font font;
        const void* bitmap = nullptr;
        std::vector<uint8_t> extraMemory;
        int joinOrigin = 0;
        int joinCol = 0;
        int joinRow = 0;
        int readOnly = 0;
        int valueType = 0;
        int propB = 0;
        int groupKey = 0;
        std::string extraText;
    };
    static const SeldomSet kNoneSet;

    const SeldomSet& Seldom() const { return seldom_ ? *seldom_ : kNoneSet; }
    SeldomSet& SeldomToWrite();
    static void Transfer(const CUGCell& source, CUGCell& dest, bool merge);
    static void TransferSeldom(const SeldomSet& source, uint32_t flags, CUGCell& dest);
    void MarkChanged(uint32_t bit, bool changed) {
        if (changed)
            changedMask_ |= bit;
    }

    uint32_t propSetFlags_ = 0;
    uint32_t changedMask_ = 0;
    std::string text_;
    double doubleValue_ = 0.0;
    int dataType_ = UGCELLDATA_STRING;
    int valueState_ = VALUESTATE_NORMAL;
    std::unique_ptr<SeldomSet> seldom_;
};

} // namespace TheTovrik
