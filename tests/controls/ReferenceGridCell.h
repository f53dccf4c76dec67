/*
 * Declares a grid cell that holds each property in a member of its own, with two bit masks that
 * describe them. The property mask says which values are defined and so take part in copies and
 * merges; the changed mask collects what has changed until a caller clears it. Getters return the
 * stored member whether or not its bit is set, so a caller who needs to tell a default from a set
 * value must ask IsPropertySet. The extra text and the group key stand outside both masks.
 */
#pragma once

#include "platform/gui/Font.h"
#include "platform/gui/GuiTypes.h"
#include "platform/gui/Pen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

// The grid's cell as it was before cells were stored compactly, every property a member of its
// own: the oracle the compact cell and store are compared with (GridStoreOracleTest).
class ReferenceUGCell {
public:
    // Property-set bits.
    static constexpr uint32_t UGCELL_TEXT_SET = 0x1;
    // Each property has one bit of its own, so bits can be joined and tested together in one mask.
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
    // Stands for origin, column and row of a join at once.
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
    // These numbers are unrelated to the property bits above: 0x8 is the background colour here
    // but the data type there. A bit of one mask must not be used with the other.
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
    // Each flag is a separate bit, so a horizontal and a vertical one can be joined: right and
    // vertically centred is 2 | 32 = 34.
    static constexpr int16_t UG_ALIGNRIGHT = 2;
    static constexpr int16_t UG_ALIGNCENTER = 4;
    static constexpr int16_t UG_ALIGNTOP = 8;
    static constexpr int16_t UG_ALIGNBOTTOM = 16;
    static constexpr int16_t UG_ALIGNVCENTER = 32;

    // The states are plain numbers and exclude each other, so they are compared and not tested as
    // bits.
    static constexpr int VALUESTATE_NORMAL = 0;
    static constexpr int VALUESTATE_BLANK = 1;
    static constexpr int VALUESTATE_NA = 2;
    static constexpr int VALUESTATE_ERROR = 3;

    // The text a cell in a value state shows; null for the normal state, whose text is its own.
    static const char* ValueStateText(int state);

    uint32_t GetPropertyFlags() const { return propSetFlags_; }
    // Replaces the whole mask without touching a value. A bit raised this way makes the next copy
    // carry whatever the member holds, and a bit dropped hides a value that is still stored.
    void SetPropertyFlags(uint32_t flags) { propSetFlags_ = flags; }
    // Given several bits, this is true as soon as one of them is set.
    bool IsPropertySet(uint32_t bit) const { return (propSetFlags_ & bit) != 0; }
    uint32_t GetChangedMask() const { return changedMask_; }
    // The property bits stay, so the values remain defined and are still copied.
    void ClearChanges() { changedMask_ = 0; }
    // Drops the mark alone; the new value stays.
    void UnmarkChange(uint32_t bit) { changedMask_ &= ~bit; }
    void MarkChange(uint32_t bit) { changedMask_ |= bit; }
    // Every property back to unset and its default, the added ones and the changed mask too.
    void ClearAll();

    // A null text is a program error and throws ValueException.
    void SetText(const char* text);
    // In a value state this is still the cell's own text. The state's text comes from
    // ValueStateText, or is found here in a cell that was the destination of a copy or merge.
    const std::string& GetText() const { return text_; }
    // Formats with the number of decimals when that property is set.
    void SetNumber(double number);
    void SetLabelText(const char* text);
    const std::string& GetLabelText() const { return label_; }
    void SetMask(const char* text);
    const std::string& GetMask() const { return mask_; }
    void SetDataType(int type);
    int GetDataType() const { return dataType_; }
    void SetParam(int param);
    int GetParam() const { return param_; }
    void SetCellType(int index);
    int GetCellType() const { return cellType_; }
    void SetCellTypeEx(int extension);
    int GetCellTypeEx() const { return cellTypeEx_; }
    void SetTextColor(platform::COLORREF color);
    // Returns 0 both for an unset colour and for one set to 0; the property bit tells them apart.
    platform::COLORREF GetTextColor() const { return textColor_; }
    void SetBackColor(platform::COLORREF color);
    platform::COLORREF GetBackColor() const { return backColor_; }
    void SetHTextColor(platform::COLORREF color);
    platform::COLORREF GetHTextColor() const { return hTextColor_; }
    void SetHBackColor(platform::COLORREF color);
    platform::COLORREF GetHBackColor() const { return hBackColor_; }
    void SetBorderStyle(int16_t style);
    int16_t GetBorderStyle() const { return borderStyle_; }
    void SetBorderColor(const platform::Pen& pen);
    const platform::Pen& GetBorderColor() const { return borderPen_; }
    void SetFont(const platform::Font& font);
    const platform::Font& GetFont() const { return font_; }
    // Not owned: the bitmap belongs to whoever set it.
    void SetBitmap(const void* bitmap);
    const void* GetBitmap() const { return bitmap_; }
    void SetAlignment(int16_t alignment);
    int16_t GetAlignment() const { return alignment_; }
    void SetExtraMemory(std::vector<uint8_t> block);
    const std::vector<uint8_t>& GetExtraMemory() const { return extraMemory_; }
    void SetJoinInfo(int origin, int col, int row);
    void SetReadOnly(int readOnly);
    int GetReadOnly() const { return readOnly_; }
    void SetNumberDecimals(int16_t decimals);
    // Returns 0 while unset, although SetNumber then formats with six decimals.
    int16_t GetNumberDecimals() const { return decimals_; }

    void SetValueType(short type);
    int GetValueType() const { return valueType_; }
    void SetPropB(int value);
    int GetPropB() const { return propB_; }
    void SetValueState(int state);
    int GetValueState() const { return valueState_; }
    void SetEditOnDoubleClick(bool on);
    bool GetEditOnDoubleClick() const { return editOnDoubleClick_ != 0; }
    // Marks the value changed only when the number differs; the text is set in any case.
    void SetDoubleValue(double value, const std::string& text);
    double GetDoubleValue() const { return doubleValue_; }
    // Sets no bit in either mask, so a change here goes unnoticed by code that looks at the
    // changed mask. Copies and merges carry the text in any case.
    void SetExtraText(const std::string& text) { extraText_ = text; }
    const std::string& GetExtraText() const { return extraText_; }
    // Like the extra text, the key is stored without a bit and always follows a copy or merge.
    void SetGroupKey(int key) { groupKey_ = key; }
    int GetGroupKey() const { return groupKey_; }

    // Copies replace the destination's property-set and changed masks by the source's, merges
    // add them; either way only properties the source defines are copied.
    void CopyFrom(const ReferenceUGCell* source);
    // The destination is dereferenced without a check and must not be null, as with the source in
    // the other direction. A cell copied to itself stays as it is.
    void CopyInto(ReferenceUGCell* dest) const;
    void MergeFrom(const ReferenceUGCell* source);
    void MergeInto(ReferenceUGCell* dest) const;

private:
    // The four public methods differ only in the direction and in this flag, so a new property has
    // to be added here once to reach them all.
    static void Transfer(const ReferenceUGCell& source, ReferenceUGCell& dest, bool merge);
    // The setters pass the result of the assignment, which has already been made when this runs.
    // False leaves an earlier mark in place, so setting a value and then the same value again
    // still shows a change.
    void MarkChanged(uint32_t bit, bool changed) {
        if (changed)
            changedMask_ |= bit;
    }

    // Bits of the UGCELL_ constants. Zero means that no property is defined, and a copy from such
    // a cell clears the destination's bits too.
    uint32_t propSetFlags_ = 0;
    std::string text_;
    std::string label_;
    std::string mask_;
    // A fresh cell reads as a string cell, but its data type bit is unset, so a copy does not pass
    // this default on.
    int dataType_ = UGCELLDATA_STRING;
    int param_ = 0;
    int cellType_ = 0;
    int cellTypeEx_ = 0;
    platform::COLORREF textColor_ = 0;
    platform::COLORREF backColor_ = 0;
    platform::COLORREF hTextColor_ = 0;
    platform::COLORREF hBackColor_ = 0;
    int16_t borderStyle_ = 0;
    platform::Pen borderPen_;
    platform::Font font_;
    // Copies share the pointer and not the bitmap, so it must outlive each cell that has received
    // it.
    const void* bitmap_ = nullptr;
    int16_t alignment_ = 0;
    // A copy gets its own block, unlike the bitmap above.
    std::vector<uint8_t> extraMemory_;
    int joinOrigin_ = 0;
    int joinCol_ = 0;
    int joinRow_ = 0;
    int readOnly_ = 0;
    int16_t decimals_ = 0;
    int valueType_ = 0;
    int propB_ = 0;
    int valueState_ = VALUESTATE_NORMAL;
    double doubleValue_ = 0.0;
    // Holds 0 or 1.
    uint8_t editOnDoubleClick_ = 0;
    std::string extraText_;
    // Bits of the CHANGED_ constants. They gather over several calls until ClearChanges,
    // UnmarkChange, ClearAll or a plain copy into this cell resets them.
    uint32_t changedMask_ = 0;
    int groupKey_ = 0;
};

} // namespace TheTovrik
